"""Fits ARCH / GARCH / GJR models to a universe of series on a dask.distributed cluster.

    python3 -m korvane.universe PATH... --models LIST [--passes P] [--dist normal|t|ged]
        [--mean zero|constant] [--variance-start c0|sample] [--refine [--se] [--forecast K]]
        [--scheduler ADDRESS | --workers N [--dashboard]] [--worker-timeout SECONDS]
        [--resume] --out results.tsv

PATH is a data file or a folder, whose every entry (hidden ones and sub-folders aside) is a
series. The files are read here, where the command runs, and their values go
to the workers, which need no access to them; a file that cannot be read gets its row at
once. Each series is estimated exactly as korvane-batch estimate does it (--dist, --mean and
--variance-start are its options, the words of korvane.estimate's); light series are
grouped into one task, so that each task outweighs its cost to the scheduler. Without
--scheduler the tasks run on a LocalCluster of N worker processes on this machine (N: one
per processor) whose every server listens on 127.0.0.1 only, with no dashboard unless
--dashboard is given (then on 127.0.0.1, its address printed); with --scheduler
tcp://host:8786 on an existing cluster, whose workers must import korvane.

results.tsv starts with a header row and has the same columns on every row, empty where a
value does not apply: file (the path as given), model, with options other than the defaults
dist, mean and variance_start (their words), lnL, AIC, SC, the coefficients by
their names in Fit.names (c0 .. c4, b1 .. b4, gamma1, gamma2, mu, nu, as far as the models
have them), with --se their standard errors (se_c0, ...), robust standard errors
(robust_se_c0, ...) and residual tests (Q10, Q10_p, Q20, Q20_p, Q2_10, Q2_10_p, Q2_20,
Q2_20_p, JB, JB_p), with --forecast K the forecasts forecast_1 .. forecast_K and the
Value-at-Risk var1_1, var5_1 .. var1_K, var5_K (the 1 % and 5 % quantiles of the return at
each step), then optimal (1 for the file's optimal model, else 0) and message
(what stands in place of a value, or why the file failed). Numbers are printed as
korvane-batch prints them. There is one row per file and model, in file-name order and the
order of --models; a file that cannot be loaded or estimated has one row: its path and the
message.

Rows are written as soon as the rows before them are done, to a temporary file in the
folder of --out's target, flushed to disk and renamed over it when the run ends, also when it
is stopped: Ctrl+C (exit status 130), SIGTERM (143), SIGHUP (129), a lost scheduler, no usable
worker for --worker-timeout seconds (default 60), or a write that fails (1) end with one line
and leave the finished rows in --out, and --resume then fits only the files not complete
there. With --resume the complete rows of --out are copied first, before any other work. A
run that did not finish never replaces --out by fewer complete rows than it held: --out is
then kept as it was, which the line says; a run that finished replaces it by its rows, and
with --resume by its rows followed by the rows --out held of files it was not given. No
temporary file stays behind. Tasks of a worker lost during the run are run again by Dask,
with the same results; a task the cluster fails for good (a worker killed more often than
Dask retries, a lost connection) gives each of its files one row whose message starts with
"cluster failure: ", which --resume fits again.

An entry of a folder, or a PATH, is a file whatever it is: a FIFO, a device, a dangling
link, a loop of links or an unreadable file gets its row with the loader's message, and the
run goes on. File names that are not valid UTF-8 are written byte for byte, and --resume
knows them. --out is a regular file or a name not yet taken; a directory, FIFO, device or
socket (also as the target of a link) is refused before any work; a symbolic link is written
through to its target, the link kept; an existing file keeps its permissions.

Exit status: 0 when every file was fitted, 1 when any failed (it could not be read, or none
of its models could be fitted), 2 for a usage error (also an --out that cannot be written,
refused before any work). On a terminal a progress bar (files done of total) is drawn on
stderr.
"""

import argparse
import asyncio
import collections
import contextlib
import errno
import logging
import math
import os
import signal
import stat
import sys
import tempfile
import threading
import time

import korvane

# The columns of the residual tests, in the order of korvane-batch's diagnostics line.
DIAGNOSTIC_COLUMNS = ["Q10", "Q10_p", "Q20", "Q20_p", "Q2_10", "Q2_10_p", "Q2_20", "Q2_20_p",
                      "JB", "JB_p"]
# Tasks are sized by their estimated time: a task holds light series together up to
# MIN_TASK_SECONDS at least, so that its work outweighs its cost to the scheduler (a few
# milliseconds of CPU in this process, which the workers need), and holds at most
# MAX_TASK_SECONDS where there are series enough, so that rows keep coming; every worker gets
# at least TASKS_PER_WORKER tasks when there are series enough, so that the last tasks finish
# close together.
MIN_TASK_SECONDS = 0.05
MAX_TASK_SECONDS = 0.5
TASKS_PER_WORKER = 2
# The time of one likelihood evaluation per quote, about (GARCH(1,1), 10 passes, refined:
# 2 610 evaluations of 2 000 quotes in 4 ms on one core).
SECONDS_PER_EVALUATION_AND_QUOTE = 7.7e-10
INTERRUPTED = 130

