#!/usr/bin/env bash
# Runs the example of every help text (both modules and every helper in
# meshdist/host) verbatim in a fresh octave-cli, each from an empty temporary
# folder, after the same setup line as check_readme_snippets.sh:
#   check_help_examples.sh ROOT tree MEXDIR    addpath of MEXDIR and ROOT/meshdist/host
#   check_help_examples.sh ROOT package LIST   pkg load meshdist, with the package list LIST
# The example is what `help name` prints after a line "Example:" (or
# "Examples:") up to the next blank line; the text is taken from the help the
# setup line finds, so an installed package is checked as installed.
# Prints one line per example and exits non-zero if any failed or a help
# text has none.
set -uo pipefail
source "$(dirname "$0")/run_block.sh"
root="$1"
mode="$2"
work="$(mktemp -d)"
trap 'rm -rf "$work"' EXIT
export OCTAVE_HISTFILE=/dev/null

case "$mode" in
  tree) setup="addpath ('$3', '$root/meshdist/host')" ;;
  package) setup="pkg ('local_list', '$3'); pkg load meshdist" ;;
  *) echo "usage: check_help_examples.sh ROOT tree MEXDIR | ROOT package LIST"; exit 2 ;;
esac

names="meshdist colslope"
for file in "$root"/meshdist/host/*.m; do
  name="$(basename "$file" .m)"
  [ "$name" = Contents ] || names="$names $name"
done

# The plotting helper's example draws: as the demonstration and the plot
# test do, with the full octave program (qt) on a display, a virtual one if
# need be; else through octave-cli's gnuplot.
plot_host=(bash "$root/scripts/with_display.sh" octave)
plot_skip=""
if ! command -v octave >/dev/null || { [ -z "${DISPLAY:-}" ] && ! command -v Xvfb >/dev/null; }; then
  plot_host=(octave-cli)
  if [ -n "${DISPLAY:-}" ] || ! command -v gnuplot >/dev/null; then
    plot_skip="no octave with qt on a display, and no gnuplot to draw with"
  fi
fi

if ! octave-cli --no-gui --norc --no-history --silent --eval "
  $setup;
  for name = strsplit ('$names', ' ')
    lines = strsplit (get_help_text (name{1}), char (10), 'CollapseDelimiters', false);
    start = find (! cellfun (@isempty, regexp (lines, '^\s*Examples?:\s*$', 'once')), 1);
    if isempty (start)
      printf ('%s: its help text shows no \"Example:\"\n', name{1});
      continue;
    end
    stop = start + find (cellfun (@(l) isempty (strtrim (l)), lines(start+1:end)), 1);
    if isempty (stop)
      stop = numel (lines) + 1;
    end
    fid = fopen (fullfile ('$work', [name{1} '.example']), 'w');
    fprintf (fid, '%s\n', lines{start+1:stop-1});
    fclose (fid);
  end" >"$work/extract.log" 2>&1; then
  echo "could not read the help texts:"; sed 's/^/  | /' "$work/extract.log"; exit 1
fi

count=0
failed=0
while read -r line; do
  [ -n "$line" ] && { echo "$line"; failed=$((failed + 1)); }
done <"$work/extract.log"
for name in $names; do
  example="$work/$name.example"
  [ -e "$example" ] || continue
  count=$((count + 1))
  host=(octave-cli)
  if [ "$name" = meshdist_plot ]; then
    if [ -n "$plot_skip" ]; then
      echo "help $name example: SKIPPED ($plot_skip)"
      continue
    fi
    host=("${plot_host[@]}")
  fi
  run_block "help $name example" "$example" "$setup" "$work" "${host[@]}" || failed=$((failed + 1))
done
echo "$count help examples, $failed failed"
[ "$count" -gt 0 ] && [ "$failed" -eq 0 ]
