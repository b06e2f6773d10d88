#!/usr/bin/env bash
# A new player's first hour, from a fresh user-data folder, with real X
# input and no debug key. At 1024 x 768: the title, a key, PLAY; the world
# map with the race's dot locked; the tutorial's dot; the pattern book the
# level opens with closed by Escape; each step of the tutorial by its own
# action (a fin from the Basic category, the brain view, Play); the
# creature carried to the goal; the complete bar (shot, checked against the
# window) and its "next >", whose question warns that the unsaved creature
# will be lost; YES; the map shows the race unlocked and the user data
# keeps it. Ctrl+Q. Started again, full screen at 1920 x 1080, with a
# creature saved in between (the racer): the race's dot still takes a
# click; the file window (pictured) loads the racer; Play; the countdown
# shows with no pattern book over it (shot); the racer wins; the race-end
# bar (shot); Escape asks to leave, YES, Ctrl+Q ends with 0. Every wait is
# on the game's own lines or pictures.
# Argument: the build folder.
# Needs DISPLAY (xvfb-run).
source "$(dirname "$0")/lib/game_folder.sh" "$@"
require_display
write_settings  # nothing but the window's size: a new player
UNLOCKS="$WORK/internal/unlocked_levels.txt"

press_ctrl_p_until_shot() {  # Ctrl+P again until the game takes a shot
  rm -f "$SHOT"
  held ctrl -- until_next "saving the screenshot" xdotool key --window "$WIN" p
  SHOTS="$(lines "saving the screenshot")"
}
# Shots until the map's dot at $2, $3 shows as $1 asks: "unlocked", its
# icon's colours; "locked", none while the open tutorial's dot at $4, $5
# shows its own (the world has grown into view).
dot_shows() {  # locked | unlocked, x, y[, open x, open y]
  local n open
  for _ in $(seq 1 20); do
    shot map
    n="$(dot_colours "$WORK/map.bmp" "$2" "$3")"
    if [ "$1" = unlocked ] && [ "$n" -ge 20 ]; then return 0; fi
    if [ "$1" = locked ]; then
      open="$(dot_colours "$WORK/map.bmp" "$4" "$5")"
      [ "$open" -ge 20 ] && { [ "$n" -eq 0 ] && return 0; break; }
    fi
  done
  fail "the dot at $2, $3 does not show $1 ($n red pixels)"
}
step_is() { [ "$(grep -F "set level var 'step' to '" "$OUT" | tail -n 1 | sed "s/.*to '\(.*\)'.*/\1/")" = "$1" ]; }

# --- The first run, 1024 x 768 ---------------------------------------------
start_at_title_buttons game
until_line "main menu state 3" 1 click_on "title 'play'"
source "$HERE/lib/race_play.sh"
read -r TX TY < <(dot tutorials/full/level.mc)
read -r RX RY < <(dot races/drift/level.mc)
dot_shows locked "$RX" "$RY" "$TX" "$TY"
[ -e "$UNLOCKS" ] && fail "a new player already has unlocked levels"
echo "ok: PLAY opens the world map; the tutorial is open and the race locked"

until_line "making new game 'tutorials/full/level.mc'" 1 click "$TX" "$TY"
wait_line "set level var 'step' to 'limb'"
wait_line "adding step, new total : 1"  # the creature stands in the workshop
# The game takes keys once it has loaded: the first shot says so.
press_ctrl_p_until_shot
# The pattern book opens over the creature. Once the workshop shows (the
# File button's grey square at the top right), Escape closes it, and the
# core shows in the middle.
shot_until editing 30 '[ "$(count_pixels "$WORK/editing.bmp" $((W - 56)) 4 $((W - 4)) 56 "abs(r - 77) + abs(g - 77) + abs(b - 77) < 12")" -gt 500 ]' \
  || fail "the workshop's File button does not show"
MENUS="$(lines "main menu state")"
CORE=""
for _ in 1 2 3; do
  press Escape
  for _ in $(seq 1 5); do
    shot editing
    CORE="$(core_at "$WORK/editing.bmp")" && break 2
  done
done
[ -n "$CORE" ] || fail "the core does not show after Escape closed the pattern book"
# The fin goes where the core stands once the camera has come to rest on it.
settled_shot editing
grep -qF "asking:" "$OUT" && fail "Escape asked to leave instead of closing the pattern book"
[ "$(lines "main menu state")" = "$MENUS" ] || fail "Escape reached the main menu under the game"
echo "ok: the tutorial asks for a fin; Escape closes the pattern book over the creature"

# Each step by its own action, as its objective asks; the level's line
# says when a step is passed.
park() { xdotool mousemove --window "$WIN" $((W - 100)) $((H / 5)); }  # over water, off the creature
step_line() { echo "set level var 'step' to '$1'"; }
fin_clicks() {  # Basic, then its fin icon once the menu has slid in
  click_on "body bar 'basic'"
  click_on "body bar 'fin'"
}
until_next "body tool: limb 'fin'" fin_clicks
# Up and left of the core, pointing back from the way the current runs: a
# fin there carries the creature through the goal light whichever motor
# neuron drives it and wherever the room's wave stands.
place_fin() { click $((CX - 42)) $((CY - 42)); park; }
UNTIL_RETRY=10 until_line "$(step_line muscle)" 1 place_fin
echo "ok: a fin from the Basic menu passes the limb step"

# Muscles shows each limb's anchors, red diamonds with a white-ringed red
# dot: a swipe from one on the fin's base to one on its blade makes a muscle.
diamonds_at() {  # bmp, x, y: the upper anchor near the core and the upper one out on the fin
  python3 - "$@" <<'PY'
import struct, sys
data = open(sys.argv[1], "rb").read()
offset, = struct.unpack_from("<I", data, 10)
w, h = struct.unpack_from("<ii", data, 18)
row = (w * 3 + 3) // 4 * 4
cx, cy = int(sys.argv[2]), int(sys.argv[3])
def px(x, y):
    base = offset + (h - 1 - y) * row + 3 * x
    b, g, r = data[base: base + 3]
    return r, g, b
red = lambda r, g, b: r > 200 and g < 110 and b < 110
white = lambda r, g, b: min(r, g, b) > 240
groups = []
for y in range(max(2, cy - 150), min(h - 2, cy + 150)):
    for x in range(max(2, cx - 150), min(w - 2, cx + 150)):
        if not red(*px(x, y)) or not any(white(*px(x + dx, y + dy)) for dx in range(-2, 3) for dy in range(-2, 3)):
            continue
        for g in groups:
            if abs(g[0] / g[2] - x) < 5 and abs(g[1] / g[2] - y) < 5:
                g[0] += x; g[1] += y; g[2] += 1
                break
        else:
            groups.append([x, y, 1])
dots = [(round(g[0] / g[2]), round(g[1] / g[2])) for g in groups if g[2] >= 6]
if len(dots) < 2:
    sys.exit(1)
# Along the fin, from the core out: the nearer half on its base, the rest on
# its blade.
ux, uy = sum(x for x, _ in dots) / len(dots) - cx, sum(y for _, y in dots) / len(dots) - cy
along = sorted(dots, key=lambda d: (d[0] - cx) * ux + (d[1] - cy) * uy)
base = min(along[: len(along) // 2], key=lambda d: d[1], default=None)
blade = min(along[len(along) // 2 :], key=lambda d: d[1], default=None)
if base is None or blade is None:
    sys.exit(1)
print(*base, *blade)
PY
}
until_line "body tool: muscles" 1 click_on "body bar 'muscles'"
park
# The anchors where two shots in a row find them: the camera eases after
# the edit, and a swipe between other anchors makes another muscle. A
# diamond's middle, the mean of its pixels, may come out a pixel apart in
# two shots as the camera ends its easing.
ANCHORS="" SEEN=""
same_anchors() {  # x0 y0 x1 y1 twice, each within a pixel
  local a b i
  read -r -a a <<<"$1"
  read -r -a b <<<"$2"
  [ "${#a[@]}" = 4 ] && [ "${#b[@]}" = 4 ] || return 1
  for i in 0 1 2 3; do [ $((a[i] - b[i])) -le 1 ] && [ $((b[i] - a[i])) -le 1 ] || return 1; done
}
shot_until muscles 20 'SEEN="$ANCHORS"; ANCHORS="$(diamonds_at "$WORK/muscles.bmp" "$CX" "$CY")" && same_anchors "$ANCHORS" "$SEEN"' \
  || fail "Muscles shows no red diamonds standing still on the fin ($ANCHORS)"
read -r MX0 MY0 MX1 MY1 <<<"$ANCHORS"
swipe() { drag "$MX0" "$MY0" "$MX1" "$MY1"; park; }
until_line "$(step_line brain)" 1 swipe
echo "ok: a swipe across the fin's diamonds under Muscles passes the muscle step"

# The brain button toggles the view: a retry waits out a slow frame.
UNTIL_RETRY=10 until_line "$(step_line pacemaker)" 1 click_on "brain 'brain button'"
echo "ok: the brain button passes the brain step"
# The palette slides in: its pacemaker takes a click once it stands.
until_line "setting cell paint : 'pacemaker'" 1 click_on "brain 'pacemaker'"
# An empty tile right of the middle, away from the fin's motor neurons
# (at x -4 and -5, on the fin's side).
read -r PX PY < <(tile_xy 2 -2)
until_line "$(step_line connect)" 1 click "$PX" "$PY"
echo "ok: the pacemaker from the palette painted on an empty tile passes its step"
# The fin's second motor neuron, where the autosave of the creature puts
# it (the first one's beat would carry a fin placed so to the goal light
# as well).
MOTOR="$(python3 - "$WORK/internal/logs/autosaved_creature.json" <<'PY'
import json, sys
motors = [b for b in json.load(open(sys.argv[1]))[4] if b.get("name") == "motor"]
if len(motors) < 2:
    sys.exit(1)
print(motors[1]["x"], motors[1]["z"])
PY
)" || fail "the autosaved creature has no motor neuron"
read -r NX NY < <(tile_xy $MOTOR)
wire() { drag "$PX" "$PY" "$NX" "$NY"; park; }
until_line "$(step_line live)" 1 wire
echo "ok: a drag from the pacemaker onto a motor neuron passes the connect step"
UNTIL_RETRY=10 until_line "[ going live ]" 1 click_on "workshop 'play'"
wait_line "$(step_line goal)"
echo "ok: Play goes live; the creature rides the current"
# The drift plays in the game's own time: a busy machine is given long. A
# creature that never arrives is shot, which prints where it is.
if ! within 300 has_line "level complete: You reached the goal!"; then
  game_alive && shot stuck
  fail "the creature did not reach the goal within 300 s: $(grep -F 'creature pos' "$OUT" | tail -n 1)"
fi
bar_shows none "$WORK/complete_bar.bmp"
echo "ok: the creature reaches the goal and the complete bar comes up, with no times table"

# The bar's "next >" leaves; the creature was never saved, so the
# question says what leaving loses and how to keep it.
until_line "Level script event: 'level_complete_next'" 1 click_on "level end 'next'"
wait_line "will be lost. To keep it, say NO and press Ctrl+S while editing."
until_next "ending game mode" click_on "confirm 'YES'"
wait_line "UNLOCKED LEVEL : Drift Race"
within 5 grep -qsxF "Drift Race" "$UNLOCKS" || fail "the user data does not keep the race unlocked"
dot_shows unlocked "$RX" "$RY"
echo "ok: next > and YES go back to the map, which shows the race unlocked and keeps it"

press_ctrl_q game
[ "$RC" -eq 0 ] || fail "exit code $RC after Ctrl+Q"
ERRORS="$(grep -F "ERROR" "$OUT" || true)"
[ -z "$ERRORS" ] || fail "the first run printed errors: $ERRORS"

# --- Started again, full screen at 1920 x 1080 --------------------------------
sed -i 's/^fullscreen\t.*/fullscreen\ttrue/; s/^resolution_x\t.*/resolution_x\t1920.0/; s/^resolution_y\t.*/resolution_y\t1080.0/' \
  "$WORK/internal/settings.csv"
keep_racer
OUT="$WORK/again.out"
start_game again
WIN="$(find_window)"
[ -n "$WIN" ] || fail "again: no window named dendrell"
read -r W H < <(xdotool getwindowgeometry "$WIN" | awk '/Geometry:/ { split($2, d, "x"); print d[1], d[2] }')
[ "$W" = 1920 ] && [ "$H" = 1080 ] || fail "again: window is ${W}x${H}, expected 1920x1080"
RUN=again  # the shots of this run count its own lines
SHOTS=0
wait_line "main menu state 1"
until_line "main menu state 2" 1 press space
until_line "main menu state 3" 1 click_on "title 'play'"
source "$HERE/lib/race_play.sh"
read -r RX RY < <(dot races/drift/level.mc)
# A locked dot takes no click: the race starting is the kept unlock.
until_line "making new game 'races/drift/level.mc'" 1 click "$RX" "$RY"
wait_line "set level var 'stage' to 'ready'"
wait_line "adding step, new total : 1"  # the creature stands in the workshop
echo "ok: started again at 1920x1080, the race is still unlocked and opens in the workshop"
FILE_SHOT="$WORK/file_window_1920.bmp" load_racer
race_until_won "$WORK/countdown_1920.bmp"
echo "ok: the file window loads the racer; the countdown shows with no pattern book over it"
bar_shows 8000 "$WORK/race_end_1920.bmp"
echo "ok: the racer wins and the race-end bar shows the gold winner's row"

until_next "asking: Return to the main menu?" press Escape
until_next "ending game mode" click_on "confirm 'YES'"
press_ctrl_q again
[ "$RC" -eq 0 ] || fail "again: exit code $RC after Ctrl+Q"
ERRORS="$(grep -F "ERROR" "$OUT" || true)"
[ -z "$ERRORS" ] || fail "the second run printed errors: $ERRORS"
echo "ok: Escape and YES leave the race; Ctrl+Q ends with 0"
