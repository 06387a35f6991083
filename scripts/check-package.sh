#!/usr/bin/env bash
# Builds the Debian package from the Release build in BUILD_DIR (default: build), unpacks it into
# a temporary folder (nothing is installed on the system) and runs the unpacked korvane-batch
# from an empty folder on an example file: an analysis with its export and its PNG chart, which
# needs the renderer module from the package's library folder. Exits non-zero on any failure.
set -euo pipefail
build=${1:-build}

(cd "$build" && cpack -G DEB >cpack.log 2>&1) || { cat "$build/cpack.log"; exit 1; }
package=$(ls "$build"/korvane_*.deb)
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
for file in usr/bin/korvane usr/share/applications/korvane.desktop usr/share/man/man1/korvane-batch.1.gz \
    usr/share/icons/hicolor/48x48/apps/korvane.png usr/share/doc/korvane/examples/cac.txt; do
  [[ -s $scratch/root/$file ]] || { echo "missing from the package: /$file"; exit 1; }
done
echo "the packaged korvane-batch ran from an empty folder"
# The Python package, imported by Debian's Python from the unpacked tree.
site=$(ls -d "$scratch"/root/usr/lib/python3*/dist-packages)
PYTHONPATH=$site /usr/bin/python3 -c "import korvane, sys; print(korvane.load(sys.argv[1]).title)" \
  "$example" | grep -q .
echo "the packaged Python module loaded the example"
