#!/usr/bin/env bash
# The demonstration script's options, which it reads before building anything.
set -uo pipefail
demo="$1/scripts/demo.sh"
text="$(bash "$demo" --help)" || { echo "FAILED: --help exits non-zero"; exit 1; }
grep -q '^Usage: bash scripts/demo.sh' <<<"$text" || { echo "FAILED: --help prints no usage"; exit 1; }
bash "$demo" --frobnicate >/dev/null 2>&1
[ $? -eq 2 ] || { echo "FAILED: an unknown option does not exit with 2"; exit 1; }
echo "options read"
