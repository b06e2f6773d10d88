#!/usr/bin/env bash
# Runs the same four programs (recursive Fibonacci, a numeric while loop,
# building a text, array pushes and reads) through dazuv, Lua 5.4 and
# CPython 3, and prints each time with dazuv's ratio to the other two.
# Usage: bench/interp_compare.sh [BUILD_DIR]   (default: build)
set -euo pipefail
ROOT="$(cd "$(dirname "$0")/.." && pwd)"
BUILD="${1:-$ROOT/build}"
DAZUV="$BUILD/tools/dazuv/dazuv"
LUA="$(command -v lua5.4)"
PY="/usr/bin/python3"
[ -x "$PY" ] || PY="$(command -v python3)"
[ -x "$DAZUV" ] || { echo "build dazuv first: cmake --build $BUILD --target dazuv" >&2; exit 2; }
DIR="$ROOT/bench/interp"
REPEAT="${REPEAT:-3}"

# CPU time (user + system, seconds) of one run: steadier than wall time on
# a shared machine. The shell's own timer reports milliseconds.
cpu_time() {
  local TIMEFORMAT="%3U %3S"
  { time "$@" > /dev/null 2>&1; } 2>&1 | tail -n 1 | awk '{ printf "%.3f", $1 + $2 }'
}
lower() { if [ -z "$1" ] || [ "$(echo "$2 < $1" | bc -l)" = 1 ]; then echo "$2"; else echo "$1"; fi; }

printf "%-8s %10s %10s %10s %12s %12s\n" program dazuv lua5.4 python3 "dazuv/lua" "dazuv/python"
for p in fib loop text array; do
  out_d=$("$DAZUV" "$DIR/$p.mc"); out_l=$("$LUA" "$DIR/$p.lua"); out_p=$("$PY" "$DIR/$p.py")
  # Best of REPEAT runs each, taken in turns, so that a slow spell of a
  # shared machine falls on all three alike.
  td=""; tl=""; tp=""
  for _ in $(seq "$REPEAT"); do
    td=$(lower "$td" "$(cpu_time "$DAZUV" "$DIR/$p.mc")")
    tl=$(lower "$tl" "$(cpu_time "$LUA" "$DIR/$p.lua")")
    tp=$(lower "$tp" "$(cpu_time "$PY" "$DIR/$p.py")")
  done
  printf "%-8s %9.3fs %9.3fs %9.3fs %12.2f %12.2f   (%s | %s | %s)\n" "$p" "$td" "$tl" "$tp" \
    "$(echo "$td / ($tl + 0.0005)" | bc -l)" "$(echo "$td / ($tp + 0.0005)" | bc -l)" "$out_d" "$out_l" "$out_p"
done
