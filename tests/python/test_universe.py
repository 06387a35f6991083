"""korvane.universe as a research desk runs it: on a LocalCluster that listens on 127.0.0.1
only, or on an external cluster whose workers see no files; rows written as they are done,
an interrupted run resumed, a killed worker without effect on the rows, and exit statuses
that tell a failed file."""
import os
import shutil
import signal
import stat
import subprocess
import sys
import time

import psutil
import pytest

import korvane
from conftest import EXAMPLES
from korvane import universe

ENVIRONMENT = dict(os.environ, PYTHONPATH=os.pathsep.join(sys.path))


def start(*words, cwd=None, env=ENVIRONMENT, session=False):
    """The run in a process of its own; with `session`, the first of a process group of its
    own, as a terminal starts it."""
    return subprocess.Popen([sys.executable, "-m", "korvane.universe", *map(str, words)],
                            cwd=cwd, env=env, stdout=subprocess.PIPE, stderr=subprocess.PIPE,
                            text=True, start_new_session=session)


def run(*words, cwd=None, timeout=300):
    process = start(*words, cwd=cwd)
    stdout, stderr = process.communicate(timeout=timeout)
    return process.returncode, stdout, stderr


def write_series(folder, count, length=2000, prefix="series"):
    """Simulated GARCH(1,1) series in the input format, seeds 1 .. count."""
    folder.mkdir(parents=True, exist_ok=True)
    for seed in range(1, count + 1):
        series = korvane.simulate_garch(length=length, seed=seed)
        lines = [series.title, *map(korvane.format_number, series.values)]
        (folder / f"{prefix}_{seed:03}.txt").write_text("\r\n".join(lines) + "\r\n")


def expected_lines(paths, settings, cwd="."):
    """The TSV of an uninterrupted run over `paths` (as given, relative to `cwd`), computed
    here without a cluster."""
    lines = ["\t".join(universe.columns(settings))]
    for path in paths:
        values = universe.load_series(os.path.join(cwd, path))
        result = values if isinstance(values, str) else universe.estimate_group([values],
                                                                                settings)[0]
        lines += ["\t".join(row) for row in universe.file_rows(path, result, settings)]
    return lines


def partial_rows(out):
    """The rows written so far to the temporary file of a run writing `out`."""
    for part in out.parent.glob(f".{out.name}.*.part"):
        try:
            return part.read_text().splitlines()[1:]
        except FileNotFoundError:
            pass
    return []


def wait_for(condition, process, timeout=120):
    deadline = time.monotonic() + timeout
    while not condition():
        assert process.poll() is None, process.communicate()
        assert time.monotonic() < deadline
        time.sleep(0.02)


