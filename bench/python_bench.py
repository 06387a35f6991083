"""Speed of the Python package, run by hand with Debian's Python from the source folder:

    PYTHONPATH=build/python /usr/bin/python3 bench/python_bench.py overhead [BUILD]
    PYTHONPATH=build/python /usr/bin/python3 bench/python_bench.py universe [light] [heavy]

overhead: each analysis called from Python on the 2 000 quotes of korvane.simulate_garch(
length=2000, seed=1), against the same core calls in C++ (BUILD/bench/python_engine_bench,
the Google Benchmark of those calls); the difference is the cost of the binding per call.

universe: korvane.universe's run over a light set, 64 series of 2 000 quotes (GARCH(1,1)
simulated from seeds 1 .. 64) fitted with GARCH(1,1), and a heavy one, 16 series of 5 000
quotes fitted with all 8 models, 10 passes, refined, on the universe's LocalCluster of 1 and
of 2 worker processes taking turns for 5 rounds in one run. Prints the series per second of
each and the ratio, and the start-up of each cluster (until every worker has imported
korvane).
"""

import argparse
import json
import math
import os
import pathlib
import statistics
import subprocess
import sys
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


def simulated_series(count, length):
    """GARCH(1,1) series simulated from seeds 1 .. count, as the universe's files hold them."""
    return [korvane.simulate_garch(length=length, seed=seed).values
            for seed in range(1, count + 1)]


# The two sets the universe is measured on: many light series of one model, and few heavy ones
# of every model.
WORKLOADS = {
    "light": (64, 2000, "GARCH11"),
    "heavy": (16, 5000, "all"),
}


# Starts the universe's local cluster in a fresh interpreter as `python3 -m korvane.universe`
# does, and prints the seconds from the interpreter's start until every worker has imported
# korvane.
START_UP = """
import time, sys
from korvane import universe
def main():
    cluster, client = universe.start_local_cluster(int(sys.argv[1]), dashboard=False)
    client.run(lambda: __import__("korvane") and None)
    print(time.time() - float(sys.argv[2]))
    client.close()
    cluster.close()
if __name__ == "__main__":
    main()
"""


def local_run_start_up(workers, rounds=3):
    """The best start-up of a local run of `workers` worker processes over `rounds`."""
    best = math.inf
    for _ in range(rounds):
        completed = subprocess.run([sys.executable, "-c", START_UP, str(workers),
                                    repr(time.time())], capture_output=True, text=True,
                                   check=True)
        best = min(best, float(completed.stdout))
    return best


def universe(rounds, workloads):
    from korvane import universe as run_universe

    def started(workers):
        begin = time.perf_counter()
        cluster, client = run_universe.start_local_cluster(workers, dashboard=False)
        # Every worker imports korvane before it is counted as started.
        client.run(lambda: __import__("korvane") and None)
        return cluster, client, time.perf_counter() - begin

    clusters, clients, start_up = {}, {}, {}
    try:
        for workers in (1, 2):
            clusters[workers], clients[workers], start_up[workers] = started(workers)
        for name in workloads:
            count, length, models = WORKLOADS[name]
            series = simulated_series(count, length)
            settings = run_universe.Settings(models, passes=10, refine=True)
            # The two set-ups take turns, so that a load on the machine from elsewhere falls
            # on both alike; the best round of each is the least disturbed.
            times = {1: [], 2: []}
            results = {}
            for _ in range(rounds):
                for workers, client in clients.items():
                    begin = time.perf_counter()
                    results[workers] = [
                        [fit.fields() for fit in result] for _, result in
                        run_universe.results_in_order(client, series, settings,
                                                      workers=workers)]
                    times[workers].append(time.perf_counter() - begin)
            assert results[1] == results[2]
            print(f"{name}: {count} series of {length} quotes, {models} refined")
            for workers, elapsed in times.items():
                print(f"  {workers} worker process(es): best {min(elapsed):6.2f} s "
                      f"({count / min(elapsed):6.1f} series/s), median "
                      f"{statistics.median(elapsed):6.2f} s")
            print(f"  2 workers against 1: {min(times[1]) / min(times[2]):.2f} x the "
                  f"throughput (best rounds), "
                  f"{statistics.median(times[1]) / statistics.median(times[2]):.2f} x (medians)")
    finally:
        for client in clients.values():
            client.close()
        for cluster in clusters.values():
            cluster.close()
    for workers, seconds in start_up.items():
        print(f"start-up of a local cluster of {workers} worker process(es) in this process: "
              f"{seconds:.2f} s")
    for workers in (1, 2):
        print(f"start-up of a local run of {workers} worker process(es), in a new process: "
              f"{local_run_start_up(workers):.2f} s")
    print(f"load average {os.getloadavg()[0]:.1f} on {os.cpu_count()} processors")


def main():
    parser = argparse.ArgumentParser()
    commands = parser.add_subparsers(dest="command", required=True)
    commands.add_parser("overhead").add_argument("build", nargs="?", default="build")
    universe_options = commands.add_parser("universe")
    universe_options.add_argument("--rounds", type=int, default=5)
    universe_options.add_argument("workloads", nargs="*", metavar="light|heavy")
    args = parser.parse_args()
    if args.command == "overhead":
        overhead(args.build)
    else:
        unknown = set(args.workloads) - set(WORKLOADS)
        if unknown:
            parser.error(f"no workload {', '.join(sorted(unknown))}: light or heavy")
        universe(args.rounds, args.workloads or list(WORKLOADS))


if __name__ == "__main__":
    sys.exit(main())
