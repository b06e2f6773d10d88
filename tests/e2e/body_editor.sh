#!/usr/bin/env bash
# The body editor as a player uses it, at 1024 x 768, shaders off, on a
# test level in the tutorial's room with no autosave (the default creature):
# Basic is open and shows the fin icon; a click right of the core places a
# fin (one step, drawn); a second fin left of it is turned by a press-drag,
# deleted by a right-click and restored by Ctrl+Z; a third goes below;
# Decoration, Paintbrush, swatch 2 and a stroke paint the core. Ctrl+Q; the
# next start says "Loaded autosave." and F2 prints the autosave's text from
# before quitting; a screenshot after reloading shows the core in swatch 2.
# Driven by real X input (xdotool). Argument: the build folder. Needs
# DISPLAY (xvfb-run).
source "$(dirname "$0")/lib/game_folder.sh" "$@"
require_display
source "$HERE/lib/workshop_level.sh"
AUTOSAVE="$WORK/internal/logs/autosaved_creature.json"
write_settings enable_shaders=false open_patterns_on_start=false

with_ctrl() {  # Ctrl held across updates while the keys $@ are hit
  xdotool keydown --window "$WIN" ctrl
  sleep 0.3
  xdotool key --window "$WIN" "$@"
  sleep 0.3
  xdotool keyup --window "$WIN" ctrl
}
# The tools see a press only when an update finds the button down: a
# button is held long enough for a slow update to see it.
HOLD=0.5
click() {  # window-relative x, y; $3: the X button (1 by default)
  xdotool mousemove --window "$WIN" "$1" "$2"
  sleep 0.2
  xdotool mousedown --window "$WIN" "${3:-1}"
  sleep "$HOLD"
  xdotool mouseup --window "$WIN" "${3:-1}"
}
right_click() { click "$1" "$2" 3; }
# A press at $1,$2 dragged in small steps to $3,$4 and released there.
drag() {
  local i
  xdotool mousemove --window "$WIN" "$1" "$2"
  sleep 0.2
  xdotool mousedown --window "$WIN" 1
  sleep "$HOLD"
  for i in 1 2 3 4 5 6 7 8; do
    xdotool mousemove --window "$WIN" $(($1 + ($3 - $1) * i / 8)) $(($2 + ($4 - $2) * i / 8))
    sleep 0.05
  done
  sleep "$HOLD"
  xdotool mouseup --window "$WIN" 1
}
park() { xdotool mousemove --window "$WIN" 900 150; }  # over water, away from the creature
steps() { grep -cF "adding step" "$OUT"; }

# The bars along the bottom: 60-pixel items 4 apart. Category bar: Basic,
# Organs, Senses, Decoration, Muscles (324 wide); the open category's icons
# follow right of it; Decoration puts the paint menu (Paintbrush, lights)
# there and its swatches (48 wide, 4 apart) on a bar above it.
BAR_Y=$((768 - 30))
item_x() { echo $((4 + 64 * $1 + 30)); }
BASIC_X=$(item_x 0)
DECORATION_X=$(item_x 3)
MUSCLES_X=$(item_x 4)
AFTER_BAR_X=$((324 + 4 + 30))  # the first icon right of the bar
SWATCH_Y=$((768 - 60 - 30))
swatch_x() { echo $((324 + 4 + 52 * $1 + 24)); }