Settings = collections.namedtuple(
    "Settings", "models passes refine se forecast dist mean variance_start",
    defaults=(10, False, False, 0, "normal", "zero", "c0"))
# The kinds of parameters in the order of a model's line (Fit.names).
PARAMETER_KINDS = ["c", "b", "gamma", "mu", "nu"]


class UsageError(Exception):
    """A command line that cannot run; exit status 2."""


def data_files(paths):
    """The files the PATHs name, folders expanded, sorted by file name (then by path), each as
    given on the command line (a folder's files joined to the folder as given). In a folder,
    every entry but hidden ones and folders is a file, whatever it is: a FIFO, a device, a
    dangling link or a loop of links gets its row from the loader. Names that are not UTF-8
    are kept as os.fsdecode gives them (surrogate escapes), so they stay byte-exact and sort
    by their bytes."""
    files = []
    for path in paths:
        if os.path.isdir(path):
            try:
                entries = list(os.scandir(path))
            except OSError as error:
                raise UsageError(f"cannot read folder {path}: {error.strerror}") from None
            for entry in entries:
                if entry.name.startswith("."):
                    continue
                try:
                    folder = entry.is_dir()
                except OSError:  # a loop of links
                    folder = False
                if not folder:
                    files.append(os.path.join(path, entry.name))
        elif os.path.lexists(path):
            files.append(path)
        else:
            raise UsageError(f"no such file or folder: {path}")
    return sorted(set(files),
                  key=lambda file: (os.fsencode(os.path.basename(file)), os.fsencode(file)))


def _field(text):
    """Text as one TSV field: no tab or line break inside."""
    return " ".join(str(text).split())


def model_names(settings):
    """The printed names of the models fitted, in their order ("GARCH(1,1)")."""
    return korvane._korvane._model_names(settings.models)


def coefficient_names(settings):
    """The coefficient columns of the run: every name of the models' lines (Fit.names), in
    the order of a line: c0 .. cp, b1 .. bp, gamma1 .. gammap, mu, nu."""
    names = set()
    for line in korvane._korvane._parameter_names(settings.models, settings.dist,
                                                   settings.mean, settings.variance_start):
        names.update(line)

    def place(name):
        kind = name.rstrip("0123456789")
        return PARAMETER_KINDS.index(kind), int(name[len(kind):] or 0)

    return sorted(names, key=place)


DEFAULT_OPTIONS = ("normal", "zero", "c0")


def model_options(settings):
    """The words of the run's model options: dist, mean, variance_start."""
    return settings.dist, settings.mean, settings.variance_start


def columns(settings):
    """The header of the TSV."""
    names = coefficient_names(settings)
    header = ["file", "model"]
    if model_options(settings) != DEFAULT_OPTIONS:
        header += ["dist", "mean", "variance_start"]
    header += ["lnL", "AIC", "SC", *names]
    if settings.se:
        header += [f"se_{name}" for name in names] + [f"robust_se_{name}" for name in names]
        header += DIAGNOSTIC_COLUMNS
    header += [f"forecast_{step}" for step in range(1, settings.forecast + 1)]
    header += [f"var{level}_{step}" for step in range(1, settings.forecast + 1)
               for level in (1, 5)]
    return header + ["optimal", "message"]


def file_rows(path, result, settings):
    """The TSV rows of one file: a row per fit of `result` (an Estimation), or, for a message,
    the file's one row with it."""
    header = columns(settings)
    if isinstance(result, str):
        row = dict.fromkeys(header, "")
        row.update(file=_field(path), message=_field(result))
        return [list(row.values())]
    rows = []
    for fit in result:
        row = dict.fromkeys(header, "")
        row.update(file=_field(path), model=fit.model,
                   optimal="1" if fit.model == result.optimal else "0")
        if "dist" in row:
            row.update(dist=fit.dist, mean=fit.mean, variance_start=fit.variance_start)
        messages = []
        fields = fit.fields()
        if fit.admissible:
            row.update(lnL=fields[1], AIC=fields[2], SC=fields[3])
            row.update(zip(fit.names, fields[4:]))
        else:
            messages.append(fields[1])
        for label, *values in fit.details:
            if label == "forecast":
                row.update(zip([f"forecast_{step}" for step in range(1, len(values) + 1)],
                               values))
                continue
            if label == "var":
                continue
            names = {"se": [f"se_{name}" for name in fit.names],
                     "robust_se": [f"robust_se_{name}" for name in fit.names],
                     "diagnostics": DIAGNOSTIC_COLUMNS}[label]
            if len(values) == len(names):
                row.update((name, "" if value == "-" else value)
                           for name, value in zip(names, values))
            else:
                messages.append(f"{label}: {' '.join(values)}")
        if fit.var is not None:
            for step, quantiles in enumerate(fit.var, start=1):
                for level, quantile in zip((1, 5), quantiles):
                    row[f"var{level}_{step}"] = korvane.format_number(quantile)
        row["message"] = _field("; ".join(dict.fromkeys(messages)))
        rows.append(list(row.values()))
    return rows


