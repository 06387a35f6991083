#!/usr/bin/env bash
# Sets up a fresh Debian 12 machine, builds everything and runs every test: the Release build,
# the core, chart, window and batch tests again under AddressSanitizer and
# UndefinedBehaviorSanitizer, the fuzzers for a bounded time when clang is present, and the
# Debian package, unpacked, run from an empty folder and checked by lintian. Exits non-zero on
# any failure.
set -euo pipefail
cd "$(dirname "$0")"
source scripts/setup.sh
korvane_install_packages
korvane_generate_test_locale
jobs=$(nproc)

echo "== Release build"
korvane_configure build -DCMAKE_BUILD_TYPE=Release
cmake --build build -j "$jobs"

# Only the test programs (and what they run) are built in the sanitizer tree; the window tests
# run on Qt's offscreen platform, as in the Release tests.
echo "== Sanitizer build and tests"
korvane_configure build-sanitize -DCMAKE_BUILD_TYPE=RelWithDebInfo -DKORVANE_SANITIZE=ON
cmake --build build-sanitize -j "$jobs" --target core_tests chart_tests ui_tests batch_tests
export ASAN_OPTIONS=detect_leaks=1 UBSAN_OPTIONS=print_stacktrace=1:halt_on_error=1 \
  LSAN_OPTIONS=suppressions=$PWD/tests/lsan_suppressions.txt:print_suppressions=0
build-sanitize/tests/core/core_tests --gtest_brief=1
build-sanitize/tests/chart/chart_tests --gtest_brief=1
QT_QPA_PLATFORM=offscreen build-sanitize/tests/ui/ui_tests --gtest_brief=1
build-sanitize/tests/batch/batch_tests --gtest_brief=1

# The fuzzers: a separate clang build with coverage and sanitizers, each target run for a bounded
# time on inputs grown from its seeds: the loader on the example files and its own seeds (a title
# line beyond its bound, lone CR line ends) (60 s), the number reader (40 s), the delimited reader
# on the delimited test files (60 s), korvane-batch's command line on sample command lines (60 s).
# A crash, a hang or a broken check fails the run; the crashing input is left in build-fuzz/.
fuzz_targets=(
  "load_data_file_fuzz 60 examples tests/fuzz/load_data_file_seeds"
  "read_number_fuzz 40"
  "delimited_file_fuzz 60 tests/data/delimited"
  "batch_command_line_fuzz 60 tests/fuzz/batch_command_line_seeds"
)
if command -v clang++ >/dev/null; then
  echo "== Fuzzers"
  CXX=clang++ korvane_configure build-fuzz -DCMAKE_BUILD_TYPE=RelWithDebInfo -DKORVANE_FUZZ=ON
  cmake --build build-fuzz -j "$jobs" --target load_data_file_fuzz read_number_fuzz \
    delimited_file_fuzz batch_command_line_fuzz
  for entry in "${fuzz_targets[@]}"; do
    read -r target seconds seeds <<<"$entry"
    echo "-- $target for $seconds s"
    mkdir -p "build-fuzz/corpus-$target"
    if ! "build-fuzz/tests/fuzz/$target" -max_total_time="$seconds" -timeout=10 -print_final_stats=1 \
        -artifact_prefix=build-fuzz/ "build-fuzz/corpus-$target" $seeds \
        >"build-fuzz/$target.log" 2>&1; then
      tail -n 60 "build-fuzz/$target.log"
      exit 1
    fi
    grep -E '^stat::number_of_executed_units' "build-fuzz/$target.log" || true
  done
else
  echo "== Fuzzers skipped: clang++ not found"
fi

echo "== Release tests"
ctest --test-dir build --output-on-failure -j "$jobs"

echo "== Python tests"
# The korvane package from the Release build, under Debian's Python, numpy and dask.
PYTHONPATH=build/python /usr/bin/python3 -m pytest tests/python -q -p no:cacheprovider

echo "== Debian package"
scripts/check-package.sh build
