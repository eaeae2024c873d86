#!/usr/bin/env bash
# Installs the Debian packages the build, tests, benchmarks and demonstration
# need, but only those that are missing.
set -euo pipefail

PACKAGES=(g++ cmake make binutils
          octave liboctave-dev
          libgtest-dev libbenchmark-dev
          libopenblas0-pthread libopenblas-pthread-dev
          gnuplot-nox fonts-freefont-otf
          xvfb
          python3-dev python3-venv python3-setuptools python3-build
          pybind11-dev python3-pybind11 python3-numpy
          python3-pytest python3-hypothesis python3-meshio python3-matplotlib
          python3-dask python3-distributed python3-zarr)

missing=()
for p in "${PACKAGES[@]}"; do
  dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed" || missing+=("$p")
done
if [ ${#missing[@]} -eq 0 ]; then
  exit 0
fi

echo "Installing missing packages: ${missing[*]}"
SUDO=""
if [ "$(id -u)" -ne 0 ]; then SUDO="sudo"; fi
export DEBIAN_FRONTEND=noninteractive
$SUDO apt-get update -qq
$SUDO apt-get install -y -qq --no-install-recommends "${missing[@]}" >/dev/null
