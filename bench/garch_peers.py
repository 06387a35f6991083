"""GARCH(1,1) fits of Korvane beside Python `arch` and Debian's gretl, run by hand with Debian's
Python from the source folder (pin it to one core for steady figures):

    PYTHONPATH=build/python taskset -c 3 /usr/bin/python3 bench/garch_peers.py [--build BUILD]
        [--repeat R]

The series: 49 998 returns of GARCH(1,1) with c0 = 1e-5, c1 = 0.1, b1 = 0.85 and normal
innovations from numpy's generator seeded with 1 (korvane.simulate_garch stops at 30 000
quotes), the quotes q_0 = 100, q_i = q_{i-1} (1 + r_i) that give them back as simple returns,
and their first 2 000 and 10 000 returns.

t: GARCH(1,1), Student t innovations, a constant mean, the variance started at the sample
variance, with standard errors, one thread, the fit call alone, at 2 000, 10 000 and 49 998
returns: korvane.estimate(..., dist="t", mean="constant", variance_start="sample", se=True,
threads=1) beside arch's arch_model(r, mean="Constant", vol="GARCH", p=1, q=1, dist="t",
rescale=False).fit(disp="off") (which computes its standard errors), timed after a first call
that compiles arch's numba code. Without arch (not a Debian 12 package) Korvane's figures are
reported alone.

normal: GARCH(1,1), normal, zero mean, 49 998 returns: Korvane's grid search alone (the
default) and refined, in process (korvane.estimate, threads=1) and whole process
(BUILD/src/batch/korvane-batch estimate FILE --models GARCH11 [--refine] --threads 1), beside
gretl's `garch 1 1 ; r --nc`, in process by gretl's $stopwatch around the command and whole
process (gretlcli -b). gretl is skipped when gretlcli is not on the PATH.

Each time is the median of R runs (default 15); the ln L of each fit is printed beside it so
that the programs are seen to reach the same maximum.
"""

import argparse
import pathlib
import shutil
import statistics
import subprocess
import sys
import tempfile
import time

import numpy as np

import korvane


def median_seconds(call, repeat):
    times = []
    result = None
    for _ in range(repeat):
        start = time.perf_counter()
        result = call()
        times.append(time.perf_counter() - start)
    return statistics.median(times), result


def korvane_lnl(estimation):
    fit = estimation[0]
    return float(getattr(fit, "lnl", getattr(fit, "LnL", float("nan"))))


def row(name, seconds, lnl, note=""):
    print(f"{name:<44} {seconds * 1e3:10.2f} ms   lnL {lnl:18.6f} {note}")


def student_t(quotes, returns, repeat):
    try:
        from arch import arch_model
    except ImportError:
        arch_model = None
        print("arch is not importable: Korvane's figures alone")
    for n in (2000, 10000, len(returns)):
        seconds, fit = median_seconds(
            lambda: korvane.estimate(quotes[: n + 1], models="GARCH11", refine=True, se=True,
                                     dist="t", mean="constant", variance_start="sample",
                                     threads=1),
            repeat)
        row(f"korvane t constant sample se n={n}", seconds, korvane_lnl(fit))
        if arch_model is None:
            continue
        model = arch_model(returns[:n], mean="Constant", vol="GARCH", p=1, q=1, dist="t",
                           rescale=False)
        model.fit(disp="off")  # compiles the numba code
        seconds, result = median_seconds(lambda: model.fit(disp="off"), repeat)
        row(f"arch    t constant sample se n={n}", seconds, float(result.loglikelihood))


GRETL_SCRIPT = """set messages off
set echo off
open "{data}" --quiet
set stopwatch
garch 1 1 ; r --nc --quiet
scalar seconds = $stopwatch
printf "seconds %.9f lnl %.9f\\n", seconds, $lnl
"""


def gretl(returns, repeat, folder):
    gretlcli = shutil.which("gretlcli")
    if gretlcli is None:
        print("gretlcli is not on the PATH: gretl skipped")
        return
    data = folder / "returns.csv"
    with open(data, "w") as out:
        out.write("r\n")
        for r in returns:
            out.write(f"{r!r}\n")
    script = folder / "garch.inp"
    script.write_text(GRETL_SCRIPT.format(data=data))
    inside, whole, lnl = [], [], float("nan")
    for _ in range(repeat):
        start = time.perf_counter()
        output = subprocess.run([gretlcli, "-b", str(script)], capture_output=True, text=True,
                                check=True).stdout
        whole.append(time.perf_counter() - start)
        for line in output.splitlines():
            if line.startswith("seconds "):
                words = line.split()
                inside.append(float(words[1]))
                lnl = float(words[3])
    if inside:
        row("gretl   garch 1 1 ; r --nc (in process)", statistics.median(inside), lnl)
    row("gretl   garch 1 1 ; r --nc (whole process)", statistics.median(whole), lnl)


def normal(quotes, returns, repeat, build, folder):
    for refine in (False, True):
        seconds, fit = median_seconds(
            lambda: korvane.estimate(quotes, models="GARCH11", refine=refine, threads=1), repeat)
        row(f"korvane normal zero {'refined' if refine else 'grid'} (in process)", seconds,
            korvane_lnl(fit))
    batch = build / "src" / "batch" / "korvane-batch"
    if batch.exists():
        series = folder / "quotes.txt"
        with open(series, "w") as out:
            out.write("simulated GARCH(1,1)\n")
            for q in quotes:
                out.write(f"{q!r}\n")
        for refine in (False, True):
            command = [str(batch), "estimate", str(series), "--models", "GARCH11",
                       "--threads", "1"] + (["--refine"] if refine else [])
            seconds, _ = median_seconds(
                lambda: subprocess.run(command, capture_output=True, check=True), repeat)
            row(f"korvane normal zero {'refined' if refine else 'grid'} (whole process)",
                seconds, float("nan"))
    gretl(returns, repeat, folder)


def simulated_quotes(count, c0=1e-5, c1=0.1, b1=0.85):
    noise = np.random.default_rng(1).standard_normal(count - 1)
    quotes = np.empty(count)
    quotes[0] = 100.0
    variance, previous = c0 / (1 - c1 - b1), 0.0
    for i, z in enumerate(noise, start=1):
        variance = c0 + c1 * previous * previous + b1 * variance
        previous = np.sqrt(variance) * z
        quotes[i] = quotes[i - 1] * (1 + previous)
    return quotes


def main():
    parser = argparse.ArgumentParser()
    parser.add_argument("--build", default="build")
    parser.add_argument("--repeat", type=int, default=15)
    args = parser.parse_args()
    quotes = simulated_quotes(49999)
    returns = quotes[1:] / quotes[:-1] - 1
    with tempfile.TemporaryDirectory() as name:
        folder = pathlib.Path(name)
        student_t(quotes, returns, args.repeat)
        normal(quotes, returns, args.repeat, pathlib.Path(args.build), folder)
    return 0


if __name__ == "__main__":
    sys.exit(main())