def test_rows_have_the_batch_fields_under_a_header_and_a_bad_file_fails_the_run(batch,
                                                                                tmp_path):
    folder = tmp_path / "universe"
    folder.mkdir()
    shutil.copy(EXAMPLES / "dax.txt", folder / "b_dax.txt")
    shutil.copy(EXAMPLES / "cac.txt", folder / "c_cac.txt")
    (folder / "a_bad.txt").write_bytes(b"title\r\n1.5\r\nx\r\n")
    (folder / ".hidden").write_bytes(b"not a series")
    out = tmp_path / "results.tsv"
    status, _, stderr = run(folder, "--models", "GARCH11,ARCH1", "--passes", 3, "--refine",
                            "--se", "--forecast", 2, "--workers", 2, "--out", out)
    assert status == 1, stderr
    # Not a terminal: no progress bar; one line of summary.
    assert stderr == f"3 files, 1 failed: {out}\n"

    lines = out.read_text().splitlines()
    header = lines[0].split("\t")
    assert header == ["file", "model", "lnL", "AIC", "SC", "c0", "c1", "b1",
                      "se_c0", "se_c1", "se_b1", "robust_se_c0", "robust_se_c1", "robust_se_b1",
                      "Q10", "Q10_p", "Q20", "Q20_p", "Q2_10", "Q2_10_p", "Q2_20", "Q2_20_p",
                      "JB", "JB_p", "forecast_1", "forecast_2", "var1_1", "var5_1", "var1_2",
                      "var5_2", "optimal", "message"]
    rows = [dict(zip(header, line.split("\t"))) for line in lines[1:]]
    assert all(len(line.split("\t")) == len(header) for line in lines)
    bad = rows.pop(0)
    assert (bad["file"], bad["message"]) == (str(folder / "a_bad.txt"),
                                             "Non mathematical symbol... (line 3)")
    assert {value for name, value in bad.items() if name not in ("file", "message")} == {""}

    for name in ("b_dax.txt", "c_cac.txt"):
        printed = batch("estimate", folder / name, "--models", "GARCH11,ARCH1", "--passes", 3,
                        "--refine", "--se", "--forecast", 2, folder=tmp_path).splitlines()
        optimal = printed.pop().removeprefix("optimal: ")
        for model in ("GARCH(1,1)", "ARCH(1)"):
            row = rows.pop(0)
            assert (row["file"], row["model"]) == (str(folder / name), model)
            assert row["optimal"] == ("1" if model == optimal else "0")
            line = printed.pop(0).split("  ")
            names = ["c0", "c1", "b1"] if model == "GARCH(1,1)" else ["c0", "c1"]
            assert line == [model, row["lnL"], row["AIC"], row["SC"],
                            *(row[name] for name in names)]
            if model == "ARCH(1)":
                assert row["b1"] == row["se_b1"] == ""
            while printed and printed[0].startswith("  "):
                label, *fields = printed.pop(0).split()
                shown = {"se": [f"se_{n}" for n in names],
                         "robust_se": [f"robust_se_{n}" for n in names],
                         "diagnostics": universe.DIAGNOSTIC_COLUMNS,
                         "forecast": ["forecast_1", "forecast_2"],
                         "var": ["var1_1", "var5_1", "var1_2", "var5_2"]}[label]
                assert [row[column] or "-" for column in shown] == fields, label
    assert rows == []


def test_usage_errors_stop_before_any_work(tmp_path):
    write_series(tmp_path / "data", 1)
    cases = [
        (["nothing"], "no such file or folder: nothing"),
        (["data", "--models", "GARCH12"], "unknown model 'GARCH12'"),
        (["data", "--se"], "--se and --forecast need --refine"),
        (["data", "--worker-timeout", "0"], "--worker-timeout must be a number of seconds above 0"),
    ]
    for words, message in cases:
        arguments = ["--models", "ARCH1", "--out", "r.tsv", *words]
        status, _, stderr = run(*arguments, cwd=tmp_path, timeout=60)
        assert status == 2, stderr
        assert message in stderr
        assert "Traceback" not in stderr
        assert sorted(path.name for path in tmp_path.iterdir()) == ["data"]


def test_resume_refuses_an_out_of_other_columns_and_leaves_it(tmp_path):
    write_series(tmp_path / "data", 1)
    earlier = "file\tmodel\tlnL\tAIC\tSC\tc0\tc1\toptimal\tmessage\n"
    (tmp_path / "r.tsv").write_text(earlier)
    status, _, stderr = run("data", "--models", "GARCH11", "--resume", "--out", "r.tsv",
                            cwd=tmp_path, timeout=60)
    assert status == 2, stderr
    assert "cannot resume: r.tsv holds other columns than this run's" in stderr
    assert (tmp_path / "r.tsv").read_text() == earlier
    assert sorted(path.name for path in tmp_path.iterdir()) == ["data", "r.tsv"]


def test_every_server_of_a_local_run_listens_on_loopback_only(tmp_path):
    write_series(tmp_path / "data", 8)
    out = tmp_path / "results.tsv"
    process = start(tmp_path / "data", "--models", "GARCH11", "--refine", "--workers", 2,
                    "--out", out)
    listening = set()
    try:
        while process.poll() is None:
            try:
                tree = [psutil.Process(process.pid)]
                tree += tree[0].children(recursive=True)
                for member in tree:
                    for connection in member.connections(kind="inet"):
                        if connection.status == psutil.CONN_LISTEN:
                            listening.add((member.pid, connection.laddr.ip,
                                           connection.laddr.port))
            except psutil.Error:
                pass
            time.sleep(0.05)
    finally:
        stdout, stderr = process.communicate(timeout=120)
    assert process.returncode == 0, stderr
    assert stderr == f"8 files, 0 failed: {out}\n"
    # The scheduler and two nannies in this process, the two workers in theirs.
    assert len({pid for pid, _, _ in listening}) >= 3, listening
    assert {ip for _, ip, _ in listening} == {"127.0.0.1"}, listening


