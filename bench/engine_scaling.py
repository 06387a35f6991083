#!/usr/bin/env python3
"""Growth exponent of every analysis engine, from build/bench/engine_scaling_bench.

Runs the benchmark program on two cores (taskset -c 0,1), repeated, and prints a Markdown table:
the median wall-clock time of each engine at 10^4, 10^5, 10^6 and 10^7 quotes, the median CPU
time of the whole process at 10^7, and the growth exponent, the least-squares slope of log time
against log n over the four lengths (1 for linear cost, about 1.1 for n log n over this range,
2 for quadratic). The medians damp the noise of a shared machine; the exponents of the fastest
engines at 10^4 carry the fixed costs of a call as well.

    python3 bench/engine_scaling.py [--program build/bench/engine_scaling_bench]
                                    [--repetitions 3] [--filter REGEX] [--cores 0,1]
"""
import argparse
import json
import math
import statistics
import subprocess
import sys
from collections import defaultdict

NAMES = {
    "BM_Statistics": "Main statistics (returns)",
    "BM_Histogram": "Frequency distribution (175 sections)",
    "BM_RsAnalysis": "R/S: analysed length, every divisor, Calculate",
    "BM_VariancePlot": "Variance plot (squared returns)",
    "BM_Variogram": "Variogram (absolute returns, lags to Q/10)",
    "BM_Volatility": "Fine and coarse volatility (blocks of 5)",
    "BM_Correlation/0": "Autocorrelation to lag n/2",
    "BM_Correlation/1": "Auto- and lagged correlation of two series, lags to n/2",
    "BM_GarchFit/0": "GARCH(1,1) grid, 10 passes",
    "BM_GarchFit/1": "GARCH(1,1) grid, refinement and standard errors",
}


def engine_of(run_name):
    """BM_Correlation/1000000/1/process_time/real_time -> (BM_Correlation/1, 1000000)."""
    parts = run_name.split("/")
    n = int(parts[1])
    extra = [p for p in parts[2:] if p.isdigit()]
    key = parts[0] + ("/" + extra[0] if extra else "")
    return key, n


def slope(points):
    xs = [math.log10(n) for n, _ in points]
    ys = [math.log10(t) for _, t in points]
    mx, my = statistics.fmean(xs), statistics.fmean(ys)
    sxx = sum((x - mx) ** 2 for x in xs)
    return sum((x - mx) * (y - my) for x, y in zip(xs, ys)) / sxx if sxx > 0 else float("nan")


def main():
    parser = argparse.ArgumentParser()
    parser.add_argument("--program", default="build/bench/engine_scaling_bench")
    parser.add_argument("--repetitions", type=int, default=3)
    parser.add_argument("--filter", default=".")
    parser.add_argument("--cores", default="0,1")
    args = parser.parse_args()
    command = ["taskset", "-c", args.cores, args.program, "--benchmark_format=json",
               f"--benchmark_filter={args.filter}",
               f"--benchmark_repetitions={args.repetitions}"]
    output = subprocess.run(command, check=True, capture_output=True, text=True).stdout
    report = json.loads(output)
    wall = defaultdict(lambda: defaultdict(list))
    cpu = defaultdict(lambda: defaultdict(list))
    for run in report["benchmarks"]:
        if run.get("run_type") != "iteration" or run.get("error_occurred"):
            continue
        key, n = engine_of(run["run_name"])
        scale = {"ns": 1e-9, "us": 1e-6, "ms": 1e-3, "s": 1.0}[run["time_unit"]]
        wall[key][n].append(run["real_time"] * scale)
        cpu[key][n].append(run["cpu_time"] * scale)
    context = report["context"]
    print(f"Load average at the start: {context.get('load_avg')}; cores {args.cores}; "
          f"medians of {args.repetitions}")
    lengths = sorted({n for runs in wall.values() for n in runs})
    header = " | ".join(f"{n:.0e}".replace("e+0", "e") for n in lengths)
    largest = f"{lengths[-1]:.0e}".replace("e+0", "e")
    print(f"| Engine | {header} | CPU at {largest} | Exponent |")
    print("|---" * (len(lengths) + 3) + "|")
    for key in NAMES:
        if key not in wall:
            continue
        medians = {n: statistics.median(t) for n, t in wall[key].items()}
        cells = " | ".join(format_time(medians.get(n)) for n in lengths)
        last = max(medians)
        cpu_last = statistics.median(cpu[key][last])
        exponent = slope(sorted(medians.items()))
        print(f"| {NAMES[key]} | {cells} | {format_time(cpu_last)} | {exponent:.2f} |")
    return 0


def format_time(seconds):
    if seconds is None:
        return ""
    if seconds >= 1:
        return f"{seconds:.2f} s"
    if seconds >= 1e-3:
        return f"{seconds * 1e3:.3g} ms"
    return f"{seconds * 1e6:.3g} µs"


if __name__ == "__main__":
    sys.exit(main())
