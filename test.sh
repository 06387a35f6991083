#!/usr/bin/env bash
# Sets up a fresh Debian 12 machine, builds everything and runs every test: the Release build,
# the core and chart tests again under AddressSanitizer and UndefinedBehaviorSanitizer, and the
# loader's fuzzer for a bounded time when clang is present. Exits non-zero on any failure.
set -euo pipefail
cd "$(dirname "$0")"
source scripts/setup.sh
korvane_install_packages
korvane_generate_test_locale
jobs=$(nproc)

echo "== Release build"
korvane_configure build -DCMAKE_BUILD_TYPE=Release
cmake --build build -j "$jobs"

echo "== Sanitizer build and tests"
korvane_configure build-sanitize -DCMAKE_BUILD_TYPE=RelWithDebInfo -DKORVANE_SANITIZE=ON
cmake --build build-sanitize -j "$jobs" --target core_tests chart_tests
export ASAN_OPTIONS=detect_leaks=1 UBSAN_OPTIONS=print_stacktrace=1:halt_on_error=1
build-sanitize/tests/core/core_tests --gtest_brief=1
build-sanitize/tests/chart/chart_tests --gtest_brief=1

# The loader's fuzzer: a separate clang build with coverage and sanitizers, about a minute of
# inputs grown from the example files. A crash, a hang or a broken check fails the run; the
# crashing input is left in build-fuzz/.
if command -v clang++ >/dev/null; then
  echo "== Data file fuzzer"
  CXX=clang++ korvane_configure build-fuzz -DCMAKE_BUILD_TYPE=RelWithDebInfo -DKORVANE_FUZZ=ON
  cmake --build build-fuzz -j "$jobs" --target load_data_file_fuzz
  mkdir -p build-fuzz/fuzz-corpus
  if ! build-fuzz/tests/fuzz/load_data_file_fuzz -max_total_time=60 -timeout=10 \
      -print_final_stats=1 -artifact_prefix=build-fuzz/ build-fuzz/fuzz-corpus examples \
      >build-fuzz/fuzz.log 2>&1; then
    tail -n 60 build-fuzz/fuzz.log
    exit 1
  fi
  grep -E '^stat::number_of_executed_units' build-fuzz/fuzz.log || true
else
  echo "== Data file fuzzer skipped: clang++ not found"
fi

echo "== Release tests"
ctest --test-dir build --output-on-failure -j "$jobs"