def estimate_group(group, settings):
    """Runs in a worker: the Estimation of each series of `group`, or the message that
    refused it."""
    results = []
    for values in group:
        try:
            # One thread per task: the cluster's parallelism is its worker processes.
            results.append(korvane.estimate(values, models=settings.models,
                                            passes=settings.passes, refine=settings.refine,
                                            se=settings.se, forecast=settings.forecast,
                                            dist=settings.dist, mean=settings.mean,
                                            variance_start=settings.variance_start,
                                            threads=1))
        except korvane.Error as error:
            results.append(str(error))
    return results


def load_series(path):
    """The values of the file at `path`, read here, or the loader's message."""
    try:
        return korvane.load(path).values
    except korvane.Error as error:
        return str(error)
    except OSError as error:
        return f"Cannot open {path}: {error.strerror or error}"


def seconds_per_quote(settings):
    """The estimated time of the fits of one quote on one core: the grid points the search of
    each model evaluates (core's counts: the first pass, and at most each later one)."""
    return SECONDS_PER_EVALUATION_AND_QUOTE * sum(
        first + (settings.passes - 1) * later
        for first, later in korvane._korvane._grid_points(settings.models))


def groups_of(series, workers, settings):
    """The indexes of the series to estimate (those that are arrays) in tasks of consecutive
    series of about equal estimated time (see MIN_TASK_SECONDS)."""
    indexes = [i for i, values in enumerate(series) if not isinstance(values, str)]
    if not indexes:
        return []
    total = sum(len(series[i]) for i in indexes)
    seconds = total * seconds_per_quote(settings)
    count = max(TASKS_PER_WORKER * max(1, workers), math.ceil(seconds / MAX_TASK_SECONDS))
    count = max(1, min(count, len(indexes), math.floor(seconds / MIN_TASK_SECONDS)))
    share = total / count
    groups, current, quotes = [], [], 0
    for i in indexes:
        current.append(i)
        quotes += len(series[i])
        # Closes the task when the quotes so far reach its share of the whole.
        if quotes >= share * (len(groups) + 1) - 1e-9:
            groups.append(current)
            current = []
    if current:
        groups.append(current)
    return groups


def worker_count(client):
    """The threads of the cluster's workers, one task each at a time."""
    return sum(info.get("nthreads", 1)
               for info in client.scheduler_info().get("workers", {}).values()) or 1


class LostScheduler(Exception):
    """The cluster stopped answering during the run."""


class NoWorker(Exception):
    """No worker joined the cluster, or all left it, for longer than the run waits."""


# The start of the message of a row whose task the cluster lost (a worker killed more often
# than Dask retries, a lost connection, a worker that cannot import korvane): the file is not
# complete, and --resume fits it again.
CLUSTER_FAILURE = "cluster failure: "
# How often a run without results asks the scheduler whether it still has workers, seconds.
WORKER_CHECK_SECONDS = 1.0


def results_in_order(client, series, settings, skip=(), workers=None, worker_timeout=None):
    """Yields (index, result) for every index of `series` not in `skip`, in index order, each
    as soon as those before it are done: a message of `series` at once, else the Estimation
    or message of its estimate, computed on the Dask `client` (of `workers` threads, by
    default as many as the scheduler tells). A task the cluster fails gives each of its series
    a message starting with CLUSTER_FAILURE. With `worker_timeout` (seconds), a cluster
    without workers for that long raises NoWorker."""
    from concurrent.futures import CancelledError

    from distributed import as_completed

    todo = [values if i not in skip else "" for i, values in enumerate(series)]
    groups = groups_of(todo, workers or worker_count(client), settings)
    # Every run computes afresh: results of an earlier run still held by the cluster are not
    # taken for this one.
    # One map for all the tasks: each submission costs the client a look at its caller's
    # source, which would outweigh light tasks.
    submitted = client.map(estimate_group, [[series[i] for i in group] for group in groups],
                           settings=settings, pure=False)
    futures = dict(zip(submitted, groups))
    ready = {}
    waiting = {i for group in groups for i in group}
    following = 0

    def due():
        nonlocal following
        while following < len(series):
            if following in skip:
                following += 1
                continue
            if following in waiting and following not in ready:
                return
            result = ready.pop(following, series[following])
            yield following, result
            following += 1

    yield from due()
    # The results are fetched as the tasks finish, in the background, not one by one here.
    completed = as_completed(futures, with_results=True, raise_errors=False)
    watch = _WorkerWatch(client, worker_timeout)
    while not completed.is_empty():
        if not completed.has_ready():
            watch.check()
            # Woken as a result arrives (as as_completed's own iteration waits).
            with completed.thread_condition:
                if not completed.has_ready():
                    completed.thread_condition.wait(timeout=0.1)
            continue
        for future, results in completed.next_batch(block=False):
            group = futures.pop(future)
            if future.status == "cancelled" or isinstance(results, CancelledError):
                raise LostScheduler("the scheduler was lost")
            if future.status == "error":  # a worker lost more often than Dask allows, ...
                if client.status not in ("running", "connecting"):
                    raise LostScheduler("the scheduler was lost")
                error = results[1]
                results = [f"{CLUSTER_FAILURE}{type(error).__name__}: {_field(error)}"] * len(
                    group)
            ready.update(zip(group, results))
        watch.reset()
        yield from due()


