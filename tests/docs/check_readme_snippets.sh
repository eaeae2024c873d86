#!/usr/bin/env bash
# Runs every ```matlab block of README.md and of docs/*.md verbatim in a fresh
# octave-cli, each from an empty temporary folder, after the setup line the
# README shows:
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

# The README's blocks first; it must have some, a page under docs/ may have none.
count=0
failed=0
for page in "$readme" "$root"/docs/*.md; do
  [ -e "$page" ] || continue
  name="${page#"$root"/}"
  rm -f "$work"/snippet*.m
  awk -v dir="$work" '
    /^```matlab[ \t]*$/ { n++; file = sprintf ("%s/snippet%02d.m", dir, n); inside = 1; next }
    /^```/ && inside { inside = 0; close (file); next }
    inside { print > file }
  ' "$page"
  blocks=0
  for snippet in "$work"/snippet*.m; do
    [ -e "$snippet" ] || break
    blocks=$((blocks + 1))
    run_block "$name block $blocks" "$snippet" "$setup" "$work" || failed=$((failed + 1))
  done
  if [ "$page" = "$readme" ] && [ "$blocks" -eq 0 ]; then
    echo "README.md has no matlab blocks"
    exit 1
  fi
  count=$((count + blocks))
done
echo "$count blocks of README.md and docs/*.md, $failed failed"
[ "$failed" -eq 0 ]
