#!/usr/bin/env bash
# A race as a player meets it: the title, a key, PLAY; the tutorial's dot;
# Shift+Page Down completes the tutorial, Escape and YES go back to the map,
# which now opens the race (unlocked for this run only). The race's dot
# starts it with the chooser open; slots 0 and 1 each load the drifter
# through the creature file window, and Go! hands them to the level; a
# screenshot of the countdown shows its dark band and the gold "3"; both
# contestants are timed with no "ERROR" line, and once the bar is up (2.7 s
# after "Race over!") a screenshot shows it with "- Race over! -" and the
# gold winner's row. Escape asks to return to the main menu, YES goes back
# to the map, Ctrl+Q ends with 0. Real X input, repeated until the game's
# own line says it was taken: no fixed pause. Argument: the build folder.
# Needs DISPLAY (xvfb-run).
source "$(dirname "$0")/lib/game_folder.sh" "$@"
require_display
# Without the pattern book open, the first Escape in a level asks to leave.
write_settings open_patterns_on_start=false

GOLD='r > 190 and 130 < g < 200 and b < 90'

# True once $OUT holds $2 lines holding $1, false after $3 seconds.
wait_for_count() {  # line, count, seconds
  for _ in $(seq 1 $(($3 * 10))); do
    [ "$(lines "$1")" -ge "$2" ] && return 0
    kill -0 "$PID" 2>/dev/null || fail "the game ended while waiting for '$1'"
    sleep 0.1
  done
  return 1
}
# Waits up to $2 seconds for $3 (default 1) lines holding $1.
wait_long() {
  for _ in $(seq 1 $(($2 * 10))); do
    [ "$(lines "$1")" -ge "${3:-1}" ] && return 0
    kill -0 "$PID" 2>/dev/null || fail "the game ended while waiting for '$1'"
    sleep 0.1
  done
  fail "no '$1' (x${3:-1}) within $2 s"
}
shift_page_down() {
  xdotool keydown --window "$WIN" shift
  sleep 0.2
  press Next
  sleep 0.2
  xdotool keyup --window "$WIN" shift
}
SHOTS=0  # the game's screenshots so far
# Dark pixels at the band's left end, gold ones round the centre, and
# whether the figure there is a 3: its right edge is drawn from top to
# bottom, its left edge only at its three bars (a 2, a 1 or GO would have
# segments on the left too).
countdown_shows() {  # bmp
  python3 - "$1" "$W" "$H" <<'PY'
import struct, sys
path, w, h = sys.argv[1], int(sys.argv[2]), int(sys.argv[3])
data = open(path, "rb").read()
offset, = struct.unpack_from("<I", data, 10)
bw, bh = struct.unpack_from("<ii", data, 18)
row = (bw * 3 + 3) & ~3
def rgb(x, y):
    base = offset + (bh - 1 - y) * row + 3 * x
    return data[base + 2], data[base + 1], data[base]
dark = sum(1 for y in range(h // 2 - 50, h // 2 + 90) for x in range(0, 120) if max(rgb(x, y)) < 25)
box = [(x, y) for y in range(h // 2 - 100, h // 2 + 100) for x in range(w // 2 - 120, w // 2 + 120)]
gold = sum(1 for x, y in box if (lambda r, g, b: r > 190 and 130 < g < 200 and b < 90)(*rgb(x, y)))
band = range(h // 2 - 70, h // 2 + 115)  # inside the dark band
figure = [(x, y) for y in band for x in range(w // 2 - 120, w // 2 + 120) if max(rgb(x, y)) > 60]
three = False
if figure:
    x0, x1 = min(p[0] for p in figure), max(p[0] for p in figure)
    y0, y1 = min(p[1] for p in figure), max(p[1] for p in figure)
    def cover(inside):
        return len({y for x, y in figure if inside(x)}) / (y1 - y0 + 1)
    three = cover(lambda x: x > x1 - 0.25 * (x1 - x0)) > 0.9 and cover(lambda x: x < x0 + 0.25 * (x1 - x0)) < 0.75
print(dark, gold, int(three))
PY
}

start_at_title_buttons game
until_line "main menu state 3" 1 click $((W / 2)) $((H / 2))  # PLAY, once the buttons take clicks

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

# The world grows into view: the dot takes a click once it is there.
until_line "making new game 'tutorials/full/level.mc'" 1 click "$TX" "$TY"
wait_line "ENCLOSING LEVEL"
until_line "level complete" 1 shift_page_down
until_next "asking: Return to the main menu?" press Escape
# The question listens after a short delay.
until_next "ending game mode" click $((W / 2 - 145)) $((H / 2))  # YES
wait_line "UNLOCKED LEVEL : Drift Race"
echo "ok: the completed tutorial opens the race on the map"

MODALS="$(lines "~ activating modal ~")"
until_line "making new game 'races/drift/level.mc'" 1 click "$RX" "$RY"  # once the map is back
wait_line "~ activating modal ~" $((MODALS + 1))  # the chooser
# Each slot opens the creature file window; the shipped drifter is typed
# and loaded (typed again should the window have missed keys).
n=0
for x in $((W / 2 - 176)) $((W / 2 + 176)); do  # slots 0 and 1
  n=$((n + 1))
  until_line "opening file window for folder 'creatures/'" "$n" click "$x" $((H / 2 - 10))
  wait_line "Fetch request for creatures failed" "$n"  # no server here: the list is the disc's
  chosen=0
  for _ in 1 2 3; do
    xdotool type --window "$WIN" --delay 80 drifter
    press Return
    wait_for_count "creature chosen: 'drifter'" "$n" 5 && { chosen=1; break; }
    for _ in $(seq 1 12); do press BackSpace; done
  done
  [ "$chosen" = 1 ] || fail "slot $n: the drifter was not chosen"
done
# The countdown runs on the dish's clock. Its first picture, the gold 3,
# shows for about 66 updates, too short for a slow machine's screenshots:
# steps down the speed slider stop that clock on it at 0% (three would do;
# more change nothing, should two fall in one frame), three steps up let
# it go on. The steps follow the click in one xdotool run, so no polling
# stands between them; while the chooser is still open they change nothing.
go_and_stop_the_clock() {
  local x=$((W / 2 - 187)) y=$((H / 2 + 153)) steps=()  # Go!
  for _ in 1 2 3 4 5 6; do
    steps+=(keydown --window "$WIN" bracketleft sleep 0.1 keyup --window "$WIN" bracketleft sleep 0.1)
  done
  xdotool mousemove --window "$WIN" "$x" "$y" sleep 0.2 mousedown --window "$WIN" 1 sleep 0.15 \
    mouseup --window "$WIN" 1 sleep 0.05 "${steps[@]}"
}
until_line "Level script event: 'contestants_chosen'" 1 go_and_stop_the_clock
wait_line "set level var 'stage' to 'countdown'"
echo "ok: two slots and Go! hand the contestants to the level"
# Shots until the 3 has slid in and faded up.
SEEN=""
for _ in $(seq 1 15); do
  SHOTS=$((SHOTS + 1))
  take_screenshot game "$SHOTS"
  read -r BAND GOLD_N THREE < <(countdown_shows "$SHOT")
  SEEN="$SEEN [$BAND dark, $GOLD_N gold, 3: $THREE]"
  [ "$BAND" -gt 12000 ] && [ "$GOLD_N" -gt 1500 ] && [ "$THREE" = 1 ] && break
done
[ "$BAND" -gt 12000 ] && [ "$GOLD_N" -gt 1500 ] && [ "$THREE" = 1 ] || fail "no countdown band with the gold 3:$SEEN"
for _ in 1 2 3; do press bracketright; done
echo "ok: the countdown shows its band and the gold 3"

wait_long "finished in with time" 150 2
wait_long "Show: Race over!" 20
ERRORS="$(sed -n "/making new game 'races\/drift/,\$p" "$OUT" | grep -F "ERROR")"
[ -z "$ERRORS" ] || fail "the race printed errors: $ERRORS"
echo "ok: both contestants are timed and the race is over, without an error"
# The bar comes up 2.7 s after the completion: shots until it shows.
wait_long "level complete: Race over!" 5
for _ in $(seq 1 8); do
  SHOTS=$((SHOTS + 1))
  take_screenshot game "$SHOTS"
  BAR="$(count_pixels "$SHOT" 0 $((H - 190)) $((W - 430)) "$H" "$GOLD")"
  ROW="$(count_pixels "$SHOT" $((W - 430)) $((H - 190)) "$W" $((H - 143)) "$GOLD")"
  [ "$BAR" -gt 100 ] && [ "$ROW" -gt 8000 ] && break
  sleep 1
done
[ "$BAR" -gt 100 ] && [ "$ROW" -gt 8000 ] || fail "no race-end bar text ($BAR gold) or gold winner's row ($ROW gold)"
echo "ok: the race-end bar shows its message and the gold winner's row"

# The first Escape may only leave the live view.
until_next "asking: Return to the main menu?" press Escape
until_next "ending game mode" click $((W / 2 - 145)) $((H / 2))  # YES
echo "ok: Escape and YES leave the race for the map"

xdotool keydown --window "$WIN" ctrl
until_line "ending with grace" 1 xdotool key --window "$WIN" q
xdotool keyup --window "$WIN" ctrl 2>/dev/null  # the window may be gone already
wait_exit game
[ "$RC" -eq 0 ] || fail "exit code $RC after Ctrl+Q"
echo "ok: Ctrl+Q ends with 0"