class _WorkerWatch:
    """Raises NoWorker once the cluster of `client` has had no worker for `timeout` seconds
    (None: never), asking the scheduler at most every WORKER_CHECK_SECONDS."""

    def __init__(self, client, timeout):
        self.client = client
        self.timeout = timeout
        self.reset()

    def reset(self):
        self.asked = time.monotonic()
        self.without_since = None

    def check(self):
        now = time.monotonic()
        if self.timeout is None or now - self.asked < WORKER_CHECK_SECONDS:
            return
        self.asked = now
        try:
            workers = self.client.scheduler_info().get("workers")
        except Exception:  # the scheduler does not answer
            raise LostScheduler("the scheduler was lost") from None
        if workers:
            self.without_since = None
        elif self.without_since is None:
            self.without_since = now
        elif now - self.without_since >= self.timeout:
            raise NoWorker(f"no usable worker for {self.timeout:g} s")


def non_regular_kind(mode):
    """What a file of `mode` (st_mode) is when it is not a regular file, in the words of
    korvane-batch's messages."""
    for test, kind in ((stat.S_ISDIR, "a directory"), (stat.S_ISCHR, "a character device"),
                       (stat.S_ISBLK, "a block device"), (stat.S_ISFIFO, "a FIFO"),
                       (stat.S_ISSOCK, "a socket")):
        if test(mode):
            return kind
    return "a special file"


# Links followed from --out to its target at most, as the kernel does (ELOOP past 40).
MAX_LINKS = 40


def write_target(path):
    """The file that writing `path` replaces, links followed to their end, and its stat (None
    for a name not yet taken), or UsageError for a target that is not a regular file: a
    directory, FIFO, device or socket, or a loop of links (korvane-batch's rule and words)."""
    target = path
    for _ in range(MAX_LINKS + 1):
        try:
            status = os.lstat(target)
        except FileNotFoundError:
            return target, None
        except OSError as error:
            raise UsageError(f"Cannot write file {path}: {error.strerror}") from None
        if stat.S_ISREG(status.st_mode):
            return target, status
        if not stat.S_ISLNK(status.st_mode):
            named = "it is" if target == path else f"its link target {target} is"
            raise UsageError(f"Cannot write file {path}: {named} "
                             f"{non_regular_kind(status.st_mode)}, not a regular file")
        try:
            # A relative link is read from the folder that holds the link.
            target = os.path.join(os.path.dirname(target), os.readlink(target))
        except OSError as error:
            raise UsageError(f"Cannot write file {path}: {error.strerror}") from None
    raise UsageError(f"Cannot write file {path}: {os.strerror(errno.ELOOP)}")


def _lines(path):
    """The complete lines of the file at `path` (the text after its last line break is not
    one), or None where there is no such file."""
    try:
        with open(path, encoding="utf-8", errors="surrogateescape", newline="") as stream:
            text = stream.read()
    except FileNotFoundError:
        return None
    return text.split("\n")[:-1]


def complete_row_count(path):
    """The rows of the file at `path` complete there: the lines after the first with as many
    fields as it (0 where there is no such file)."""
    lines = _lines(path) or []
    if not lines:
        return 0
    fields = lines[0].count("\t")
    return sum(line.count("\t") == fields for line in lines[1:])


class OutputError(Exception):
    """--out could not be written; the message names it and the reason."""


class OutputFile:
    """The TSV written through a temporary file in the folder of its target (`path`, links
    followed), which replaces the target at finish(): flushed to disk, with the permissions
    of the file it replaces (a new one: 0666 less the file mode mask), renamed over it.
    Opened at once, so that an --out that cannot be written is refused first. The rows
    are written as they come, by the index of their file; finish() puts them in index order."""

    def __init__(self, path, header):
        self.path = path
        self.target, existing = write_target(path)
        try:
            self.held_rows = complete_row_count(self.target) if existing else 0
        except OSError as error:
            raise UsageError(f"Cannot read file {path}: {error.strerror}") from None
        if existing:
            self.mode = stat.S_IMODE(existing.st_mode)
            self.owner = existing.st_uid, existing.st_gid
        else:
            self.mode, self.owner = 0o666 & ~_umask(), None
        folder = os.path.dirname(os.path.abspath(self.target))
        try:
            descriptor, self.temporary = tempfile.mkstemp(
                dir=folder, prefix=f".{os.path.basename(self.target)}.", suffix=".part")
        except OSError as error:
            raise UsageError(f"Cannot write file {path}: {error.strerror or error}") from None
        self.stream = open_temporary(descriptor)
        self.header = header
        self.files = []  # (index, rows) in the order written
        self.rows = 0
        self.broken = False
        try:
            self._write([header])
        except OutputError as error:
            self.discard()
            raise UsageError(str(error)) from None

    def write(self, index, rows):
        """Writes the rows of the file of `index`."""
        self.files.append((index, rows))
        self._write(rows)
        self.rows += len(rows)

    def _write(self, rows):
        try:
            self.stream.write("".join("\t".join(row) + "\n" for row in rows))
            self.stream.flush()
        except OSError as error:
            self.broken = True
            raise OutputError(f"Cannot write file {self.path}: "
                              f"{error.strerror or error}") from None

    def finish(self, complete):
        """Replaces the target with the rows written; for a run not `complete`, only when
        they are as many as the complete rows the target held, else the target is kept.
        True when replaced; OutputError (the target kept) when the file cannot be written."""
        if self.broken or (not complete and self.rows < self.held_rows):
            self.discard()
            return False
        try:
            if [index for index, _ in self.files] != sorted(index for index, _ in self.files):
                self.stream.seek(0)
                self.stream.truncate()
                self.stream.write("\t".join(self.header) + "\n")
                for _, rows in sorted(self.files, key=lambda entry: entry[0]):
                    self.stream.write("".join("\t".join(row) + "\n" for row in rows))
            self.stream.flush()
            os.fchmod(self.stream.fileno(), self.mode)
            if self.owner is not None:
                try:
                    os.fchown(self.stream.fileno(), *self.owner)
                except OSError:  # another's file: it becomes this user's, its mode kept
                    pass
            os.fsync(self.stream.fileno())
            self.stream.close()
            os.replace(self.temporary, self.target)
        except OSError as error:
            self.broken = True
            self.discard()
            raise OutputError(f"Cannot write file {self.path}: "
                              f"{error.strerror or error}") from None
        _sync_folder(os.path.dirname(os.path.abspath(self.target)))
        return True

    def discard(self):
        try:
            self.stream.close()
        except OSError:  # what could not be flushed goes with the file
            pass
        try:
            os.unlink(self.temporary)
        except FileNotFoundError:
            pass


