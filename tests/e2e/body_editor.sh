#!/usr/bin/env bash
# The body editor as a player uses it, at 1024 x 768, shaders off, on a
# test level in the tutorial's room with no autosave (the default creature):
# Basic is open and shows the fin icon; a click right of the core places a
# fin (one step, drawn); a second fin left of it is turned by a press-drag,
# deleted by a right-click and restored by Ctrl+Z (the autosave with it); a
# third goes below; Decoration, Paintbrush, swatch 2 and a stroke paint the
# core. Ctrl+Q; the next start says "Loaded autosave." and F2 prints the
# autosave's text from before quitting; a screenshot after reloading shows
# the core in swatch 2. Driven by real X input (xdotool). Argument: the
# build folder. Needs DISPLAY (xvfb-run).
source "$(dirname "$0")/lib/game_folder.sh" "$@"
require_display
source "$HERE/lib/workshop_level.sh"
AUTOSAVE="$WORK/internal/logs/autosaved_creature.json"
write_settings enable_shaders=false open_patterns_on_start=false

right_click() { click "$1" "$2" 3; }
park() { xdotool mousemove --window "$WIN" $((W - 124)) $((H / 5)); }  # over water, away from the creature
steps() { grep -cF "adding step" "$OUT"; }

# The bars along the bottom, where the layout puts their items: the
# category bar (Basic, Organs, Senses, Decoration, Muscles), the open
# category's icons right of it; Decoration puts the paint menu (Paintbrush,
# lights) there and its swatches on a bar above it.
bar_item() { echo "body bar '$1'"; }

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
  until_line '| [' $((n + 1)) press F2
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
# The bars' icons are probed in the shot, which is compared with the
# window's picture taken beside it.
workshop_shown
WITH_WINDOW=1 settled_shot bare
BX=$CX
BY=$CY
python3 "$HERE/lib/screenshot_check.py" "$WORK/bare.window.bmp" "$SHOT" || fail "the screenshot is not the window"
SELECTED='abs(r - 166) + abs(g - 46) + abs(b - 46) < 30'
layout "$(bar_item basic)"
[ "$(count_pixels "$SHOT" "$LX" "$LY" $((LX + LW)) $((LY + LH)) "$SELECTED")" -gt 1000 ] || fail "Basic is not the open category"
layout "$(bar_item fin)"
[ "$(count_pixels "$SHOT" "$LX" "$LY" $((LX + LW)) $((LY + LH)) 'b > 150 and r < b - 30')" -gt 100 ] \
  || fail "no fin icon right of the bar"
echo "ok: the default creature stands in the workshop; Basic is open with its fin icon"

# What a design document holds, for Python checks: the branch records in
# order as `records` and the whole document as `doc`. A failed check names
# each limb's parent, place and angle.
# Looked at again for up to 20 s: on a loaded machine a step line of the
# input before may come late and end the wait for this one, the file
# trailing it.
check_doc() {  # json file, python condition, message
  local limbs tries=0
  until limbs="$(python3 - "$1" "$2" <<'EOF'
import json, sys
doc = json.load(open(sys.argv[1]))
records = [r for section in doc if isinstance(section, list) for r in section
           if isinstance(r, dict) and "branch" in r]
limbs = [r for r in records if "limb" in r]
if not eval(sys.argv[2]):
    print("; ".join(f"parent {r.get('parent')} at {r.get('px')}, {r.get('py')} angle {r.get('angle')}" for r in limbs))
    sys.exit(1)
EOF
)"; do
    tries=$((tries + 1))
    [ "$tries" -ge 100 ] && fail "$3 (limbs: ${limbs:-none})"
    sleep 0.2
  done
}
# Every limb hangs from the core, so each landed where it was clicked.
ON_CORE='all(r["parent"] == 0 for r in limbs)'
# Basic, then its fin icon (once the Basic menu has slid in): a fin in hand.
fin_clicks() {
  click_on "$(bar_item basic)"
  click_on "$(bar_item fin)"
}
hold_fin() { until_next "body tool: limb '" fin_clicks; }
# The limb in hand follows the mouse only in updates without the button
# down: a press taken in the update that also saw the mouse come would
# place it toward where the mouse was before (the bar). The mouse goes
# first, and a screenshot's line shows an update has run since.
hover() {  # x, y
  xdotool mousemove --window "$WIN" "$1" "$2"
  shot
}
hands_free() {  # Muscles, then Basic: the limb tool with nothing in hand
  until_next "body tool: muscles" click_on "$(bar_item muscles)"
  until_next "body category 0" click_on "$(bar_item basic)"
  park
}
# Input that makes one edit, given again only after a long wait (a second
# edit would be one too many): waits for the step it records.
one_step() {  # input...
  UNTIL_RETRY=10 until_line "adding step" $(($(steps) + 1)) "$@"
}

