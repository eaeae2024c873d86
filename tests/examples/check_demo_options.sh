#!/usr/bin/env bash
# The demonstration script's options, which it reads before building anything.
set -uo pipefail
demo="$1/scripts/demo.sh"
text="$(bash "$demo" --help)" || { echo "FAILED: --help exits non-zero"; exit 1; }
grep -q '^Usage: bash scripts/demo.sh' <<<"$text" || { echo "FAILED: --help prints no usage"; exit 1; }
bash "$demo" --frobnicate >/dev/null 2>&1
[ $? -eq 2 ] || { echo "FAILED: an unknown option does not exit with 2"; exit 1; }
echo "options read"
# The scans: unpacked at run time from libcgal-demo's data (skipped where it
# is not installed), and a clear refusal when the data is missing.
scans="$(mktemp -d)"
trap 'rm -rf "$scans"' EXIT
if [ -f /usr/share/doc/libcgal-dev/data.tar.gz ]; then
  listed="$(bash "$1/scripts/cgal_scans.sh" "$scans/out")" || { echo "FAILED: cgal_scans.sh exits non-zero"; exit 1; }
  [ "$(wc -l <<<"$listed")" -ge 3 ] || { echo "FAILED: fewer than three scans listed"; exit 1; }
  while read -r f; do
    [ "$(head -c 3 "$f")" = "OFF" ] || { echo "FAILED: $f is no OFF file"; exit 1; }
  done <<<"$listed"
  echo "scans unpacked"
else
  echo "libcgal-demo not installed: scans not checked"
fi
message="$(CGAL_DATA_ARCHIVE="$scans/none.tar.gz" bash "$1/scripts/cgal_scans.sh" "$scans/none" 2>&1)"
[ $? -eq 3 ] || { echo "FAILED: missing scan data does not exit with 3"; exit 1; }
grep -q "libcgal-demo" <<<"$message" || { echo "FAILED: the message does not name libcgal-demo"; exit 1; }
echo "missing scans refused"
