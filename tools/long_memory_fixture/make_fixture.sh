#!/bin/sh
# Makes the agreement fixtures of the long-memory estimators in tests/data/long_memory, once:
# the series and fracdiff::fdGPH's estimates by make_series.R (Debian r-cran-fracdiff), then
# gretl's local Whittle estimate (fractint, Debian gretl) of each series at gretl's own bandwidth
# and at m = 50, as "name m d se" lines in whittle.txt. Neither package is a build or test
# dependency: the tests read only the files written here.
set -eu
out=${1:-tests/data/long_memory}
Rscript "$(dirname "$0")/make_series.R" "$out"
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
: > "$out/whittle.txt"
for name in arfima white; do
  n=$(wc -l < "$out/$name.txt")
  { echo "$n 1"; cat "$out/$name.txt"; } > "$work/$name.mat"
  for order in "" 50; do
    cat > "$work/run.inp" <<GRETL
set verbose off
nulldata $n
matrix a = mread("$work/$name.mat")
series x = a
fractint x $order
matrix r = \$result
printf "result %.17g %.17g\n", r[1], r[2]
GRETL
    gretlcli -b "$work/run.inp" > "$work/run.log"
    m=$(sed -n 's/.*Local Whittle Estimator (m = \([0-9]*\)).*/\1/p' "$work/run.log")
    sed -n "s/^result /$name $m /p" "$work/run.log" >> "$out/whittle.txt"
  done
done
