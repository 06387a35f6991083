"""Fits ARCH / GARCH models to a universe of series on a dask.distributed cluster.

    python3 -m korvane.universe PATH... --models LIST [--passes P] [--refine [--se]]
        [--scheduler ADDRESS] [--workers N] --out results.tsv

PATH is a data file or a folder, whose every file (hidden ones aside, sub-folders not
entered) is a series. Each series is one task: loaded and estimated in a worker process
exactly as korvane-batch estimate does it. Without --scheduler the tasks run on a
LocalCluster of N worker processes on this machine (N: one per processor); with
--scheduler tcp://host:8786 on an existing cluster, whose workers must import korvane.

results.tsv has one row per file and model, in file-name order and in the order of
--models, whatever order the workers finish in: the file's name, then the fields of
korvane-batch estimate's line for that model, and with --se the fields of its se,
robust_se and diagnostics lines (each from its label on), tab-separated. A file that cannot
be loaded or estimated has one row: its name and the message. Tasks of a worker lost during the run
are run again by Dask, with the same results. On a terminal a progress bar (tasks done of
total) is drawn on stderr.
"""

import argparse
import logging
import os
import sys

import korvane


def data_files(paths):
    """The files the PATHs name, folders expanded, sorted by file name (then by path)."""
    files = []
    for path in paths:
        if os.path.isdir(path):
            for entry in os.scandir(path):
                if entry.is_file() and not entry.name.startswith("."):
                    files.append(entry.path)
        elif os.path.exists(path):
            files.append(path)
        else:
            raise FileNotFoundError(f"no such file or folder: {path}")
    return sorted(files, key=lambda file: (os.path.basename(file), file))


def _field(text):
    """A message as one TSV field: no tab or line break inside."""
    return " ".join(str(text).split())


def estimate_file(path, models, passes=10, refine=False, se=False):
    """The TSV rows of one file: [name, *fit.fields()] per model, followed with se by the
    fields of the fit's details, or [name, message]."""
    name = os.path.basename(path)
    try:
        data = korvane.load(path)
        # One thread per task: the cluster's parallelism is its worker processes.
        fits = korvane.estimate(data.values, models=models, passes=passes, refine=refine,
                                se=se, threads=1)
    except korvane.Error as error:
        return [[name, _field(error)]]
    return [[name, *fit.fields(), *(_field(field) for line in fit.details for field in line)]
            for fit in fits]


class _ProgressBar:
    """Tasks done of total, redrawn in place on a terminal; nothing elsewhere."""

    def __init__(self, total, stream):
        self.total = total
        self.done = 0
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
                          f"{self.done}/{self.total} tasks")
        if self.done == self.total:
            self.stream.write("\n")
        self.stream.flush()


def run(files, models, passes, refine, client, se=False, progress_stream=sys.stderr):
    """The rows of every file, in the order of `files`, computed on the Dask `client`."""
    from distributed import as_completed

    # Every run computes afresh: results of an earlier run still held by the cluster are not
    # taken for this one.
    futures = client.map(estimate_file, files, models=models, passes=passes, refine=refine,
                         se=se, pure=False)
    bar = _ProgressBar(len(futures), progress_stream)
    for _ in as_completed(futures):
        bar.advance()
    # One gather for all the results; a task that failed outside the estimate (a worker lost
    # more often than Dask allows) leaves its file a row with the message.
    results = client.gather(futures, errors="skip")
    finished = iter(results)
    rows = []
    for path, future in zip(files, futures):
        if future.status == "finished":
            rows.extend(next(finished))
        else:
            rows.append([os.path.basename(path), _field(future.exception())])
    return rows


def write_rows(rows, out):
    with open(out, "w", encoding="utf-8", newline="\n") as stream:
        for row in rows:
            stream.write("\t".join(row) + "\n")


def _parser():
    parser = argparse.ArgumentParser(
        prog="python3 -m korvane.universe",
        description="Fits ARCH / GARCH models to every series given, on a dask.distributed "
                    "cluster, and writes one TSV row per file and model.")
    parser.add_argument("paths", nargs="+", metavar="PATH", help="data files or folders")
    parser.add_argument("--models", required=True,
                        help="ARCH1..ARCH4, GARCH11..GARCH44, comma-separated, or all")
    parser.add_argument("--passes", type=int, default=10, help="grid passes, 2 .. 40")
    parser.add_argument("--refine", action="store_true",
                        help="maximise the likelihood locally after the grid")
    parser.add_argument("--se", action="store_true",
                        help="standard errors and residual tests of each fit (needs --refine)")
    parser.add_argument("--scheduler", metavar="ADDRESS",
                        help="an existing cluster's scheduler, e.g. tcp://host:8786")
    parser.add_argument("--workers", type=int, metavar="N",
                        help="worker processes of the local cluster (default: one per processor)")
    parser.add_argument("--out", required=True, metavar="FILE", help="the TSV file to write")
    return parser


def main(argv=None):
    parser = _parser()
    args = parser.parse_args(argv)
    try:
        korvane._korvane._model_names(args.models)
        if not 2 <= args.passes <= 40:
            raise korvane.ParameterError("--passes must be a whole number from 2 to 40")
        if args.se and not args.refine:
            raise korvane.ParameterError("--se needs --refine")
        if args.workers is not None and args.workers < 1:
            raise korvane.ParameterError("--workers must be at least 1")
        files = data_files(args.paths)
    except (korvane.ParameterError, FileNotFoundError) as error:
        parser.error(str(error))
    if not files:
        parser.error("no data files in the paths given")

    from distributed import Client, LocalCluster

    if args.scheduler:
        client = Client(args.scheduler)
        cluster = None
    else:
        cluster = LocalCluster(n_workers=args.workers or os.cpu_count() or 1,
                               threads_per_worker=1, processes=True, dashboard_address=":0",
                               silence_logs=logging.ERROR)
        client = Client(cluster)
    try:
        rows = run(files, args.models, args.passes, args.refine, client, se=args.se)
    finally:
        client.close()
        if cluster is not None:
            cluster.close()
    write_rows(rows, args.out)
    failed = sum(1 for row in rows if len(row) == 2)
    print(f"{len(files)} files, {failed} failed: {args.out}", file=sys.stderr)
    return 0


if __name__ == "__main__":
    sys.exit(main())
