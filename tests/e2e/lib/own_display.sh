#!/usr/bin/env bash
# Runs a command on an X server of its own, so end-to-end runs can go side by
# side: a fresh Xvfb picks a free display number itself (-displayfd takes the
# number with its lock file, where a probe for a free number, as xvfb-run -a
# does, races another run started at the same moment). The server is stopped
# however the command ends, and the command's exit status is passed through.
# Usage: own_display.sh COMMAND [ARG...]
set -uo pipefail
[ $# -gt 0 ] || { echo "usage: own_display.sh COMMAND [ARG...]" >&2; exit 2; }

DIR="$(mktemp -d)"
XVFB_PID=""
stop_server() {
  if [ -n "$XVFB_PID" ]; then
    kill -TERM "$XVFB_PID" 2>/dev/null
    wait "$XVFB_PID" 2>/dev/null
  fi
  rm -rf "$DIR"
}
trap stop_server EXIT
# A stopped test (ctest's timeout, Ctrl+C) still takes its server with it.
trap 'exit 130' INT
trap 'exit 143' TERM

: >"$DIR/display"  # there to be read before the server writes to it
# -noreset: by default the server resets when its last client leaves (a
# game ending, a helper's look), and a client that connects meanwhile (the
# next game, xdotool) is refused: "cannot open display".
# -r: no auto-repeat. On a busy machine a key's release may reach the server
# later than the repeat delay after its press, and the server would repeat
# the key: a typed name gains a letter, a toggle flips twice.
Xvfb -displayfd 3 -screen 0 1920x1080x24 -nolisten tcp -noreset -r 3>"$DIR/display" >"$DIR/xvfb.log" 2>&1 &
XVFB_PID=$!
# The number is written, with a newline, once the server takes connections.
NUMBER=""
for _ in $(seq 1 300); do
  if [ "$(wc -l <"$DIR/display")" -ge 1 ]; then
    NUMBER="$(head -n 1 "$DIR/display")"
    break
  fi
  kill -0 "$XVFB_PID" 2>/dev/null || break
  sleep 0.1
done
if [ -z "$NUMBER" ]; then
  echo "own_display: Xvfb gave no display number within 30 s" >&2
  cat "$DIR/xvfb.log" >&2
  exit 1
fi

export DISPLAY=":$NUMBER"
# The scripts' Python helpers live in the source tree: no bytecode there.
export PYTHONDONTWRITEBYTECODE=1
"$@"