SHOTS=0
shot() {  # a screenshot, kept as $WORK/$1.bmp
  SHOTS=$((SHOTS + 1))
  take_screenshot "$RUN" "$SHOTS"
  cp "$SHOT" "$WORK/$1.bmp"
}
# Pixels that differ clearly between two screenshots in a box given
# relative to an anchor in each (the core, which the camera moves). A pixel
# matching one of its neighbours in the other shot is the same: the camera
# rests at a fraction of a pixel, and a thin line may land one pixel over.
changed() {  # bmp, anchor x, y, bmp, anchor x, y, box x0, y0, x1, y1
  python3 - "$@" <<'EOF'
import struct, sys
def load(path):
    data = open(path, "rb").read()
    offset, = struct.unpack_from("<I", data, 10)
    w, h = struct.unpack_from("<ii", data, 18)
    row = (w * 3 + 3) // 4 * 4
    def at(x, y):
        p = offset + (h - 1 - y) * row + 3 * x
        return data[p:p + 3]
    return at
a, b = load(sys.argv[1]), load(sys.argv[4])
ax, ay, bx, by, x0, y0, x1, y1 = map(int, sys.argv[2:4] + sys.argv[5:11])
near = lambda p, q: sum(abs(p[i] - q[i]) for i in range(3)) <= 60
def moved(p, at, x, y):  # p matches no pixel around x, y of the shot at
    return not any(near(p, at(x + dx, y + dy)) for dx in (-1, 0, 1) for dy in (-1, 0, 1))
n = 0
for y in range(y0, y1):
    for x in range(x0, x1):
        pa, pb = a(ax + x, ay + y), b(bx + x, by + y)
        if not near(pa, pb) and moved(pa, b, bx + x, by + y) and moved(pb, a, ax + x, ay + y):
            n += 1
print(n)
EOF
}
# F2 logs the player creature's document: it is written to $1.
f2_doc() {  # file
  local n
  n=$(grep -c '^| \[' "$OUT")
  press F2
  for _ in $(seq 1 100); do
    [ "$(grep -c '^| \[' "$OUT")" -gt "$n" ] && break
    sleep 0.1
  done
  grep '^| \[' "$OUT" | sed -n "$((n + 1))p" | sed 's/^| //' | tr -d '\n' >"$1"
  [ -s "$1" ] || fail "F2 printed no document"
}
same_text() { [ "$(tr -d '\n' <"$1")" = "$(tr -d '\n' <"$2")" ]; }

start_run() {  # $1: the run's name
  RUN="$1"
  SHOTS=0
  start_tutorial "$1"
}

start_run first
grep -qF "Loaded autosave." "$OUT" && fail "an autosave was loaded"
park
settled_shot bare
BX=$CX
BY=$CY
python3 "$HERE/lib/screenshot_check.py" "$WIN" "$SHOT" || fail "the screenshot is not the window"
SELECTED='abs(r - 166) + abs(g - 46) + abs(b - 46) < 30'
[ "$(count_pixels "$SHOT" 4 708 64 768 "$SELECTED")" -gt 1000 ] || fail "Basic is not the open category"
[ "$(count_pixels "$SHOT" 328 708 388 768 'b > 150 and r < b - 30')" -gt 100 ] || fail "no fin icon right of the bar"
echo "ok: the default creature stands in the workshop; Basic is open with its fin icon"

# What a design document holds, for Python checks: the branch records in
# order as `records` and the whole document as `doc`.
check_doc() {  # json file, python condition, message
  python3 - "$1" "$2" <<'EOF' || fail "$3"
import json, sys
doc = json.load(open(sys.argv[1]))
records = [r for section in doc if isinstance(section, list) for r in section
           if isinstance(r, dict) and "branch" in r]
limbs = [r for r in records if "limb" in r]
sys.exit(0 if eval(sys.argv[2]) else 1)
EOF
}
# Every limb hangs from the core, so each landed where it was clicked.
ON_CORE='all(r["parent"] == 0 for r in limbs)'
hold_fin() {  # Basic, then its fin icon: a fin in hand
  click "$BASIC_X" "$BAR_Y"
  click "$AFTER_BAR_X" "$BAR_Y"
}
hands_free() {  # Muscles, then Basic: the limb tool with nothing in hand
  click "$MUSCLES_X" "$BAR_Y"
  click "$BASIC_X" "$BAR_Y"
  park
}

STEPS=$(steps)
hold_fin
click $((CX + 60)) "$CY"
wait_line "adding step" $((STEPS + 1))
check_doc "$AUTOSAVE" "len(limbs) == 1 and $ON_CORE" "the autosave does not hold one fin on the core"
hands_free
settled_shot right
DRAWN=$(changed "$WORK/bare.bmp" "$BX" "$BY" "$WORK/right.bmp" "$CX" "$CY" 40 -30 120 30)
[ "$DRAWN" -ge 300 ] || fail "the fin is not drawn right of the core ($DRAWN pixels changed)"
echo "ok: a fin clicked right of the core is one step and drawn ($DRAWN pixels)"