def open_temporary(descriptor):
    """The text stream of the temporary file: UTF-8, names that are not UTF-8 kept byte-exact
    (surrogate escapes), LF line ends."""
    return os.fdopen(descriptor, "w", encoding="utf-8", errors="surrogateescape", newline="\n")


def _sync_folder(folder):
    """Flushes the folder's entries (the rename) to disk, where the system allows."""
    try:
        descriptor = os.open(folder, os.O_RDONLY | os.O_DIRECTORY)
    except OSError:
        return
    try:
        os.fsync(descriptor)
    except OSError:
        pass
    finally:
        os.close(descriptor)


def _umask():
    mask = os.umask(0)
    os.umask(mask)
    return mask


def row_failed(rows, header):
    """Whether the rows of one file tell a failure: its one row with a message, or no model
    fitted (no row optimal)."""
    optimal = header.index("optimal")
    return (len(rows) == 1 and rows[0][1] == "") or all(row[optimal] != "1" for row in rows)


def complete_rows(path, header, files, settings):
    """The rows of `path` (an earlier run's --out) of every file of `files` that is complete
    there: one row with its message, or a row for each model; by file. A row of a task the
    cluster failed (its message starts with CLUSTER_FAILURE) is not complete."""
    try:
        lines = _lines(path)
    except OSError as error:
        raise UsageError(f"cannot read --out {path} to resume: {error.strerror}") from None
    if not lines:  # no file, or an empty one: nothing done yet
        return {}
    if lines[0].split("\t") != header:
        raise UsageError(f"cannot resume: {path} holds other columns than this run's "
                         "(other --models, --se, --forecast or model options)")
    by_file = collections.defaultdict(list)
    for line in lines[1:]:
        row = line.split("\t")
        if len(row) == len(header):
            by_file[row[0]].append(row)
    models = model_names(settings)
    complete = {}
    for file in files:
        rows = by_file.get(_field(file), [])
        failed = len(rows) == 1 and rows[0][1] == ""
        if failed and rows[0][-1].startswith(CLUSTER_FAILURE):
            continue
        if failed or [row[1] for row in rows] == models:
            complete[file] = rows
    return complete


def rows_of_other_files(path, header, files):
    """The rows of `path` (an earlier run's --out, already read by complete_rows) of the files
    that are not among `files`, in their order there: a resumed run keeps them, so that a run
    over fewer paths never drops what an earlier run saved."""
    try:
        lines = _lines(path)
    except OSError:
        return []
    if not lines or lines[0].split("\t") != header:
        return []
    given = {_field(file) for file in files}
    by_file = {}
    for line in lines[1:]:
        row = line.split("\t")
        if len(row) == len(header) and row[0] not in given:
            by_file.setdefault(row[0], []).append(row)
    return list(by_file.values())


class _ProgressBar:
    """Files done of total, redrawn in place on a terminal; nothing elsewhere."""

    def __init__(self, total, stream, done=0):
        self.total = total
        self.done = done
        self.stream = stream
        self.shown = stream.isatty()
        self._draw()

    def advance(self):
        self.done += 1
        self._draw()

    def _draw(self):
        if not self.shown:
            return
        width = 40
        filled = width * self.done // max(1, self.total)
        self.stream.write(f"\r[{'#' * filled}{'.' * (width - filled)}] "
                          f"{self.done}/{self.total} files")
        if self.done == self.total:
            self.stream.write("\n")
        self.stream.flush()


