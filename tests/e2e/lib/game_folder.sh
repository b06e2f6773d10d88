# Sourced by the end-to-end tests, with the build folder as $1. Makes a fresh
# folder WORK holding a copy of the game and a link to data/ (a copy, not a
# link: the game finds data/ and internal/ beside its own executable as
# /proc/self/exe names it). A game started with its pid in PID is killed on
# exit; `fail` prints the game's output files (*.out, *.log) and exits 1.
set -uo pipefail
BUILD="$(cd "${1:?build folder}" && pwd)"
HERE="$(cd "$(dirname "$0")" && pwd)"
ROOT="$(cd "$HERE/../.." && pwd)"
WORK="$(mktemp -d)"
PID=""
cleanup() {
  if [ -n "$PID" ]; then kill -KILL "$PID" 2>/dev/null; fi
  rm -rf "$WORK"
}
trap cleanup EXIT

fail() {
  echo "FAIL: $*"
  for f in "$WORK"/*.out "$WORK"/*.log; do [ -f "$f" ] && { echo "-- $f"; tail -n 60 "$f"; }; done
  exit 1
}

require_display() { [ -n "${DISPLAY:-}" ] || fail "no DISPLAY: run this under xvfb-run"; }

cp "$BUILD/dendrell" "$WORK/dendrell"
ln -s "$ROOT/data" "$WORK/data"
