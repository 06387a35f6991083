"""Size, coverage and power of the long-memory table (korvane.long_memory), by simulation.

Size: the share of series on which each test rejects its null of no long memory at 5 %, on
i.i.d. normal returns and on GARCH(1,1) returns (c0 2e-6, c1 0.08, b1 0.90, normal innovations,
1000 values of burn-in), N = 1 000, 10 000 and 49 999 quotes, under interp="return"; the GARCH
squared and absolute returns are shown beside them (their persistence is short memory that
the tests are not built to tell apart from long memory in finite samples). Coverage: the share
of fractional Gaussian noise series (Davies-Harte, bench/fractional_noise.py) of H = 0.3, 0.5,
0.7, 0.9 and N = 10 000 whose 95 % interval for H holds H. Power: the share of fGn series of
H = 0.6, N = 10 000 on which local Whittle rejects d = 0.

Every series has its own seed (numpy's PCG64 from the cell and the index), so the tables
reproduce. Runs on every core: python3 bench/long_memory_study.py [--series N] [--jobs J]
with PYTHONPATH=<build>/python. Prints Markdown tables, with the binomial standard error of a
rate at the cell's count.
"""
import argparse
import math
import multiprocessing
import os
import sys

import numpy as np

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
from fractional_noise import fgn_pair, quotes_of_returns  # noqa: E402

import korvane  # noqa: E402

METHODS = ["lo", "gph", "local_whittle", "dfa1", "dfa2"]
NAMES = {"lo": "Lo", "gph": "GPH", "local_whittle": "local Whittle", "dfa1": "DFA-1",
         "dfa2": "DFA-2"}


def garch_returns(n, rng, c0=2e-6, c1=0.08, b1=0.90, burn=1000):
    z = rng.standard_normal(n + burn)
    r = np.empty(n + burn)
    h = c0 / (1 - c1 - b1)
    previous = 0.0
    for t in range(n + burn):
        h = c0 + c1 * previous * previous + b1 * h
        previous = math.sqrt(h) * z[t]
        r[t] = previous
    return r[burn:]


def size_job(args):
    process, quotes_count, index = args
    rng = np.random.default_rng([1, quotes_count, index, 0 if process == "normal" else 1])
    n = quotes_count - 1
    if process == "normal":
        quotes = quotes_of_returns(rng.standard_normal(n))
        interps = ["return"]
    else:
        quotes = quotes_of_returns(garch_returns(n, rng), scale=1.0)
        interps = ["return", "squared", "absolute"]
    out = {}
    for interp in interps:
        table = korvane.long_memory(quotes, interp=interp, seed=index)
        out[interp] = [getattr(table, m).pvalue < 0.05 for m in METHODS]
    return process, quotes_count, out


def coverage_job(args):
    hurst, index = args
    rng = np.random.default_rng([2, int(hurst * 100), index])
    noise, _ = fgn_pair(10000, hurst, rng)
    table = korvane.long_memory(quotes_of_returns(noise, scale=0.001), seed=index)
    covered = [table.local_whittle.ci[0] <= hurst <= table.local_whittle.ci[1],
               table.dfa1.ci[0] <= hurst <= table.dfa1.ci[1],
               table.dfa2.ci[0] <= hurst <= table.dfa2.ci[1]]
    estimates = [table.local_whittle.h, table.dfa1.h, table.dfa2.h]
    return hurst, covered, estimates, table.local_whittle.pvalue < 0.05


def rate(hits, count):
    p = hits / count
    return f"{100 * p:.1f}"


def main():
    parser = argparse.ArgumentParser()
    parser.add_argument("--series", type=int, default=1000)
    parser.add_argument("--long-series", type=int, default=1000)
    parser.add_argument("--jobs", type=int, default=os.cpu_count())
    args = parser.parse_args()
    jobs = []
    for process in ("normal", "garch"):
        for count in (1000, 10000, 49999):
            series = args.long_series if count == 49999 else args.series
            jobs += [(process, count, i) for i in range(series)]
    with multiprocessing.Pool(args.jobs) as pool:
        sizes = {}
        for process, count, out in pool.imap_unordered(size_job, jobs, chunksize=4):
            for interp, hits in out.items():
                cell = sizes.setdefault((process, interp, count), [0, [0] * len(METHODS)])
                cell[0] += 1
                for k, hit in enumerate(hits):
                    cell[1][k] += hit
        coverage_jobs = [(h, i) for h in (0.3, 0.5, 0.7, 0.9, 0.6) for i in range(args.series)]
        coverage = {}
        for hurst, covered, estimates, rejected in pool.imap_unordered(
                coverage_job, coverage_jobs, chunksize=4):
            cell = coverage.setdefault(hurst, [0, [0, 0, 0], [[], [], []], 0])
            cell[0] += 1
            for k in range(3):
                cell[1][k] += covered[k]
                cell[2][k].append(estimates[k])
            cell[3] += rejected

    print("Size: rejections at 5 % (%), interp return unless named\n")
    print("| series | N | count | " + " | ".join(NAMES[m] for m in METHODS) + " |")
    print("|---|---|---|" + "---|" * len(METHODS))
    for (process, interp, count), (total, hits) in sorted(
            sizes.items(), key=lambda item: (item[0][0] != "normal", item[0][1] != "return",
                                             item[0][1], item[0][2])):
        label = "i.i.d. normal" if process == "normal" else "GARCH(1,1)"
        if interp != "return":
            label += f" {interp}"
        print(f"| {label} | {count} | {total} | "
              + " | ".join(rate(h, total) for h in hits) + " |")
    total = max(cell[0] for cell in sizes.values())
    print(f"\nBinomial standard error of a 5 % rate: "
          f"{100 * math.sqrt(0.05 * 0.95 / args.series):.2f} points at {args.series} series, "
          f"{100 * math.sqrt(0.05 * 0.95 / args.long_series):.2f} at {args.long_series}.\n")
    print("Coverage of the 95 % intervals for H (%), fGn, N = 10 000 (mean estimate)\n")
    print("| H | count | local Whittle | DFA-1 | DFA-2 |")
    print("|---|---|---|---|---|")
    for hurst in (0.3, 0.5, 0.7, 0.9):
        total, covered, estimates, _ = coverage[hurst]
        print(f"| {hurst} | {total} | " + " | ".join(
            f"{rate(covered[k], total)} ({np.mean(estimates[k]):.4f})" for k in range(3)) + " |")
    total, _, _, rejected = coverage[0.6]
    print(f"\nPower: local Whittle rejects d = 0 on {rate(rejected, total)} % of {total} fGn "
          f"series of H = 0.6, N = 10 000.")


if __name__ == "__main__":
    main()
