#!/usr/bin/env bash
# Builds both modules and runs the demonstration in Octave.
# Any arguments are OFF/OBJ mesh files to compute distance maps on as well.
set -euo pipefail
root="$(cd "$(dirname "$0")/.." && pwd)"
bash "$root/scripts/build.sh"
export OCTAVE_HISTFILE=/dev/null
# File names reach the demonstration through the environment, one per line,
# so that no name is ever evaluated as host code.
files=""
for f in "$@"; do files+="$(realpath "$f")"$'\n'; done
export DEMO_MESH_FILES="$files"
export DEMO_OUTPUT_DIR="$root/build/demo"
mkdir -p "$DEMO_OUTPUT_DIR"
cd "$root"
octave-cli --no-gui --norc --path "$root/build/mex" --path "$root/meshdist/host" --path "$root/examples" --eval "demo_all"
