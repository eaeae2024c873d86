#!/usr/bin/env bash
# Runs every ```matlab block of README.md verbatim in a fresh octave-cli,
# each from an empty temporary folder, after the setup line the README shows:
#   check_readme_snippets.sh ROOT tree [MEXDIR]  the addpath line, REPO being ROOT
#                                                (and REPO/build/mex MEXDIR, if given)
#   check_readme_snippets.sh ROOT package LIST   the pkg load line, with the
#                                                package list LIST in use
# Prints one line per block and exits non-zero if any block failed.
set -uo pipefail
source "$(dirname "$0")/run_block.sh"
root="$1"
mode="$2"
readme="$root/README.md"
work="$(mktemp -d)"
trap 'rm -rf "$work"' EXIT

case "$mode" in
  tree)
    setup="$(grep -m 1 "^addpath ('REPO/" "$readme")"
    [ -n "$setup" ] || { echo "README.md shows no addpath ('REPO/...') setup line"; exit 1; }
    if [ -n "${3:-}" ]; then setup="${setup//REPO\/build\/mex/$3}"; fi
    setup="${setup//REPO/$root}"
    ;;
  package)
    setup="$(grep -m 1 '^pkg load meshdist$' "$readme")"
    [ -n "$setup" ] || { echo "README.md shows no 'pkg load meshdist' setup line"; exit 1; }
    setup="pkg ('local_list', '$3'); $setup"
    ;;
  *) echo "usage: check_readme_snippets.sh ROOT tree|package [LIST]"; exit 2 ;;
esac

awk -v dir="$work" '
  /^```matlab[ \t]*$/ { n++; file = sprintf ("%s/snippet%02d.m", dir, n); inside = 1; next }
  /^```/ && inside { inside = 0; close (file); next }
  inside { print > file }
' "$readme"

count=0
failed=0
for snippet in "$work"/snippet*.m; do
  [ -e "$snippet" ] || break
  count=$((count + 1))
  run_block "README block $count" "$snippet" "$setup" "$work" || failed=$((failed + 1))
done
if [ "$count" -eq 0 ]; then
  echo "README.md has no matlab blocks"
  exit 1
fi
echo "$count README blocks, $failed failed"
[ "$failed" -eq 0 ]
