#!/usr/bin/env bash
# Two builds of colslope call by call, for a machine shared with other work:
# each round runs colslope_call_time from the first build, then from the
# second, for every case; the table keeps each one's fastest over the rounds.
#   benchmarks/colslope/compare_builds.sh BUILD_A BUILD_B ROUNDS "M N THREADS [CALLS]"...
# e.g. compare_builds.sh /tmp/old/build build 4 "2000 2000 15" "2000 2000 1 1"
set -euo pipefail
if [ $# -lt 4 ]; then
  echo "usage: $0 BUILD_A BUILD_B ROUNDS \"M N THREADS [CALLS]\"..." >&2
  exit 2
fi
a=$1/benchmarks/colslope/colslope_call_time
b=$2/benchmarks/colslope/colslope_call_time
rounds=$3
shift 3
declare -A best
for ((r = 0; r < rounds; ++r)); do
  for c in "$@"; do
    for side in a b; do
      program=$a
      [ $side = b ] && program=$b
      # shellcheck disable=SC2086
      ms=$("$program" $c | sed -n 's/.*fastest \([0-9.]*\) ms.*/\1/p')
      key="$side $c"
      if [ -z "${best[$key]:-}" ] || awk "BEGIN { exit !($ms < ${best[$key]}) }"; then
        best[$key]=$ms
      fi
    done
  done
done
printf '%-22s %10s %10s %8s\n' "M N threads [calls]" "A ms" "B ms" "A/B"
for c in "$@"; do
  printf '%-22s %10s %10s %8.2f\n' "$c" "${best[a $c]}" "${best[b $c]}" \
    "$(awk "BEGIN { print ${best[a $c]} / ${best[b $c]} }")"
done
echo "load average: $(cut -d' ' -f1-3 /proc/loadavg)"
