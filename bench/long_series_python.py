"""korvane.load and korvane.estimate(models=["GARCH11"]) on one long data file, with the
seconds of each step and the process's peak memory against the values' size.

    python3 bench/long_series_python.py FILE [--no-estimate]

The file comes from bench/long_series_files.py; run it on 2 cores with taskset -c 0,1.
"""
import resource
import sys
import time

import korvane


def peak_mib():
    return resource.getrusage(resource.RUSAGE_SELF).ru_maxrss / 1024


def main(path, estimate=True):
    start = time.perf_counter()
    loaded = korvane.load(path)
    loaded_at = time.perf_counter()
    values_mib = loaded.values.nbytes / 2**20
    print(f"load: {len(loaded.values)} values ({values_mib:.1f} MiB) in "
          f"{loaded_at - start:.2f} s, peak {peak_mib():.1f} MiB "
          f"({peak_mib() / values_mib:.2f} x the values)", flush=True)
    if not estimate:
        return
    fit = korvane.estimate(loaded.values, models=["GARCH11"], threads=2)
    done = time.perf_counter()
    print(f"estimate GARCH11: {done - loaded_at:.1f} s, peak {peak_mib():.1f} MiB "
          f"({peak_mib() / values_mib:.2f} x the values)")
    print(fit)


if __name__ == "__main__":
    main(sys.argv[1], "--no-estimate" not in sys.argv[2:])
