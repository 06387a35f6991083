"""Speed of the Python package, run by hand with Debian's Python from the source folder:

    PYTHONPATH=build/python /usr/bin/python3 bench/python_bench.py overhead [BUILD]
    PYTHONPATH=build/python /usr/bin/python3 bench/python_bench.py universe [--series 64]

overhead: each analysis called from Python on the 2 000 quotes of korvane.simulate_garch(
length=2000, seed=1), against the same core calls in C++ (BUILD/bench/python_engine_bench,
the Google Benchmark of those calls); the difference is the cost of the binding per call.

universe: korvane.universe's run over 64 series of 2 000 quotes (GARCH(1,1) simulated from
seeds 1 .. 64), GARCH(1,1) with 10 passes, refined, on a LocalCluster of 1 and of 2 worker
processes taking turns for 7 rounds; the clusters' start is not timed. Prints the series per
second of each and the ratio.
"""

import argparse
import json
import logging
import os
import pathlib
import statistics
import subprocess
import sys
import tempfile
import time
import timeit

import korvane

QUOTES = korvane.simulate_garch(length=2000, seed=1).values

# The Python call of each benchmark of python_engine_bench.
CALLS = {
    "BM_Stats": lambda: korvane.stats(QUOTES),
    "BM_Histogram": lambda: korvane.histogram(QUOTES),
    "BM_Rs": lambda: korvane.rs(QUOTES),
    "BM_VariancePlot": lambda: korvane.variance_plot(QUOTES),
    "BM_Variogram": lambda: korvane.variogram(QUOTES),
    "BM_Correlation": lambda: korvane.correlation(QUOTES),
    "BM_Volatility": lambda: korvane.volatility(QUOTES),
    "BM_SimulateGarch": lambda: korvane.simulate_garch(length=2000, seed=1),
    "BM_EstimateGarch11": lambda: korvane.estimate(QUOTES, models=["GARCH11"], threads=1),
}


def python_seconds(call, budget=1.0):
    """The median time of one call over repeated timings lasting about `budget` seconds, as
    the engine's figure is the median of its repetitions."""
    number, elapsed = timeit.Timer(call).autorange()
    repeat = max(5, int(budget / max(elapsed, 1e-9)))
    return statistics.median(timeit.Timer(call).repeat(repeat=repeat, number=number)) / number


def overhead(build):
    program = pathlib.Path(build) / "bench" / "python_engine_bench"
    report = json.loads(subprocess.run(
        [str(program), "--benchmark_format=json", "--benchmark_repetitions=5",
         "--benchmark_report_aggregates_only=true"],
        capture_output=True, text=True, check=True).stdout)
    engine = {entry["run_name"]: entry["real_time"] * 1e-6  # microseconds to seconds
              for entry in report["benchmarks"] if entry.get("aggregate_name") == "median"}
    print(f"{'call':22} {'engine':>12} {'Python':>12} {'overhead':>12}")
    for name, call in CALLS.items():
        best = python_seconds(call)
        print(f"{name[3:]:22} {engine[name] * 1e6:10.1f} us {best * 1e6:10.1f} us "
              f"{(best - engine[name]) * 1e6:10.1f} us")


def write_series(folder, count):
    for seed in range(1, count + 1):
        series = korvane.simulate_garch(length=2000, seed=seed)
        lines = [series.title, *map(korvane.format_number, series.values)]
        (folder / f"series_{seed:03}.txt").write_text("\r\n".join(lines) + "\r\n")
    return sorted(str(path) for path in folder.iterdir())


def universe(count, rounds):
    from distributed import Client, LocalCluster

    from korvane.universe import run

    quiet = open(os.devnull, "w")
    with tempfile.TemporaryDirectory() as scratch:
        files = write_series(pathlib.Path(scratch), count)
        clusters = {workers: LocalCluster(n_workers=workers, threads_per_worker=1,
                                          processes=True, dashboard_address=":0",
                                          silence_logs=logging.ERROR)
                    for workers in (1, 2)}
        clients = {workers: Client(cluster) for workers, cluster in clusters.items()}
        try:
            for client in clients.values():
                # Every worker imports korvane before the clock starts.
                client.run(lambda: __import__("korvane") and None)
            # The two set-ups take turns, so that a load on the machine from elsewhere falls
            # on both alike; the best round of each is the least disturbed.
            times = {1: [], 2: []}
            cpu = {1: 0.0, 2: 0.0}
            # The scheduler and the client run in this process.
            own = {1: 0.0, 2: 0.0}
            rows_of = {}
            for _ in range(rounds):
                for workers, client in clients.items():
                    before = sum(client.run(time.process_time).values())
                    own_before = time.process_time()
                    started = time.perf_counter()
                    rows_of[workers] = run(files, "GARCH11", 10, True, client,
                                           progress_stream=quiet)
                    times[workers].append(time.perf_counter() - started)
                    own[workers] += time.process_time() - own_before
                    cpu[workers] += sum(client.run(time.process_time).values()) - before
        finally:
            for client in clients.values():
                client.close()
            for cluster in clusters.values():
                cluster.close()
        assert rows_of[1] == rows_of[2]
        for workers, elapsed in times.items():
            print(f"{workers} worker process(es): best {min(elapsed):6.2f} s "
                  f"({count / min(elapsed):6.1f} series/s), median "
                  f"{statistics.median(elapsed):6.2f} s; worker CPU "
                  f"{cpu[workers] / rounds / count * 1e3:5.2f} ms per series, scheduler and "
                  f"client {own[workers] / rounds / count * 1e3:5.2f} ms per series")
        print(f"load average {os.getloadavg()[0]:.1f} on {os.cpu_count()} processors")
        print(f"2 workers against 1: {min(times[1]) / min(times[2]):.2f} x the throughput "
              f"(best rounds), {statistics.median(times[1]) / statistics.median(times[2]):.2f} x "
              f"(medians)")


def main():
    parser = argparse.ArgumentParser()
    commands = parser.add_subparsers(dest="command", required=True)
    commands.add_parser("overhead").add_argument("build", nargs="?", default="build")
    universe_options = commands.add_parser("universe")
    universe_options.add_argument("--series", type=int, default=64)
    universe_options.add_argument("--rounds", type=int, default=7)
    args = parser.parse_args()
    if args.command == "overhead":
        overhead(args.build)
    else:
        universe(args.series, args.rounds)


if __name__ == "__main__":
    sys.exit(main())