class Interrupted(KeyboardInterrupt):
    """Ctrl+C, SIGTERM or SIGHUP: the run stops with status 128 + the signal's number."""

    def __init__(self, number):
        super().__init__(number)
        self.number = number


# The signals that stop a run as Ctrl+C does, and the words of its last line.
STOPPING_SIGNALS = {signal.SIGINT: "interrupted", signal.SIGTERM: "stopped by SIGTERM",
                    signal.SIGHUP: "stopped by SIGHUP"}


class _SignalGate:
    """Turns the stopping signals into Interrupted in the main thread. Within held() (a row
    being written) a signal waits until the block ends; after the first, the run is ending
    and further signals are let pass, so that the clean-up completes.

    The stopping signals are ignored and blocked in this process, so that every process
    started from it (the cluster's workers, from their first instruction) ignores them too: a
    terminal's Ctrl+C or hang-up and a batch scheduler's SIGTERM reach every process of the
    run, and the run, not each worker, ends the work. A thread of its own takes them (sigwait, which
    receives a blocked signal, ignored or not) and hands each to the main thread as SIGUSR1,
    which wakes a wait there as a signal does."""

    STOPPING = set(STOPPING_SIGNALS)

    def __init__(self):
        self.holding = 0
        self.pending = None
        self.stopping = False
        self.previous = {}
        self.mask = None
        self.watcher = None
        self.closed = False
        self.forwarded = None
        # The signal raised as Interrupted, if any: C code (an import, a library) may turn
        # the exception into another, which the run then reads as this signal.
        self.raised = None

    def install(self):
        self.previous[signal.SIGUSR1] = signal.signal(signal.SIGUSR1, self._forwarded)
        for number in self.STOPPING:
            self.previous[number] = signal.signal(number, signal.SIG_IGN)
        # multiprocessing starts its resource tracker once, unblocking SIGINT and SIGTERM in
        # the thread that starts it: here, before they are blocked, it leaves every thread as
        # it is; and the tracker ignores the stopping signals as the workers do.
        from multiprocessing import resource_tracker

        resource_tracker.ensure_running()
        self.mask = signal.pthread_sigmask(signal.SIG_BLOCK, self.STOPPING)
        main = threading.get_ident()
        self.watcher = threading.Thread(target=self._watch, args=(main,), name="signals",
                                        daemon=True)
        self.watcher.start()

    def _watch(self, main):
        while True:
            number = signal.sigwait(self.STOPPING)
            if self.closed:
                return
            self.forwarded = self.forwarded or number
            signal.pthread_kill(main, signal.SIGUSR1)

    def _forwarded(self, number, frame):
        self._arrived(self.forwarded or signal.SIGINT, frame)

    def restore(self):
        self.closed = True
        signal.pthread_kill(self.watcher.ident, signal.SIGINT)
        self.watcher.join()
        signal.pthread_sigmask(signal.SIG_SETMASK, self.mask)
        for number, handler in self.previous.items():
            signal.signal(number, handler)

    def _arrived(self, number, frame):
        if self.stopping:
            return
        if self.holding:
            self.pending = self.pending or number
            return
        self.stopping = True
        self.raised = number
        raise Interrupted(number)

    def stop(self):
        """The run ends: signals from here on are let pass."""
        self.stopping = True

    class _Held:
        def __init__(self, gate):
            self.gate = gate

        def __enter__(self):
            self.gate.holding += 1

        def __exit__(self, *exception):
            gate = self.gate
            gate.holding -= 1
            if not gate.holding and gate.pending and not gate.stopping:
                gate.stopping = True
                gate.raised = gate.pending
                raise Interrupted(gate.pending)

    def held(self):
        return self._Held(self)


def start_local_cluster(workers, dashboard, worker_timeout=None, held=contextlib.nullcontext):
    """A LocalCluster of `workers` processes, one thread each, and its Client, once every
    worker has joined (or, after `worker_timeout` seconds, at least one: else NoWorker).
    Every server listens on 127.0.0.1 only; the scheduler's dashboard is served only when
    asked for. The worker processes ignore Ctrl+C, which is this process's to handle: they
    are started while this process ignores SIGINT, and inherit that. The command line ignores
    it throughout and takes it in a thread of its own (_SignalGate), so that Ctrl+C stops it
    also while the cluster starts; for another caller Ctrl+C waits until the workers have
    joined. The cluster and its client are made within `held()` (the command line's holds its
    signals back meanwhile: an object half made would not close), the wait is not."""
    from distributed import Client, LocalCluster

    cluster = client = None
    previous = signal.signal(signal.SIGINT, signal.SIG_IGN)
    try:
        # Each server also serves HTTP (health, metrics) without a dashboard: the scheduler's
        # and the workers' on a free port of 127.0.0.1 (left to itself a worker's would take
        # every interface, and the scheduler's port 8787, which another cluster may hold).
        with held():
            cluster = LocalCluster(n_workers=0, threads_per_worker=1, processes=True,
                                   host="127.0.0.1", dashboard_address="127.0.0.1:0",
                                   scheduler_kwargs={"dashboard": dashboard},
                                   worker_dashboard_address="127.0.0.1:0",
                                   silence_logs=logging.CRITICAL)
            cluster.new_spec["options"]["dashboard"] = False
            cluster.scale(workers)
            client = Client(cluster)
        wait_for_workers(client, workers, worker_timeout)
        return cluster, client
    except BaseException:
        _close(client, cluster)
        raise
    finally:
        signal.signal(signal.SIGINT, previous)


