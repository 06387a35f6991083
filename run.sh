#!/usr/bin/env bash
# Sets up a fresh Debian 12 machine, builds Korvane in Release and starts it.
set -euo pipefail
cd "$(dirname "$0")"
source scripts/setup.sh
korvane_install_packages
korvane_configure build -DCMAKE_BUILD_TYPE=Release
cmake --build build
if [[ -x build/src/app/korvane ]]; then
  exec build/src/app/korvane "$@"
fi
# No desktop program yet: show what the command-line front offers.
if (($# == 0)); then set -- --help; fi
exec build/src/batch/korvane-batch "$@"
