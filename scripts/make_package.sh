#!/usr/bin/env bash
# Makes the Octave package tarball: build/package/meshdist-<version>.tar.gz
# (or in the folder given). Install it in Octave with
#   pkg install build/package/meshdist-<version>.tar.gz
#   pkg load meshdist
# The modules are compiled at install time with the host's own mkoctfile.
set -euo pipefail
root="$(cd "$(dirname "$0")/.." && pwd)"
out="${1:-$root/build/package}"
version="1.0.0"
mkdir -p "$out"
out="$(cd "$out" && pwd)"
stage="$(mktemp -d)"
trap 'rm -rf "$stage"' EXIT
pkg="$stage/meshdist-$version"
mkdir -p "$pkg/inst/private" "$pkg/inst/data" "$pkg/src/help"

sed -e "s/@VERSION@/$version/" -e "s/@DATE@/$(date -u +%Y-%m-%d)/" "$root/package/DESCRIPTION.in" > "$pkg/DESCRIPTION"
cp "$root/LICENSE" "$pkg/COPYING"
cp "$root/package/post_install.m" "$pkg/"
cp "$root"/meshdist/host/*.m "$pkg/inst/"
cp "$root"/meshdist/host/private/*.m "$pkg/inst/private/"
cp "$root/examples/data/bumpy_torus.off" "$pkg/inst/data/"

# INDEX: every helper under its section of Contents.m.
{
  echo "meshdist >> Geodesic distances on triangle meshes"
  awk '/^% [A-Z][a-z ]*$/ { sub(/^% /, ""); print; next }
       /^%   [a-z_]+ +- / { print " " $2 }' "$root/meshdist/host/Contents.m"
} > "$pkg/INDEX"

cp "$root/package/Makefile" "$pkg/src/"
cp "$root/build_modules.m" "$pkg/src/"
# The module sources as build_modules.m finds them in the repository, with
# the build settings it may read from cmake/.
cp -r "$root/cmake" "$pkg/src/"
for module in colslope meshdist; do
  mkdir -p "$pkg/src/$module"
  for part in include src core mex; do
    if [ -d "$root/$module/$part" ]; then cp -r "$root/$module/$part" "$pkg/src/$module/"; fi
  done
  mv "$pkg/src/$module/mex/$module.m" "$pkg/src/help/"
done
mkdir -p "$pkg/src/thread_team"
cp -r "$root/thread_team/include" "$root/thread_team/src" "$pkg/src/thread_team/"
printf 'colslope.mex\nmeshdist.mex\n' > "$pkg/src/FILES"

tar -C "$stage" -czf "$out/meshdist-$version.tar.gz" "meshdist-$version"
echo "$out/meshdist-$version.tar.gz"
