#!/usr/bin/env bash
# Builds both modules and runs the demonstration in Octave.
# Any arguments are mesh files (OFF, OBJ, PLY, STL) to compute distance maps on as well.
set -euo pipefail
usage() {
  cat <<'TEXT'
Usage: bash scripts/demo.sh [--scans] [mesh-file ...]

Installs what is missing, builds colslope and meshdist, and runs the demonstration:
colslope against the host's own expression, then geodesic distance maps on a unit
sphere, a jittered planar grid, the sample bumpy torus and every mesh file named
(.off, .obj, .ply or .stl). One picture per mesh is written to build/demo/.
The exit status is 1 when any step failed (a file that cannot be read,
a picture that cannot be written); the other steps still run.

--scans  also draws distance maps on scanned models (armadillo, elephant,
         Chinese dragon, bunny) from CGAL's example data, unpacked into
         build/scans/; Debian's libcgal-demo is installed if it is missing.
TEXT
}
scans=0
names=()
for f in "$@"; do
  case "$f" in
    -h|--help) usage; exit 0 ;;
    --scans) scans=1 ;;
    -*) echo "demo.sh: unknown option $f" >&2; usage >&2; exit 2 ;;
    *) names+=("$f") ;;
  esac
done
set -- ${names[@]+"${names[@]}"}
root="$(cd "$(dirname "$0")/.." && pwd)"
bash "$root/scripts/build.sh"
export OCTAVE_HISTFILE=/dev/null
# File names reach the demonstration through the environment, one per line,
# so that no name is ever evaluated as host code. A name is made absolute
# (the demonstration runs from the repository's root) but otherwise left as
# given, so that a missing file is reported by the demonstration itself.
files=""
for f in "$@"; do
  case "$f" in /*) ;; *) f="$PWD/$f" ;; esac
  files+="$f"$'\n'
done
if [ "$scans" -eq 1 ]; then
  scan_files="$(bash "$root/scripts/cgal_scans.sh" --install "$root/build/scans")"
  files+="$scan_files"$'\n'
fi
export DEMO_MESH_FILES="$files"
export DEMO_OUTPUT_DIR="$root/build/demo"
mkdir -p "$DEMO_OUTPUT_DIR"
cd "$root"
octave_args=(--no-gui --norc --path "$root/build/mex" --path "$root/meshdist/host" --path "$root/examples"
             --eval "exit (double (demo_all () > 0))")
# Pictures are drawn with the host's OpenGL toolkit, which needs a display:
# without one, a virtual display is started for the run.
exec bash "$root/scripts/with_display.sh" octave "${octave_args[@]}"
