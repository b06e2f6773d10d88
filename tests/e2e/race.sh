#!/usr/bin/env bash
# A race as a player meets it: the title, a key, PLAY; the tutorial's dot;
# Shift+Page Down completes the tutorial, Escape and YES go back to the map,
# which now opens the race (unlocked for this run only). The race's dot
# starts it with the chooser open; slots 0 and 1 each load the drifter
# through the creature file window, and Go! hands them to the level; a
# screenshot of the countdown shows its dark band and the gold "3"; both
# contestants are timed with no "ERROR:" line, and 3 s after "Race over!"
# a screenshot shows the bar with "- Race over! -" and the gold winner's
# row. Escape asks to return to the main menu, YES goes back to the map,
# Ctrl+Q ends with 0. Real X input. Argument: the build folder. Needs
# DISPLAY (xvfb-run).
source "$(dirname "$0")/lib/game_folder.sh" "$@"
require_display
OUT="$WORK/game.out"
mkdir -p "$WORK/internal"
printf 'version\t0.7.18\nfullscreen\tfalse\nresolution_x\t1024.0\nresolution_y\t768.0\n' >"$WORK/internal/settings.csv"
# Without the pattern book open, the first Escape in a level asks to leave.
printf 'open_patterns_on_start\tfalse\n' >>"$WORK/internal/settings.csv"

GOLD='r > 190 and 130 < g < 200 and b < 90'
DARK='r < 25 and g < 25 and b < 25'

press() {
  xdotool keydown --window "$WIN" "$1"
  sleep 0.15
  xdotool keyup --window "$WIN" "$1"
}
# Waits up to $2 seconds for $3 (default 1) lines holding $1.
wait_long() {
  for _ in $(seq 1 $(($2 * 10))); do
    [ "$(grep -cF -- "$1" "$OUT")" -ge "${3:-1}" ] && return 0
    kill -0 "$PID" 2>/dev/null || fail "the game ended while waiting for '$1'"
    sleep 0.1
  done
  fail "no '$1' (x${3:-1}) within $2 s"
}

(cd "$WORK" && exec ./dendrell >"$OUT" 2>&1) &
PID=$!
wait_line "$BANNER"
WIN="$(find_window)"
[ -n "$WIN" ] || fail "no window named dendrell"
read -r W H < <(xdotool getwindowgeometry "$WIN" | awk '/Geometry:/ { split($2, d, "x"); print d[1], d[2] }')
[ "$W" = 1024 ] && [ "$H" = 768 ] || fail "window is ${W}x${H}, expected 1024x768"
wait_line "main menu state 1"
sleep 0.3
press space
wait_line "main menu state 2"
sleep 0.8
click $((W / 2)) $((H / 2))  # PLAY
wait_line "main menu state 3"
sleep 1.5  # the world grows into view

# Where a dot of level coordinates (x, y) sits on the centred world picture.
read -r PW PH < <(python3 -c "import struct, sys; print(*struct.unpack('>II', open(sys.argv[1], 'rb').read()[16:24]))" \
  "$ROOT/data/gfx/unsheeted/map/map_world.png")
dot() {  # level script
  local x y
  x="$(sed -n 's/.*level\.coord_x = \([-0-9.]*\);.*/\1/p' "$ROOT/data/levels/$1")"
  y="$(sed -n 's/.*level\.coord_y = \([-0-9.]*\);.*/\1/p' "$ROOT/data/levels/$1")"
  python3 -c "print(round($W / 2 + $x * $PW / 2), round($H / 2 + $y * $PH / 2))"
}
read -r TX TY < <(dot tutorials/full/level.mc)
read -r RX RY < <(dot races/drift/level.mc)

click "$TX" "$TY"
wait_line "making new game 'tutorials/full/level.mc'"
wait_line "ENCLOSING LEVEL"
sleep 1.5
xdotool keydown --window "$WIN" shift
sleep 0.2
press Next  # Page Down
sleep 0.2
xdotool keyup --window "$WIN" shift
wait_line "level complete"
press Escape
wait_line "Return to the main menu?"
sleep 0.6  # the question takes input after a short delay
click $((W / 2 - 145)) $((H / 2))  # YES
wait_line "ending game mode"
wait_line "UNLOCKED LEVEL : Drift Race"
echo "ok: the completed tutorial opens the race on the map"
sleep 2  # the map comes back

click "$RX" "$RY"
wait_line "making new game 'races/drift/level.mc'"
wait_line "~ activating modal ~"
sleep 1
# Each slot opens the creature file window; the shipped drifter is typed
# and loaded.
n=0
for x in $((W / 2 - 176)) $((W / 2 + 176)); do  # slots 0 and 1
  n=$((n + 1))
  click "$x" $((H / 2 - 10))
  wait_line "opening file window for folder 'creatures/'" "$n"
  wait_line "Fetch request for creatures failed" "$n"  # no server here: the list is the disc's
  sleep 0.3
  xdotool type --window "$WIN" --delay 80 drifter
  sleep 0.3
  press Return
  wait_line "creature chosen: 'drifter'" "$n"
done
sleep 0.5
click $((W / 2 - 187)) $((H / 2 + 153))  # Go!
wait_line "Level script event: 'contestants_chosen'"
echo "ok: two slots and Go! hand the contestants to the level"

sleep 0.6
take_screenshot game 1
BAND="$(count_pixels "$SHOT" 0 $((H / 2 - 50)) 120 $((H / 2 + 90)) "$DARK")"
THREE="$(count_pixels "$SHOT" $((W / 2 - 120)) $((H / 2 - 100)) $((W / 2 + 120)) $((H / 2 + 100)) "$GOLD")"
[ "$BAND" -gt 12000 ] && [ "$THREE" -gt 1500 ] || fail "no countdown band ($BAND dark) or gold 3 ($THREE gold)"
echo "ok: the countdown shows its band and the gold 3"

wait_long "finished in with time" 150 2
wait_long "Show: Race over!" 20
ERRORS="$(sed -n "/making new game 'races\/drift/,\$p" "$OUT" | grep -F "ERROR:")"
[ -z "$ERRORS" ] || fail "the race printed errors: $ERRORS"
echo "ok: both contestants are timed and the race is over, without an error"
sleep 3.5  # the bar comes up 2.7 s after the completion
take_screenshot game 2
BAR="$(count_pixels "$SHOT" 0 $((H - 190)) $((W - 430)) "$H" "$GOLD")"
ROW="$(count_pixels "$SHOT" $((W - 430)) $((H - 190)) "$W" $((H - 143)) "$GOLD")"
[ "$BAR" -gt 100 ] && [ "$ROW" -gt 8000 ] || fail "no race-end bar text ($BAR gold) or gold winner's row ($ROW gold)"
echo "ok: the race-end bar shows its message and the gold winner's row"

for _ in 1 2; do
  press Escape
  sleep 0.5
  grep -qF "Return to the main menu?" <(sed -n "/Race over/,\$p" "$OUT") && break
done
wait_line "Return to the main menu?" 2
sleep 0.6
click $((W / 2 - 145)) $((H / 2))  # YES
wait_line "ending game mode" 2
echo "ok: Escape and YES leave the race for the map"
sleep 1

press_ctrl_q game
[ "$RC" -eq 0 ] || fail "exit code $RC after Ctrl+Q"
echo "ok: Ctrl+Q ends with 0"
