#!/usr/bin/env bash
# Sets up a fresh Debian 12 machine, builds Korvane in Release and starts it.
set -euo pipefail
cd "$(dirname "$0")"
source scripts/setup.sh
korvane_install_packages
korvane_configure build -DCMAKE_BUILD_TYPE=Release
cmake --build build
# korvane explains itself when there is no display to open its windows on.
exec build/src/app/korvane "$@"
