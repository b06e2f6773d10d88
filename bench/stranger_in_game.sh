#!/usr/bin/env bash
# Plays each stranger's creature file as the player's creature in the real
# game: the "creature" setting names it, the tutorial is started by real X
# input, and once the load has ended (loaded or refused) Ctrl+Q ends the
# game. Prints a row per file on standard output: seconds from the
# tutorial's start to the load's end, the game's peak resident growth over
# the title (MB), seconds from Ctrl+Q to the exit, and the exit code.
# Usage (under a display): xvfb-run -a -s "-screen 0 1920x1080x24" \
#   bash bench/stranger_in_game.sh BUILD FILE...
set -uo pipefail
BUILD_ARG="${1:?build folder}"
shift
FILES=()
for f in "$@"; do FILES+=("$(cd "$(dirname "$f")" && pwd)/$(basename "$f")"); done
set -- "$BUILD_ARG"
# shellcheck source=/dev/null
source "$(dirname "$0")/in_game_folder.sh"
kb() { awk -v f="$2:" '$1 == f { print $2 }' "/proc/$1/status" 2>/dev/null; }
printf '%-40s %8s %8s %8s %4s\n' file load_s peak_MB quit_s rc
n=0
for file in "${FILES[@]}"; do
  n=$((n + 1))
  name="stranger$n"
  rm -rf "$WORK/internal"
  mkdir -p "$WORK/internal/creatures"
  cp "$file" "$WORK/internal/creatures/$name.json"
  write_settings "creature=$name"
  RUN="run$n"
  start_at_title_buttons "$RUN"
  title_kb="$(kb "$PID" VmRSS)"
  t0=$(date +%s.%N)
  until_line "making new game 'tutorials/full/level.mc'" 1 click_on "title 'tutorial'"
  # The load's end: the creature made, or refused (the level keeps its own).
  WAIT_LIMIT=120 await 120 "the load's end" grep -qsE "finished creature load|refused a creature|made no creature|not loaded|could not load" "$OUT"
  t1=$(date +%s.%N)
  sleep 2  # a few frames with the creature, if it came
  peak_kb="$(kb "$PID" VmHWM)"
  q0=$(date +%s.%N)
  press_ctrl_q "$RUN"
  q1=$(date +%s.%N)
  printf '%-40s %8.2f %8.0f %8.2f %4s\n' "$(basename "$file")" "$(echo "$t1 - $t0" | bc)" \
    "$(echo "(${peak_kb:-0} - ${title_kb:-0}) / 1024" | bc)" "$(echo "$q1 - $q0" | bc)" "$RC"
done
