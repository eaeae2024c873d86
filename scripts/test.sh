#!/usr/bin/env bash
# Builds everything (tests included, with the sanitizer builds of the core
# tests) and runs the whole test suite through CTest.
set -euo pipefail
root="$(cd "$(dirname "$0")/.." && pwd)"
bash "$root/scripts/build.sh"
export OCTAVE_HISTFILE=/dev/null
cd "$root/build"
ctest --output-on-failure -j "$(nproc)" "$@"
