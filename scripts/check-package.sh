#!/usr/bin/env bash
# Builds the Debian package from the Release build in BUILD_DIR (default: build), unpacks it into
# a temporary folder (nothing is installed on the system) and runs the unpacked korvane-batch
# from an empty folder on an example file: an analysis with its export and its PNG chart, which
# needs the renderer module from the package's library folder. Then lintian checks the package
# and desktop-file-validate its desktop entry: any error or warning from either fails the check.
# Exits non-zero on any failure.
set -euo pipefail
build=${1:-build}

(cd "$build" && cpack -G DEB >cpack.log 2>&1) || { cat "$build/cpack.log"; exit 1; }
package=$(realpath "$build"/korvane_*.deb)
echo "built $package"
dpkg-deb -f "$package" Depends

scratch=$(mktemp -d)
trap 'rm -rf "$scratch"' EXIT
dpkg-deb -x "$package" "$scratch/root"
mkdir "$scratch/run"
cd "$scratch/run"
batch=$scratch/root/usr/bin/korvane-batch
example=$scratch/root/usr/share/doc/korvane/examples/dax.txt
"$batch" histogram "$example" --sections 20 --png histogram.png >out.txt
grep -q . frequency_distribution.prn
file histogram.png | grep -q 'PNG image data, 763 x 527'
"$batch" load "$example" | grep -qx 'count: 1860'
for file in usr/bin/korvane usr/share/applications/korvane.desktop usr/share/man/man1/korvane.1.gz \
    usr/share/man/man1/korvane-batch.1.gz usr/share/doc/korvane/changelog.gz \
    usr/share/icons/hicolor/48x48/apps/korvane.png usr/share/doc/korvane/examples/cac.txt; do
  [[ -s $scratch/root/$file ]] || { echo "missing from the package: /$file"; exit 1; }
done
echo "the packaged korvane-batch ran from an empty folder"

# Informational and pedantic notes are shown but do not fail the check.
root_option=()
[[ $(id -u) -eq 0 ]] && root_option=(--allow-root)
lintian "${root_option[@]}" --display-info --fail-on error,warning "$package" ||
  { echo "lintian found errors or warnings in $package"; exit 1; }
validation=$(desktop-file-validate "$scratch/root/usr/share/applications/korvane.desktop" 2>&1)
[[ -z $validation ]] || { echo "$validation"; exit 1; }
echo "lintian and desktop-file-validate are content with the package"
