# Sourced by the documentation checks. run_block LABEL FILE SETUP WORK [HOST...]
# runs the host code in FILE as it stands (read in as text and evaluated after
# the SETUP line) in a fresh host (octave-cli, or the command HOST...) from an
# empty folder under WORK, and prints "LABEL: ran", or "LABEL: FAILED" with
# the code and the end of its output; it returns non-zero on failure.
run_block() {
  local label="$1" file="$2" setup="$3" folder
  folder="$(mktemp -d "$4/run.XXXX")"
  shift 4
  [ $# -gt 0 ] || set -- octave-cli
  if (cd "$folder" && OCTAVE_HISTFILE=/dev/null "$@" --no-gui --norc --no-history --silent \
        --eval "$setup; eval (fileread ('$file'));" >"$folder/log" 2>&1); then
    echo "$label: ran"
  else
    echo "$label: FAILED"
    sed 's/^/    /' "$file"
    sed 's/^/  | /' "$folder/log" | tail -n 20
    return 1
  fi
}
