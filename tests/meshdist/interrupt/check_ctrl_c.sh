#!/usr/bin/env bash
# Ctrl-C during meshdist_distances in an interactive session: the call ends
# between chunks long before its last map, its result is not assigned, the
# mesh is released (the resident memory falls back by the mesh's size), and
# the session goes on with a new call that works.
#   check_ctrl_c.sh MEXDIR HOSTDIR EXAMPLESDIR
set -uo pipefail
work="$(mktemp -d)"
trap 'rm -rf "$work"' EXIT
cat > "$work/session.m" <<'OCTAVE'
rss = @() sscanf (regexp (fileread ('/proc/self/status'), 'VmRSS:\s*(\d+)', 'tokens', 'once'){1}, '%d') / 1024;
[F, x, y, z] = make_icosphere (7);      % 163842 vertices: a mesh of about 70 MB
before = rss ();
system (sprintf ('(sleep 2; kill -INT %d) &', getpid ()));
D = meshdist_distances (F, [x y z], 1:4000, 'ChunkSize', 4);
OCTAVE
cat > "$work/input" <<OCTAVE
source ('$work/session.m')
printf ('result assigned: %d\n', exist ('D', 'var'));
printf ('memory kept: %.0f MB\n', rss () - before);
[G, a, b, c] = make_icosphere (2);  printf ('next call: %d maps\n', columns (meshdist_distances (G, [a b c], 1:3)));
OCTAVE
OCTAVE_HISTFILE=/dev/null timeout 300 octave-cli --norc --no-history -i --path "$1" --path "$2" --path "$3" \
  < "$work/input" > "$work/log" 2>&1
cat "$work/log"
grep -q 'result assigned: 0' "$work/log" || { echo "FAILED: the interrupted call assigned its result"; exit 1; }
kept="$(sed -n 's/^.*memory kept: \(-\?[0-9]*\) MB.*$/\1/p' "$work/log")"
[ -n "$kept" ] && [ "$kept" -lt 30 ] || { echo "FAILED: ${kept:-?} MB kept after the interrupt (the mesh is about 70 MB)"; exit 1; }
grep -q 'next call: 3 maps' "$work/log" || { echo "FAILED: the session did not go on"; exit 1; }
if grep -q "4000 of 4000" "$work/log"; then echo "FAILED: the call ran to its end"; exit 1; fi
echo "interrupted cleanly"