def test_an_interrupted_run_keeps_its_rows_and_resumes_to_the_same_file(tmp_path):
    # Tasks of at most half a second by the estimate of their work, many of them: Ctrl+C comes
    # after the first, with seconds of work left however fast the fits are.
    write_series(tmp_path / "data", 96, length=4000)
    out = tmp_path / "results.tsv"
    words = ["data", "--models", "GARCH22,ARCH1", "--refine", "--workers", 1, "--out",
             "results.tsv"]
    process = start(*words, cwd=tmp_path)
    wait_for(lambda: len(partial_rows(out)) >= 2, process)
    process.send_signal(signal.SIGINT)
    _, stderr = process.communicate(timeout=60)
    assert process.returncode == 130, stderr
    written = out.read_text().splitlines()
    files = len(written[1:]) // 2
    assert 0 < files < 96
    assert stderr == f"interrupted: {files} of 96 files written to results.tsv\n"
    assert not partial_rows(out)

    files_given = [os.path.join("data", f"series_{seed:03}.txt") for seed in range(1, 97)]
    expected = expected_lines(files_given, universe.Settings("GARCH22,ARCH1", refine=True),
                              cwd=tmp_path)
    assert written == expected[:1 + 2 * files]
    status, _, stderr = run(*words, "--resume", cwd=tmp_path)
    assert status == 0, stderr
    assert out.read_text().splitlines() == expected


def test_a_resumed_run_over_fewer_paths_keeps_the_rows_of_the_others(tmp_path):
    write_series(tmp_path / "data", 2, length=500)
    write_series(tmp_path / "more", 1, length=500)
    out = tmp_path / "r.tsv"
    status, _, stderr = run("data", "--models", "ARCH1", "--workers", 1, "--out", "r.tsv",
                            cwd=tmp_path)
    assert status == 0, stderr
    saved = out.read_text().splitlines()
    status, _, stderr = run("more", "--models", "ARCH1", "--workers", 1, "--resume", "--out",
                            "r.tsv", cwd=tmp_path)
    assert status == 0, stderr
    expected = expected_lines([os.path.join("more", "series_001.txt")],
                              universe.Settings("ARCH1"), cwd=tmp_path)
    assert out.read_text().splitlines() == expected + saved[1:]


def test_a_killed_worker_leaves_the_rows_as_they_would_be(tmp_path):
    # Four tasks of about half a second: a worker is killed when the first is done.
    write_series(tmp_path / "data", 24, length=4000)
    out = tmp_path / "results.tsv"
    process = start("data", "--models", "GARCH11,GARCH22", "--refine", "--workers", 2,
                    "--out", "results.tsv", cwd=tmp_path)
    wait_for(lambda: partial_rows(out), process)
    workers = [child for child in psutil.Process(process.pid).children()
               if "spawn_main" in " ".join(child.cmdline())]
    assert len(workers) == 2
    workers[0].kill()
    _, stderr = process.communicate(timeout=300)
    assert process.returncode == 0, stderr
    files_given = [os.path.join("data", f"series_{seed:03}.txt") for seed in range(1, 25)]
    assert out.read_text().splitlines() == expected_lines(
        files_given, universe.Settings("GARCH11,GARCH22", refine=True), cwd=tmp_path)