def wait_for_workers(client, workers, timeout):
    """Waits until `workers` workers have joined the cluster of `client`; after `timeout`
    seconds (None: without end) goes on with those there are, or raises NoWorker."""
    try:
        client.wait_for_workers(workers, timeout=timeout)
    except (TimeoutError, asyncio.TimeoutError):
        if not client.scheduler_info().get("workers"):
            raise NoWorker(f"no usable worker joined the cluster within {timeout:g} s") from None


def _quiet_distributed():
    """Leaves the terminal to this program's lines: Dask's loggers report nothing below
    CRITICAL (a lost connection is told by the run's last line). For the command line."""
    import distributed  # noqa: F401  (creates and configures Dask's loggers)

    for name in list(logging.Logger.manager.loggerDict):
        if name == "distributed" or name.startswith("distributed."):
            logging.getLogger(name).setLevel(logging.CRITICAL)
    # Dask also logs the errors of its coroutines under the caller's module (asyncio, tornado),
    # which Python would print for want of a handler.
    logging.getLogger().addHandler(logging.NullHandler())


def _parser():
    parser = argparse.ArgumentParser(
        prog="python3 -m korvane.universe",
        description="Fits ARCH / GARCH / GJR models to every series given, on a dask.distributed "
                    "cluster, and writes one TSV row per file and model.")
    parser.add_argument("paths", nargs="+", metavar="PATH", help="data files or folders")
    parser.add_argument("--models", required=True,
                        help="ARCH1..ARCH4, GARCH11..GARCH44, GJR11, GJR22, comma-separated, "
                             "or all (the ARCH and GARCH models)")
    parser.add_argument("--passes", type=int, default=10, help="grid passes, 2 .. 40")
    parser.add_argument("--dist", default="normal",
                        help="the innovation density: normal (default), t or ged")
    parser.add_argument("--mean", default="zero",
                        help="the mean: zero (default) or constant, estimated")
    parser.add_argument("--variance-start", default="c0",
                        help="the variance start: c0 (default, h1 = c0) or sample")
    parser.add_argument("--refine", action="store_true",
                        help="maximise the likelihood locally after the grid")
    parser.add_argument("--se", action="store_true",
                        help="standard errors and residual tests of each fit (needs --refine)")
    parser.add_argument("--forecast", type=int, default=0, metavar="K",
                        help="the volatility forecast 1 .. K steps ahead (needs --refine)")
    parser.add_argument("--scheduler", metavar="ADDRESS",
                        help="an existing cluster's scheduler, e.g. tcp://host:8786")
    parser.add_argument("--workers", type=int, metavar="N",
                        help="worker processes of the local cluster (default: one per processor)")
    parser.add_argument("--dashboard", action="store_true",
                        help="serve the local cluster's dashboard on 127.0.0.1 and print its "
                             "address")
    parser.add_argument("--worker-timeout", type=float, default=60, metavar="SECONDS",
                        help="how long the run waits for a usable worker (default: 60)")
    parser.add_argument("--resume", action="store_true",
                        help="keep the rows of the files complete in --out and fit the others")
    parser.add_argument("--out", required=True, metavar="FILE", help="the TSV file to write")
    return parser


def _check(args):
    """The settings of the command line, or UsageError."""
    try:
        model_names(Settings(args.models))
        korvane._korvane._parameter_names(args.models, args.dist, args.mean,
                                          args.variance_start)
    except korvane.ParameterError as error:
        message = str(error)
        for word in ("dist", "mean", "variance_start"):
            if message.startswith(word + " "):
                message = "--" + word.replace("_", "-") + message[len(word):]
        raise UsageError(message) from None
    if not 2 <= args.passes <= 40:
        raise UsageError("--passes must be a whole number from 2 to 40")
    if (args.se or args.forecast) and not args.refine:
        raise UsageError("--se and --forecast need --refine")
    if not 0 <= args.forecast <= 10000:
        raise UsageError("--forecast must be a whole number of steps from 0 to 10000")
    if not 0 < args.worker_timeout < math.inf:
        raise UsageError("--worker-timeout must be a number of seconds above 0")
    if args.workers is not None and args.workers < 1:
        raise UsageError("--workers must be at least 1")
    if args.scheduler and (args.workers is not None or args.dashboard):
        raise UsageError("--workers and --dashboard are for the local cluster, not --scheduler")
    return Settings(args.models, args.passes, args.refine, args.se, args.forecast, args.dist,
                    args.mean, args.variance_start)


def main(argv=None):
    parser = _parser()
    args = parser.parse_args(argv)
    gate = _SignalGate()
    gate.install()
    try:
        return _run(parser, args, gate)
    finally:
        gate.restore()


