#!/usr/bin/env bash
# Extracts scanned meshes from Debian's libcgal-demo (CGAL's example data,
# CC0) into a folder and prints their paths, one per line. The scans stay
# out of the repository; they are unpacked at run time.
#   bash scripts/cgal_scans.sh [--install] OUTDIR
# --install installs libcgal-demo when it is missing. Exit status 3 when the
# data is not there (and not installed).
set -euo pipefail
install=0
if [ "${1:-}" = "--install" ]; then install=1; shift; fi
outdir="${1:?usage: bash scripts/cgal_scans.sh [--install] OUTDIR}"
archive="${CGAL_DATA_ARCHIVE:-/usr/share/doc/libcgal-dev/data.tar.gz}"
SCANS=(armadillo.off refined_elephant.off ChineseDragon-10kv.off bunny00.off)
if [ ! -f "$archive" ] && [ "$install" -eq 1 ]; then
  echo "Installing libcgal-demo (CGAL's example meshes, about 24 MB)" >&2
  SUDO=""
  if [ "$(id -u)" -ne 0 ]; then SUDO="sudo"; fi
  export DEBIAN_FRONTEND=noninteractive
  $SUDO apt-get update -qq
  $SUDO apt-get install -y -qq --no-install-recommends libcgal-demo >/dev/null
fi
if [ ! -f "$archive" ]; then
  echo "cgal_scans.sh: no scans: $archive is missing; it comes with Debian's libcgal-demo" \
       "(apt-get install libcgal-demo, or bash scripts/demo.sh --scans, which installs it)" >&2
  exit 3
fi
mkdir -p "$outdir"
members=()
for s in "${SCANS[@]}"; do members+=("data/meshes/$s"); done
tar -xzf "$archive" -C "$outdir" --strip-components=2 "${members[@]}"
for s in "${SCANS[@]}"; do echo "$(cd "$outdir" && pwd)/$s"; done
