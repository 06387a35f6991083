#!/usr/bin/env bash
# Installs the Debian packages the build needs (when any is missing) and configures the Release
# build in build/. Sourced by run.sh and test.sh.
set -euo pipefail

KORVANE_PACKAGES=(
  build-essential cmake ninja-build pkg-config
  qt6-base-dev qt6-svg-dev libgl-dev locales
  libgtest-dev libgmock-dev libbenchmark-dev
  fonts-liberation2
  libkissfft-dev libhwy-dev libnlopt-dev libnlopt-cxx-dev libboost-dev
  clang libclang-rt-14-dev
  xvfb xauth
  lintian
  desktop-file-utils
  dpkg-dev file
  pybind11-dev python3-dev python3-numpy python3-pytest python3-distributed
  python3-pandas  # optional for the package: DataSet.to_pandas() and its test
)

korvane_install_packages() {
  local missing=()
  for package in "${KORVANE_PACKAGES[@]}"; do
    dpkg-query -W -f='${Status}' "$package" 2>/dev/null | grep -q "install ok installed" ||
      missing+=("$package")
  done
  if ((${#missing[@]})); then
    echo "Installing: ${missing[*]}"
    local sudo=""
    [[ $(id -u) -ne 0 ]] && sudo="sudo"
    $sudo apt-get update
    DEBIAN_FRONTEND=noninteractive $sudo apt-get install -y --no-install-recommends "${missing[@]}"
  fi
}

# The German locale (decimal comma) that the window tests switch to, to show that no number
# conversion depends on the locale.
korvane_generate_test_locale() {
  locale -a 2>/dev/null | grep -qi '^de_DE\.utf-\?8$' && return 0
  local sudo=""
  [[ $(id -u) -ne 0 ]] && sudo="sudo"
  $sudo sed -i 's/^# *de_DE.UTF-8 UTF-8/de_DE.UTF-8 UTF-8/' /etc/locale.gen
  grep -q '^de_DE.UTF-8 UTF-8' /etc/locale.gen || echo 'de_DE.UTF-8 UTF-8' | $sudo tee -a /etc/locale.gen >/dev/null
  $sudo locale-gen >/dev/null
}

korvane_configure() {
  local dir=$1
  shift
  cmake -S . -B "$dir" -G Ninja "$@"
}