def _run(parser, args, gate):
    output = None
    files = []
    try:
        settings = _check(args)
        files = data_files(args.paths)
        if not files:
            raise UsageError("no data files in the paths given")
        header = columns(settings)
        # The target is checked before the earlier rows are read: a FIFO would hold the read.
        write_target(args.out)
        done = complete_rows(args.out, header, files, settings) if args.resume else {}
        others = rows_of_other_files(args.out, header, files) if args.resume else []
        with gate.held():  # made whole or not at all, so that its file is removed
            output = OutputFile(args.out, header)
    except UsageError as error:
        gate.stop()
        parser.error(str(error))
    except Interrupted as interruption:
        if output is not None:
            output.discard()
        print(f"{STOPPING_SIGNALS[interruption.number]}: 0 of {len(files)} files written",
              file=sys.stderr)
        return 128 + interruption.number

    written = failed = 0
    complete = False
    client = cluster = None
    reason = status = None
    try:
        # The rows kept come first, before any other work, so that they are never lost.
        with gate.held():
            for index, file in enumerate(files):
                if file in done:
                    output.write(index, done[file])
                    failed += row_failed(done[file], header)
                    written += 1
            # Rows of files this run was not given stay, after this run's files.
            for offset, rows in enumerate(others):
                output.write(len(files) + offset, rows)
        bar = _ProgressBar(len(files), sys.stderr, written)
        # A signal is taken between imports and loads, not within: an exception raised inside
        # an import (numpy's, Dask's) can leave it half done and come out as another error.
        with gate.held():
            from distributed import Client

            _quiet_distributed()
        series = []
        for file in files:
            with gate.held():
                series.append(load_series(file) if file not in done else "")
        if args.scheduler:
            client = Client(args.scheduler, timeout=args.worker_timeout)
            wait_for_workers(client, 1, args.worker_timeout)
        else:
            cluster, client = start_local_cluster(args.workers or os.cpu_count() or 1,
                                                  args.dashboard, args.worker_timeout,
                                                  gate.held)
            if args.dashboard:
                _print_dashboard(cluster)

        skip = {i for i, file in enumerate(files) if file in done}
        for index, result in results_in_order(client, series, settings, skip,
                                              worker_timeout=args.worker_timeout):
            with gate.held():
                output.write(index, file_rows(files[index], result, settings))
                failed += isinstance(result, str) or result.optimal is None
                written += 1
            bar.advance()
        complete = True
        status = 1 if failed else 0
    except Interrupted as interruption:
        status = 128 + interruption.number
        reason = STOPPING_SIGNALS[interruption.number]
    except (LostScheduler, NoWorker, OutputError, OSError) as error:
        if gate.raised:
            status, reason = 128 + gate.raised, STOPPING_SIGNALS[gate.raised]
        else:
            status, reason = 1, _field(error) or type(error).__name__
    except Exception:
        if not gate.raised:
            raise
        status, reason = 128 + gate.raised, STOPPING_SIGNALS[gate.raised]
    finally:
        gate.stop()
        try:
            replaced = output.finish(complete)
        except OutputError as error:
            replaced = False
            if reason is None:
                status, reason = 1, _field(error)
        _close(client, cluster)
    if complete and replaced:
        summary = f"{len(files)} files, {failed} failed: {args.out}"
    elif replaced:
        summary = f"{reason}: {written} of {len(files)} files written to {args.out}"
    else:
        summary = (f"{reason}: {written} of {len(files)} files done; {args.out} kept as it "
                   f"was, with its {output.held_rows} complete rows")
    try:
        print(summary, file=sys.stderr)
    except OSError:  # the terminal is gone (SIGHUP)
        pass
    return status


def _print_dashboard(cluster):
    try:
        import bokeh  # noqa: F401
    except ImportError:
        print("no dashboard: it needs bokeh (Debian's python3-bokeh)", file=sys.stderr)
    else:
        print(f"dashboard: {cluster.dashboard_link}", file=sys.stderr)


# How long closing the client or the local cluster may take before its worker processes are
# ended (a worker stopped while it started may not answer), seconds.
CLOSE_SECONDS = 10


def _close(client, cluster):
    """Closes the client and the local cluster quietly, Ctrl+C held off meanwhile; worker
    processes of the local cluster still there after CLOSE_SECONDS are killed."""
    previous = signal.signal(signal.SIGINT, signal.SIG_IGN)
    try:
        workers = _worker_processes(cluster)
        for part in (client, cluster):
            if part is not None:
                try:
                    part.close(timeout=CLOSE_SECONDS)
                except Exception:  # already lost with the scheduler, or not answering
                    pass
        for process in workers:
            if process.is_alive():
                process.kill()
    finally:
        signal.signal(signal.SIGINT, previous)


def _worker_processes(cluster):
    """The multiprocessing.Process of each worker the nannies of the local cluster started."""
    processes = []
    for nanny in getattr(cluster, "workers", {}).values():
        started = getattr(getattr(getattr(nanny, "process", None), "process", None),
                          "_process", None)
        if started is not None:
            processes.append(started)
    return processes


if __name__ == "__main__":
    # Run as the importable module, so that the workers find its functions by name.
    from korvane.universe import main as _main

    sys.exit(_main())