hold_fin
hover $((CX + 60)) "$CY"
one_step click $((CX + 60)) "$CY"
check_doc "$AUTOSAVE" "len(limbs) == 1 and $ON_CORE" "the autosave does not hold one fin on the core"
hands_free
settled_shot right
DRAWN=$(changed "$WORK/bare.bmp" "$BX" "$BY" "$WORK/right.bmp" "$CX" "$CY" 40 -30 120 30)
[ "$DRAWN" -ge 300 ] || fail "the fin is not drawn right of the core ($DRAWN pixels changed)"
echo "ok: a fin clicked right of the core is one step and drawn ($DRAWN pixels)"

hold_fin
hover $((CX - 40)) "$CY"
one_step drag $((CX - 40)) "$CY" $((CX - 91)) $((CY + 40))
TURNED='(lambda a: a % 15 == 0 and a % 360 != 180)(round(limbs[1]["angle"]))'
check_doc "$AUTOSAVE" "len(limbs) == 2 and $ON_CORE and $TURNED" "the second fin is not on the core, turned"
cp "$AUTOSAVE" "$WORK/two.json"
hands_free
settled_shot two
echo "ok: a second fin left of the core, turned by a press-drag"

one_step right_click $((CX - 38)) $((CY + 8))
check_doc "$AUTOSAVE" "len(limbs) == 1" "the right-click did not delete the turned fin"
UNDOS=$(grep -cF "getting undo step" "$OUT")
EVENTS=$(grep -cF "fixture event new_player_creature" "$OUT")
UNTIL_RETRY=10 held ctrl -- until_line "getting undo step" $((UNDOS + 1)) xdotool key --window "$WIN" z
wait_line "fixture event new_player_creature" $((EVENTS + 1))
f2_doc "$WORK/undone.json"
same_text "$WORK/two.json" "$WORK/undone.json" || fail "Ctrl+Z did not bring back the design with two fins"
check_doc "$AUTOSAVE" "len(limbs) == 2" "the autosave still holds the design Ctrl+Z took back"
echo "ok: a right-click deletes the turned fin and Ctrl+Z brings back the same design"

park
settled_shot restored
hold_fin
hover "$CX" $((CY + 50))
one_step click "$CX" $((CY + 50))
check_doc "$AUTOSAVE" "len(limbs) == 3 and $ON_CORE" "the third fin is not on the core"
echo "ok: a third fin below the core"

hands_free
settled_shot three
until_next "body category 3" click_on "$(bar_item decoration)"
PAINTED='abs(r - 173) + abs(g - 44) + abs(b - 23) < 40'
# The lower edge of the swatch, where the layout puts it: the Paintbrush
# tooltip may cover the rest.
swatch_shows() {
  has_line "layout: $(bar_item 'swatch 2') " || return 1
  layout "$(bar_item 'swatch 2')"
  [ "$(count_pixels "$SHOT" $((MX - 16)) $((MY + 12)) $((MX + 16)) $((MY + 22)) "$PAINTED")" -gt 150 ]
}
# The paint menu slides in: a click on Paintbrush it missed is given again.
click_on "$(bar_item paint)"
shot_until swatches 10 swatch_shows || { click_on "$(bar_item paint)"; shot_until swatches 10 swatch_shows; } \
  || fail "no swatch 2 above the paint menu"
stroke() {
  click_on "$(bar_item 'swatch 2')"
  drag "$CX" $((CY - 45)) "$CX" $((CY - 12))
}
one_step stroke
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
