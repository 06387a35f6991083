"""Writes the long input files the load figures of the README are measured on: a data file
of N quotes (a random walk, 6 decimals, about 11 bytes a line, 110 MB at N = 10^7) and a
7-column CSV of the same quotes as a provider writes it (Date,Open,High,Low,Close,Adj Close,
Volume, with a time of day on every row so that N rows get distinct dates).

    python3 bench/long_series_files.py N FOLDER

then, on 2 cores:
    /usr/bin/time -v taskset -c 0,1 build/src/batch/korvane-batch load FOLDER/long.txt
    /usr/bin/time -v taskset -c 0,1 build/src/batch/korvane-batch load FOLDER/long.csv
and for Python (N = 10^8): bench/long_series_python.py FOLDER/long.txt
"""
import pathlib
import sys

import numpy


def walk(n):
    rng = numpy.random.default_rng(1)
    return 1000 * numpy.exp(numpy.cumsum(rng.normal(0, 0.0005, n)))


def write(n, folder):
    folder = pathlib.Path(folder)
    folder.mkdir(parents=True, exist_ok=True)
    quotes = walk(n)
    chunk = 1_000_000
    with open(folder / "long.txt", "w") as text:
        text.write("Random walk\n")
        for start in range(0, n, chunk):
            numpy.savetxt(text, quotes[start:start + chunk], fmt="%.6f")
    # One row a second from 2000-01-01 00:00:00.
    start = numpy.datetime64("2000-01-01T00:00:00")
    with open(folder / "long.csv", "w") as csv:
        csv.write("Date,Open,High,Low,Close,Adj Close,Volume\n")
        for first in range(0, n, chunk):
            q = quotes[first:first + chunk]
            stamps = (start + numpy.arange(first, first + len(q))).astype(str)
            stamps = numpy.char.replace(stamps, "T", " ")
            rows = numpy.char.add(stamps, ",")
            for column in (q * 0.999, q * 1.001, q * 0.998, q, q):
                rows = numpy.char.add(numpy.char.add(rows, numpy.char.mod("%.4f", column)), ",")
            rows = numpy.char.add(rows, "1000")
            csv.write("\n".join(rows.tolist()) + "\n")


if __name__ == "__main__":
    write(int(sys.argv[1]), sys.argv[2])
