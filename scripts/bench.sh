#!/usr/bin/env bash
# Builds everything into build/ and runs every benchmark that was built
# (the *benchmark* executables in build/benchmarks/<module>/), one after the
# other. Arguments go to each benchmark, e.g. --benchmark_repetitions=3.
set -euo pipefail
root="$(cd "$(dirname "$0")/.." && pwd)"
bash "$root/scripts/build.sh"
ran=0
for module in meshdist colslope; do
  dir="$root/build/benchmarks/$module"
  [ -d "$dir" ] || continue
  while IFS= read -r binary; do
    echo "== $module: $(basename "$binary") =="
    "$binary" "$@"
    ran=1
  done < <(find "$dir" -maxdepth 1 -type f -executable -name '*benchmark*' | sort)
done
if [ "$ran" -eq 0 ]; then
  echo "No benchmark has been built yet." >&2
  exit 1
fi
