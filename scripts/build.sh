#!/usr/bin/env bash
# Configures and builds everything into build/ (modules land in build/mex),
# after installing the Debian packages that are missing, if any.
set -euo pipefail
root="$(cd "$(dirname "$0")/.." && pwd)"
bash "$root/scripts/install-deps.sh"
cmake -S "$root" -B "$root/build" -DCMAKE_BUILD_TYPE=Release >/dev/null
cmake --build "$root/build" -j "$(nproc)" "$@"
