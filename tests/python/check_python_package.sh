#!/usr/bin/env bash
# Builds the wheel from a copy of the source tree, installs it into a fresh
# venv and runs the Python tests against the installed package (never the
# source tree), so a file missing from the package fails here. Then checks
# the installed extensions for fused multiply-adds.
#   check_python_package.sh SOURCE_DIR [MEX_DIR]
set -euo pipefail
source_dir="$1"
mex_dir="${2:-$source_dir/build/mex}"
python=/usr/bin/python3
work="$(mktemp -d)"
trap 'rm -rf "$work"' EXIT

tar -C "$source_dir" --exclude=./build --exclude=./.git --exclude=./.venv --exclude='*.egg-info' \
    --exclude=__pycache__ -cf - . | (mkdir "$work/src" && tar -C "$work/src" -xf -)
(cd "$work/src" && CMAKE_BUILD_PARALLEL_LEVEL=6 "$python" -m build --wheel --no-isolation --outdir "$work/dist" >"$work/build.log" 2>&1) \
  || { tail -40 "$work/build.log"; exit 1; }
"$python" -m venv --system-site-packages "$work/venv"
"$work/venv/bin/pip" install --no-index --no-deps --quiet "$work"/dist/*.whl

cd "$work"
set +e
MESHDIST_SOURCE_DIR="$source_dir" MESHDIST_MEX_DIR="$mex_dir" OCTAVE_HISTFILE=/dev/null \
  "$work/venv/bin/python" -m pytest -q -p no:cacheprovider --rootdir "$source_dir/tests/python" \
  "$source_dir/tests/python"
status=$?
set -e
# 5: no test was collected, which must not pass.
if [ "$status" -ne 0 ]; then exit "$status"; fi

extensions=$(find "$work/venv/lib" -name '_meshdist*.so' -o -name '_colslope*.so')
[ -n "$extensions" ] || { echo "no extension module in the installed package"; exit 1; }
bash "$source_dir/tests/check_no_fma.sh" $extensions