STEPS=$(steps)
hold_fin
drag $((CX - 40)) "$CY" $((CX - 91)) $((CY + 40))
wait_line "adding step" $((STEPS + 1))
TURNED='(lambda a: a % 15 == 0 and a % 360 != 180)(round(limbs[1]["angle"]))'
check_doc "$AUTOSAVE" "len(limbs) == 2 and $ON_CORE and $TURNED" "the second fin is not on the core, turned"
cp "$AUTOSAVE" "$WORK/two.json"
hands_free
settled_shot two
echo "ok: a second fin left of the core, turned by a press-drag"

STEPS=$(steps)
right_click $((CX - 38)) $((CY + 8))
wait_line "adding step" $((STEPS + 1))
check_doc "$AUTOSAVE" "len(limbs) == 1" "the right-click did not delete the turned fin"
UNDOS=$(grep -cF "getting undo step" "$OUT")
EVENTS=$(grep -cF "fixture event new_player_creature" "$OUT")
with_ctrl z
wait_line "getting undo step" $((UNDOS + 1))
wait_line "fixture event new_player_creature" $((EVENTS + 1))
f2_doc "$WORK/undone.json"
same_text "$WORK/two.json" "$WORK/undone.json" || fail "Ctrl+Z did not bring back the design with two fins"
echo "ok: a right-click deletes the turned fin and Ctrl+Z brings back the same design"

park
settled_shot restored
STEPS=$(steps)
hold_fin
click "$CX" $((CY + 50))
wait_line "adding step" $((STEPS + 1))
check_doc "$AUTOSAVE" "len(limbs) == 3 and $ON_CORE" "the third fin is not on the core"
echo "ok: a third fin below the core"

hands_free
settled_shot three
STEPS=$(steps)
click "$DECORATION_X" "$BAR_Y"
click "$AFTER_BAR_X" "$BAR_Y"  # Paintbrush
PAINTED='abs(r - 173) + abs(g - 44) + abs(b - 23) < 40'
shot swatches
# The lower edge of the swatch: the Paintbrush tooltip may cover the rest.
[ "$(count_pixels "$SHOT" $(($(swatch_x 2) - 16)) $((SWATCH_Y + 12)) $(($(swatch_x 2) + 16)) $((SWATCH_Y + 22)) "$PAINTED")" \
  -gt 150 ] || fail "no swatch 2 above the paint menu"
click "$(swatch_x 2)" "$SWATCH_Y"
drag "$CX" $((CY - 45)) "$CX" $((CY - 12))
wait_line "adding step" $((STEPS + 1))
RED='(lambda c: [round(c[k] * 255) for k in "rgb"] == [0xAD, 0x2C, 0x17])'
check_doc "$AUTOSAVE" "$RED(records[0]['col']) and all('col' not in r for r in records[1:]) and len(limbs) == 3" \
  "the stroke did not paint the core alone in swatch 2"
echo "ok: Decoration, Paintbrush, swatch 2 and a stroke paint the core"

hands_free
settled_shot before_quit
cp "$AUTOSAVE" "$WORK/quit.json"
press_ctrl_q first
[ "$RC" -eq 0 ] || fail "exit code $RC after Ctrl+Q"
echo "ok: Ctrl+Q ends gracefully"

start_run second
wait_line "Loaded autosave."
park
settled_shot reloaded
# The reloaded design is the one saved: its core drawn in swatch 2, and F2
# prints the autosave's text from before quitting. (Counting each colour's
# pixels against the shot before quitting failed on the water's light.)
RED=$(count_pixels "$WORK/reloaded.bmp" $((CX - 40)) $((CY - 40)) $((CX + 40)) $((CY + 40)) "$PAINTED")
[ "$RED" -gt 500 ] || fail "the reloaded core is not drawn in swatch 2 ($RED pixels)"
f2_doc "$WORK/reloaded.json"
same_text "$WORK/quit.json" "$WORK/reloaded.json" || fail "F2 does not print the autosave's text from before quitting"
echo "ok: the next start loads the autosave, and F2 prints its text"
press_ctrl_q second
[ "$RC" -eq 0 ] || fail "exit code $RC after the second Ctrl+Q"
