#!/usr/bin/env bash
# Runs a command with an X display: the current one, or else a virtual one
# (Xvfb) started for the command and stopped after it; the command's exit
# status is returned. The server is waited for until it has ended, so that
# nothing of it outlives this script.
#   bash scripts/with_display.sh octave --no-gui --eval '...'
set -uo pipefail
if [ -n "${DISPLAY:-}" ] || ! command -v Xvfb >/dev/null; then
  exec "$@"
fi
if [ -z "${XDG_RUNTIME_DIR:-}" ]; then
  export XDG_RUNTIME_DIR="$(mktemp -d)"
  made_runtime_dir=1
fi
number_file="$(mktemp)"
Xvfb -displayfd 3 -screen 0 1280x1024x24 -nolisten tcp 3>"$number_file" 2>/dev/null &
server=$!
stop_server() {
  kill "$server" 2>/dev/null
  wait "$server" 2>/dev/null
  rm -f "$number_file"
  if [ -n "${made_runtime_dir:-}" ]; then rm -rf "$XDG_RUNTIME_DIR"; fi
}
trap stop_server EXIT
for _ in $(seq 100); do
  [ -s "$number_file" ] && break
  kill -0 "$server" 2>/dev/null || { echo "with_display.sh: the virtual display did not start" >&2; exit 1; }
  sleep 0.1
done
if [ ! -s "$number_file" ]; then
  echo "with_display.sh: the virtual display did not start" >&2
  exit 1
fi
export DISPLAY=":$(head -n 1 "$number_file")"
"$@"
