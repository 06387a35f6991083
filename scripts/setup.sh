#!/usr/bin/env bash
# Installs the Debian packages the build needs (when any is missing) and configures the Release
# build in build/. Sourced by run.sh and test.sh.
set -euo pipefail

KORVANE_PACKAGES=(
  build-essential cmake ninja-build pkg-config
  qt6-base-dev qt6-svg-dev libgl-dev locales
  libgtest-dev libgmock-dev libbenchmark-dev
  fonts-liberation2
  libkissfft-dev libhwy-dev libnlopt-dev libnlopt-cxx-dev
  clang libclang-rt-14-dev
  xvfb xauth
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

korvane_configure() {
  local dir=$1
  shift
  cmake -S . -B "$dir" -G Ninja "$@"
}
