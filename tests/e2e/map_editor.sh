#!/usr/bin/env bash
# The room editor as a player meets it, with the Room Editor enabled: title,
# world map, Room Editor; the tiles tool (Solid) held and dragged across the
# room fills cells (F2's room JSON before and after); Ctrl+Q ends with 0. Real X input; checks through the game's print. Argument: the
# build folder. Needs DISPLAY (xvfb-run).
source "$(dirname "$0")/lib/game_folder.sh" "$@"
require_display
OUT="$WORK/game.out"
mkdir -p "$WORK/internal"
printf 'version\t0.7.18\nfullscreen\tfalse\nresolution_x\t1024.0\nresolution_y\t768.0\nenable_map_editor\ttrue\n' \
  >"$WORK/internal/settings.csv"

# F2 prints the room's JSON; its n-th print, once it is there.
room_json() {  # n
  xdotool key --window "$WIN" F2
  for _ in $(seq 1 100); do
    local line
    line="$(grep -F '"polygon":[' "$OUT" | sed -n "${1}p")"
    [ -n "$line" ] && { echo "$line"; return 0; }
    sleep 0.1
  done
  fail "no room JSON (print $1) after F2"
}
fills() { grep -o '"fill":true' <<<"$1" | wc -l; }

(cd "$WORK" && exec ./dendrell >"$OUT" 2>&1) &
PID=$!
wait_line "game is initialized"
WIN="$(find_window)"
[ -n "$WIN" ] || fail "no window named dendrell"
wait_line "main menu state 1"
sleep 0.3
xdotool key --window "$WIN" space
wait_line "main menu state 2"
sleep 0.8
click 512 384  # PLAY
wait_line "main menu state 3"
sleep 1.5
click 100 16  # Room Editor
wait_line "PRESSED MAP EDITOR"
wait_line "map editor finished loading"
sleep 1
echo "ok: the Room Editor opens and loads"

BEFORE="$(room_json 1)"
xdotool mousemove --window "$WIN" 330 420
sleep 0.3
xdotool mousedown --window "$WIN" 1
for x in $(seq 340 12 700); do
  xdotool mousemove --window "$WIN" "$x" 420
  sleep 0.05
done
xdotool mouseup --window "$WIN" 1
sleep 0.5
AFTER="$(room_json 2)"
[ "$(fills "$AFTER")" -gt "$(fills "$BEFORE")" ] \
  || fail "a Solid drag filled no cell ($(fills "$BEFORE") filled before, $(fills "$AFTER") after)"
echo "ok: a held drag of the tiles tool fills cells"

press_ctrl_q game
[ "$RC" -eq 0 ] || fail "exit code $RC after Ctrl+Q"
echo "ok: Ctrl+Q ends with 0"
