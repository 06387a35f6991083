#!/usr/bin/env bash
# Makes the pictures of the user's guide (docs/*.png) with the program itself: builds
# korvane-screenshots, opens the windows offscreen on the example series and keeps four of them.
set -euo pipefail
cd "$(dirname "$0")/.."
source scripts/setup.sh
korvane_install_packages
korvane_configure build -DCMAKE_BUILD_TYPE=Release
cmake --build build --target korvane-screenshots
shots=$(mktemp -d)
trap 'rm -rf "$shots"' EXIT
QT_QPA_PLATFORM=offscreen build/tools/korvane-screenshots "$shots" examples/dax.txt examples/cac.txt
mkdir -p docs
for name in main_window rs_analysis_calculated frequency_distribution estimate; do
  cp "$shots/$name.png" "docs/$name.png"
done
echo "docs/: main_window, rs_analysis_calculated, frequency_distribution, estimate"