@pytest.fixture
def external_cluster(tmp_path):
    """A scheduler and a worker started from a folder of their own, on 127.0.0.1."""
    home = tmp_path / "cluster"
    home.mkdir()
    started = []

    def launch(*words):
        process = subprocess.Popen([sys.executable, "-m", "distributed.cli.dask_" + words[0],
                                    *words[1:]], cwd=home, env=ENVIRONMENT,
                                   stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
        started.append(process)
        return process

    scheduler_file = home / "scheduler.json"
    launch("scheduler", "--host", "127.0.0.1", "--port", "0", "--no-dashboard",
           "--scheduler-file", scheduler_file)
    launch("worker", "--scheduler-file", scheduler_file, "--host", "127.0.0.1", "--nthreads",
           "1", "--no-dashboard", "--no-nanny")
    wait_for(lambda: scheduler_file.exists() and scheduler_file.stat().st_size, started[0])
    from distributed import Client

    with Client(scheduler_file=str(scheduler_file)) as client:
        client.wait_for_workers(1, timeout=60)
        address = client.scheduler.address
    yield address, started
    for process in reversed(started):
        if process.poll() is None:
            process.terminate()
            process.wait(timeout=30)


def test_relative_paths_on_an_external_cluster_whose_workers_see_no_files(tmp_path,
                                                                          external_cluster):
    address, _ = external_cluster
    write_series(tmp_path / "data", 3)
    write_series(tmp_path / "other" / "data", 1)
    (tmp_path / "data" / "series_009.txt").write_text("title\r\n1.5\r\n")
    status, _, stderr = run("data", "other/data/series_001.txt", "--models", "GARCH11,ARCH2",
                            "--refine", "--scheduler", address, "--out", "results.tsv",
                            cwd=tmp_path)
    assert status == 1, stderr
    assert stderr == "5 files, 1 failed: results.tsv\n"
    given = ["data/series_001.txt", "other/data/series_001.txt", "data/series_002.txt",
             "data/series_003.txt", "data/series_009.txt"]
    lines = (tmp_path / "results.tsv").read_text().splitlines()
    assert lines == expected_lines(given, universe.Settings("GARCH11,ARCH2", refine=True),
                                   cwd=tmp_path)
    assert [line.split("\t")[0] for line in lines[1:]] == [
        given[0], given[0], given[1], given[1], given[2], given[2], given[3], given[3],
        given[4]]
    assert lines[-1].split("\t")[-1] == "Unsufficient lenght of data..."


def test_a_lost_scheduler_ends_the_run_with_one_line_and_its_rows(tmp_path, external_cluster):
    address, processes = external_cluster
    # Three tasks of about 0.4 s: the scheduler is killed when the first is done.
    write_series(tmp_path / "data", 16, length=4000)
    environment = dict(ENVIRONMENT, DASK_DISTRIBUTED__COMM__TIMEOUTS__CONNECT="2s")
    process = start("data", "--models", "GARCH22", "--refine", "--scheduler", address,
                    "--out", "results.tsv", cwd=tmp_path, env=environment)
    wait_for(lambda: partial_rows(tmp_path / "results.tsv"), process)
    processes[0].kill()
    _, stderr = process.communicate(timeout=120)
    assert process.returncode == 1, stderr
    assert len(stderr.splitlines()) == 1, stderr
    assert stderr.startswith("the scheduler was lost: ")
    rows = (tmp_path / "results.tsv").read_text().splitlines()[1:]
    assert 0 < len(rows) < 16
    assert stderr.endswith(f": {len(rows)} of 16 files written to results.tsv\n")


def test_a_cluster_whose_workers_all_left_ends_the_run_after_the_worker_timeout(
        tmp_path, external_cluster):
    address, processes = external_cluster
    # Three tasks of about 0.4 s: the one worker is killed when the first is done.
    write_series(tmp_path / "data", 16, length=4000)
    process = start("data", "--models", "GARCH22", "--refine", "--scheduler", address,
                    "--worker-timeout", 1, "--out", "results.tsv", cwd=tmp_path)
    wait_for(lambda: partial_rows(tmp_path / "results.tsv"), process)
    processes[1].kill()
    _, stderr = process.communicate(timeout=120)
    assert process.returncode == 1, stderr
    rows = (tmp_path / "results.tsv").read_text().splitlines()[1:]
    assert 0 < len(rows) < 16
    assert stderr == f"no usable worker for 1 s: {len(rows)} of 16 files written to results.tsv\n"


def test_the_functions_and_their_results_go_through_client_submit():
    from distributed import Client, LocalCluster

    values = korvane.load(EXAMPLES / "dax.txt").values
    calls = [
        (korvane.load, (EXAMPLES / "dax.txt",), {}),
        (korvane.stats, (values,), {"interp": "return"}),
        (korvane.histogram, (values,), {}),
        (korvane.rs, (values,), {"breakpoints": [88]}),
        (korvane.variance_plot, (values,), {}),
        (korvane.variogram, (values,), {}),
        (korvane.correlation, (values,), {}),
        (korvane.volatility, (values,), {}),
        (korvane.simulate_garch, (), {"length": 100, "seed": 3}),
        (korvane.simulate_harch, (), {"length": 100, "seed": 3}),
        (korvane.simulate_tarch, (), {"length": 100, "seed": 3}),
        (korvane.estimate, (values,), {"models": "GARCH11", "passes": 3, "refine": True,
                                       "se": True}),
        (korvane.format_number, (2.5e-5,), {}),
    ]
    with LocalCluster(n_workers=1, threads_per_worker=1, processes=True, host="127.0.0.1",
                      dashboard_address=None) as cluster, Client(cluster) as client:
        futures = [client.submit(function, *args, pure=False, **kwargs)
                   for function, args, kwargs in calls]
        for (function, args, kwargs), future in zip(calls, futures):
            remote, local = future.result(), function(*args, **kwargs)
            assert type(remote) is type(local)
            assert repr(remote) == repr(local), function.__name__
            if isinstance(local, korvane.Estimation):
                assert [fit.fields() + fit.details for fit in remote] == [
                    fit.fields() + fit.details for fit in local]
            elif isinstance(local, (dict, str)):
                assert remote == local
            else:
                assert remote.__getstate__().__repr__() == local.__getstate__().__repr__()


@pytest.mark.parametrize("count, length, models, workers, sizes", [
    # Light series together, a few tasks a worker; heavy ones alone.
    (64, 2000, "GARCH11", 2, [16] * 4),
    (64, 2000, "GARCH11", 1, [32] * 2),
    (16, 5000, "all", 2, [1] * 16),
    # Many light series (8 s of work): tasks of half a second at most.
    (2000, 2000, "GARCH11", 2, [118, 118, 117] * 5 + [118, 117]),
    # Too little work to share: one task.
    (3, 100, "ARCH1", 2, [3]),
])
def test_tasks_carry_work_enough_to_outweigh_the_scheduler(count, length, models, workers,
                                                          sizes):
    settings = universe.Settings(models, refine=True)
    series = [[1.0] * length] * count
    groups = universe.groups_of(series, workers, settings)
    assert [len(group) for group in groups] == sizes
    assert [i for group in groups for i in group] == list(range(count))
    # A file refused by the loader is in no task.
    series[-1] = "Non mathematical symbol..."
    assert count - 1 not in {i for group in universe.groups_of(series, workers, settings)
                             for i in group}


def held_files(out):
    """The temporary files of runs writing `out`."""
    return sorted(out.parent.glob(f".{out.name}.*.part"))


@pytest.mark.parametrize("number, status, line", [
    (signal.SIGINT, 130, "interrupted"),
    (signal.SIGTERM, 143, "stopped by SIGTERM"),
    (signal.SIGHUP, 129, "stopped by SIGHUP"),
])
def test_a_resumed_run_stopped_by_a_signal_keeps_every_complete_row(tmp_path, number, status,
                                                                     line):
    write_series(tmp_path / "data", 3, length=500)
    words = ["data", "--models", "GARCH22,ARCH1", "--refine", "--workers", 1, "--out", "r.tsv"]
    assert run(*words, cwd=tmp_path)[0] == 0
    earlier = (tmp_path / "r.tsv").read_bytes()
    # Files of some seconds' work, sorted last: the rows kept are written before they start.
    write_series(tmp_path / "data", 4, length=30000, prefix="z")
    process = start(*words, "--resume", cwd=tmp_path)
    wait_for(lambda: len(partial_rows(tmp_path / "r.tsv")) == 6, process)
    process.send_signal(number)
    _, stderr = process.communicate(timeout=60)
    assert process.returncode == status, stderr
    assert stderr == f"{line}: 3 of 7 files written to r.tsv\n"
    assert (tmp_path / "r.tsv").read_bytes() == earlier
    assert held_files(tmp_path / "r.tsv") == []


@pytest.mark.parametrize("number, status, line, send", [
    # Ctrl+C or a hang-up at a terminal, a batch scheduler's time limit: to every process of
    # the group, the starting workers too; `kill`: to the run's process.
    (signal.SIGINT, 130, "interrupted", os.killpg),
    (signal.SIGHUP, 129, "stopped by SIGHUP", os.killpg),
    (signal.SIGTERM, 143, "stopped by SIGTERM", os.killpg),
    (signal.SIGTERM, 143, "stopped by SIGTERM", os.kill),
])
def test_a_signal_while_the_cluster_starts_stops_the_run(tmp_path, number, status, line, send):
    write_series(tmp_path / "data", 2, length=500)
    process = start("data", "--models", "GARCH11", "--workers", 2, "--out", "r.tsv",
                    cwd=tmp_path, session=True)
    # A worker process spawned: its cluster is starting.
    wait_for(lambda: any("spawn_main" in " ".join(child.cmdline())
                         for child in psutil.Process(process.pid).children()), process)
    send(process.pid, number)
    _, stderr = process.communicate(timeout=60)
    assert process.returncode == status, stderr
    assert stderr == f"{line}: 0 of 2 files written to r.tsv\n"
    assert (tmp_path / "r.tsv").read_text().splitlines() == [
        "\t".join(universe.columns(universe.Settings("GARCH11")))]
    assert held_files(tmp_path / "r.tsv") == []


def test_an_interrupted_run_never_replaces_an_out_of_more_rows(tmp_path):
    write_series(tmp_path / "data", 1, length=30000)
    earlier = "file\tmodel\tmessage\n" + "".join(f"f{i}\tARCH(1)\t\n" for i in range(5))
    (tmp_path / "r.tsv").write_text(earlier)
    process = start("data", "--models", "GARCH22", "--refine", "--workers", 1, "--out",
                    "r.tsv", cwd=tmp_path)
    wait_for(lambda: held_files(tmp_path / "r.tsv"), process)
    process.send_signal(signal.SIGINT)
    _, stderr = process.communicate(timeout=60)
    assert process.returncode == 130, stderr
    assert stderr == ("interrupted: 0 of 1 files done; r.tsv kept as it was, with its 5 "
                      "complete rows\n")
    assert (tmp_path / "r.tsv").read_text() == earlier
    assert held_files(tmp_path / "r.tsv") == []


def test_every_entry_of_a_folder_gets_its_row_and_names_stay_byte_exact(tmp_path):
    folder = tmp_path / "data"
    write_series(folder, 1, length=500)
    words = ["data", "--models", "GARCH11", "--workers", 1, "--out", "r.tsv"]
    assert run(*words, cwd=tmp_path)[0] == 0
    earlier = (tmp_path / "r.tsv").read_bytes().splitlines()
    # Entries the loader refuses, a series no model fits, and names that are not UTF-8.
    os.mkfifo(folder / "fifo")
    os.mkfifo(os.path.join(os.fsencode(folder), b"fifo\xe9"))
    (folder / "dangling").symlink_to("nothing")
    (folder / "loop_a").symlink_to("loop_b")
    (folder / "loop_b").symlink_to("loop_a")
    (folder / "constant.txt").write_text("constant\r\n" + "100\r\n" * 300)
    shutil.copy(folder / "series_001.txt", os.path.join(os.fsencode(folder), b"0\xe9.txt"))
    status, _, stderr = run(*words, "--resume", cwd=tmp_path)
    assert status == 1, stderr
    assert stderr == "8 files, 6 failed: r.tsv\n"
    lines = (tmp_path / "r.tsv").read_bytes().splitlines()
    rows = {line.split(b"\t")[0]: line.split(b"\t") for line in lines[1:]}
    assert [line.split(b"\t")[0] for line in lines[1:]] == [
        b"data/0\xe9.txt", b"data/constant.txt", b"data/dangling", b"data/fifo",
        b"data/fifo\xe9", b"data/loop_a", b"data/loop_b", b"data/series_001.txt"]
    assert lines[0] == earlier[0] and lines[-1] == earlier[1]
    assert rows[b"data/0\xe9.txt"][1:] == earlier[1].split(b"\t")[1:]
    assert rows[b"data/constant.txt"][-2:] == [
        b"0", b"The returns are constant: the likelihood has no maximum"]
    assert rows[b"data/dangling"][-1] == b"Cannot open data/dangling: No such file or directory"
    assert rows[b"data/fifo"][-1] == b"Cannot load data/fifo: a FIFO is not a data file"
    assert rows[b"data/fifo\xe9"][-1].startswith(b"Cannot load data/fifo")
    assert rows[b"data/fifo\xe9"][-1].endswith(b": a FIFO is not a data file")
    assert rows[b"data/loop_a"][-1] == (b"Cannot open data/loop_a: Too many levels of "
                                        b"symbolic links")
    # The name that is not UTF-8 is recognised as complete: its row is kept, not fitted again.
    marked = b"\n".join(lines).replace(rows[b"data/0\xe9.txt"][2], b"1.5") + b"\n"
    (tmp_path / "r.tsv").write_bytes(marked)
    status, _, stderr = run(*words, "--resume", cwd=tmp_path)
    assert (status, stderr) == (1, "8 files, 6 failed: r.tsv\n")
    assert (tmp_path / "r.tsv").read_bytes() == marked


def test_rows_of_a_task_the_cluster_failed_are_marked_and_fitted_again(tmp_path,
                                                                        monkeypatch):
    from distributed import Client, LocalCluster

    def lost(group, settings):
        raise ConnectionError("connection to the worker lost")

    settings = universe.Settings("ARCH1")
    series = [korvane.simulate_garch(length=200, seed=seed).values for seed in (1, 2)]
    monkeypatch.setattr(universe, "estimate_group", lost)
    # Threads of this process, over in-process channels; their HTTP on 127.0.0.1.
    with LocalCluster(n_workers=1, threads_per_worker=1, processes=False,
                      dashboard_address="127.0.0.1:0",
                      worker_dashboard_address="127.0.0.1:0") as cluster, \
            Client(cluster) as client:
        results = [result for _, result in universe.results_in_order(client, series,
                                                                     settings)]
    assert results == ["cluster failure: ConnectionError: connection to the worker lost"] * 2
    header = universe.columns(settings)
    lines = ["\t".join(header)]
    lines += ["\t".join(row) for row in universe.file_rows("a.txt", results[0], settings)]
    lines += ["\t".join(row) for row in universe.file_rows("b.txt", "Cannot open b.txt: "
                                                           "No such file", settings)]
    (tmp_path / "r.tsv").write_text("\n".join(lines) + "\n")
    assert list(universe.complete_rows(tmp_path / "r.tsv", header, ["a.txt", "b.txt"],
                                       settings)) == ["b.txt"]


def test_a_cluster_without_workers_ends_the_run_after_the_worker_timeout(tmp_path):
    home = tmp_path / "cluster"
    home.mkdir()
    scheduler_file = home / "scheduler.json"
    scheduler = subprocess.Popen([sys.executable, "-m", "distributed.cli.dask_scheduler",
                                  "--host", "127.0.0.1", "--port", "0", "--no-dashboard",
                                  "--scheduler-file", scheduler_file], cwd=home,
                                 env=ENVIRONMENT, stdout=subprocess.DEVNULL,
                                 stderr=subprocess.DEVNULL)
    try:
        wait_for(lambda: scheduler_file.exists() and scheduler_file.stat().st_size, scheduler)
        import json

        address = json.loads(scheduler_file.read_text())["address"]
        write_series(tmp_path / "data", 1, length=500)
        status, _, stderr = run("data", "--models", "GARCH11", "--scheduler", address,
                                "--worker-timeout", 1, "--out", "r.tsv", cwd=tmp_path,
                                timeout=60)
    finally:
        scheduler.terminate()
        scheduler.wait(timeout=30)
    assert status == 1, stderr
    assert stderr == ("no usable worker joined the cluster within 1 s: 0 of 1 files written "
                      "to r.tsv\n")


FAILING_DISK = """
import errno, sys
from korvane import universe

class FullDisk:
    # The temporary file's stream: the header and the rows kept go in, a new row fails.
    def __init__(self, stream):
        self.stream = stream
    def write(self, text):
        if "data/z_" in text:
            raise OSError(errno.ENOSPC, "No space left on device")
        return self.stream.write(text)
    def __getattr__(self, name):
        return getattr(self.stream, name)

opened = universe.open_temporary
universe.open_temporary = lambda descriptor: FullDisk(opened(descriptor))
if __name__ == "__main__":
    sys.exit(universe.main(sys.argv[1:]))
"""


def test_a_full_disk_ends_the_run_with_one_line_and_the_out_as_it_was(tmp_path):
    write_series(tmp_path / "data", 2, length=500)
    words = ["data", "--models", "GARCH11", "--workers", 1, "--out", "r.tsv"]
    assert run(*words, cwd=tmp_path)[0] == 0
    earlier = (tmp_path / "r.tsv").read_bytes()
    write_series(tmp_path / "data", 1, length=500, prefix="z")
    completed = subprocess.run([sys.executable, "-c", FAILING_DISK, *map(str, words),
                                "--resume"], cwd=tmp_path, env=ENVIRONMENT,
                               capture_output=True, text=True, timeout=300)
    assert completed.returncode == 1, completed.stderr
    assert completed.stderr == ("Cannot write file r.tsv: No space left on device: 2 of 3 "
                                "files done; r.tsv kept as it was, with its 2 complete rows\n")
    assert (tmp_path / "r.tsv").read_bytes() == earlier
    assert held_files(tmp_path / "r.tsv") == []


@pytest.mark.parametrize("make, message", [
    (lambda path: os.mkfifo(path), "Cannot write file r.tsv: it is a FIFO, not a regular file"),
    (lambda path: os.mknod(path, 0o600 | stat.S_IFCHR, os.makedev(1, 3)),
     "Cannot write file r.tsv: it is a character device, not a regular file"),
    (lambda path: path.mkdir(), "Cannot write file r.tsv: it is a directory, not a regular file"),
    (lambda path: (os.mkfifo(path.parent / "pipe"), path.symlink_to("pipe")),
     "Cannot write file r.tsv: its link target pipe is a FIFO, not a regular file"),
    (lambda path: (path.symlink_to("loop"), (path.parent / "loop").symlink_to("r.tsv")),
     "Cannot write file r.tsv: Too many levels of symbolic links"),
    (lambda path: None, None),
])
def test_out_is_refused_unless_a_regular_file_or_a_new_name(tmp_path, make, message):
    write_series(tmp_path / "data", 1, length=500)
    out = tmp_path / "r.tsv"
    if message is None:
        # A folder that does not exist.
        out, message = tmp_path / "missing" / "r.tsv", \
            "Cannot write file missing/r.tsv: No such file or directory"
    else:
        try:
            make(out)
        except PermissionError:
            pytest.skip("device nodes need privileges")
    before = sorted(os.listdir(tmp_path))
    status, _, stderr = run("data", "--models", "GARCH11", "--resume", "--out",
                            out.relative_to(tmp_path), cwd=tmp_path, timeout=60)
    assert status == 2, stderr
    assert stderr.splitlines()[-1] == f"python3 -m korvane.universe: error: {message}"
    assert sorted(os.listdir(tmp_path)) == before


def test_out_through_a_link_replaces_its_target_and_keeps_its_mode(tmp_path):
    write_series(tmp_path / "data", 1, length=500)
    (tmp_path / "results").mkdir()
    target = tmp_path / "results" / "r.tsv"
    target.write_text("earlier\n")
    target.chmod(0o600)
    (tmp_path / "r.tsv").symlink_to("results/r.tsv")
    status, _, stderr = run("data", "--models", "GARCH11", "--workers", 1, "--out", "r.tsv",
                            cwd=tmp_path)
    assert status == 0, stderr
    assert os.readlink(tmp_path / "r.tsv") == "results/r.tsv"
    assert stat.S_IMODE(target.stat().st_mode) == 0o600
    assert target.read_text().splitlines() == expected_lines(
        ["data/series_001.txt"], universe.Settings("GARCH11"), cwd=tmp_path)
    assert sorted(os.listdir(tmp_path / "results")) == ["r.tsv"]
