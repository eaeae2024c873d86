#!/usr/bin/env bash
# Fails if any given object file holds a fused multiply-add instruction.
set -euo pipefail
status=0
for f in "$@"; do
  count=$(objdump -d --no-show-raw-insn "$f" | grep -cE '\bvfn?m(add|sub)' || true)
  echo "$f: $count fused multiply-add instructions"
  if [ "$count" -ne 0 ]; then status=1; fi
done
exit $status
