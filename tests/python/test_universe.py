"""korvane.universe as a research desk runs it: on a LocalCluster that listens on 127.0.0.1
only, or on an external cluster whose workers see no files; rows written as they are done,
an interrupted run resumed, a killed worker without effect on the rows, and exit statuses
that tell a failed file."""
import os
import shutil
import signal
import subprocess
import sys
import time

import psutil
import pytest

import korvane
from conftest import EXAMPLES
from korvane import universe

ENVIRONMENT = dict(os.environ, PYTHONPATH=os.pathsep.join(sys.path))


def start(*words, cwd=None, env=ENVIRONMENT):
    return subprocess.Popen([sys.executable, "-m", "korvane.universe", *map(str, words)],
                            cwd=cwd, env=env, stdout=subprocess.PIPE, stderr=subprocess.PIPE,
                            text=True)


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


def test_usage_errors_and_an_out_that_cannot_be_written_stop_before_any_work(tmp_path):
    write_series(tmp_path / "data", 1)
    cases = [
        (["nothing"], "no such file or folder: nothing"),
        (["data", "--models", "GARCH12"], "unknown model 'GARCH12'"),
        (["data", "--se"], "--se and --forecast need --refine"),
        (["data", "--out", "missing/results.tsv"],
         "cannot write --out missing/results.tsv: No such file or directory"),
        (["data", "--out", "data"], "cannot write --out data: it is a folder"),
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
    # Four tasks of about half a second: Ctrl+C comes after the first.
    write_series(tmp_path / "data", 24, length=4000)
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
    assert 0 < files < 24
    assert stderr == f"interrupted: {files} of 24 files written to results.tsv\n"
    assert not partial_rows(out)

    files_given = [os.path.join("data", f"series_{seed:03}.txt") for seed in range(1, 25)]
    expected = expected_lines(files_given, universe.Settings("GARCH22,ARCH1", refine=True),
                              cwd=tmp_path)
    assert written == expected[:1 + 2 * files]
    status, _, stderr = run(*words, "--resume", cwd=tmp_path)
    assert status == 0, stderr
    assert out.read_text().splitlines() == expected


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
