#!/usr/bin/env bash
# Brain editing as a player does it, in the workshop's fixture level with a
# finned creature restored from the autosave: the brain button opens brain
# mode; a palette item and clicks on two empty tiles paint two somas, which
# the autosave gains; a drag from one to the other grows an axon with a
# synapse, and the brain view matches its golden image; Z and the left
# button held on the first soma light it and, through the synapse, the
# second; a Ctrl-drag moves the second soma and the axon grows back to it
# with its synapse; a right click on the axon removes it; Space goes live
# with the brain view still open. Driven by real X input (xdotool).
# Argument: the build folder. Needs DISPLAY (xvfb-run).
# DENDRELL_UPDATE_GOLDEN=1 rewrites the golden.
source "$(dirname "$0")/lib/game_folder.sh" "$@"
require_display
source "$HERE/lib/workshop_level.sh"
AUTOSAVE="$WORK/internal/logs/autosaved_creature.json"
GOLDEN="$ROOT/tests/fixtures/golden/brain_editor_view.png"
mkdir -p "$WORK/internal/logs"
write_settings open_patterns_on_start=false
cp "$ROOT/tests/fixtures/creatures/limb_creature.json" "$AUTOSAVE"

# True once the autosave holds at least $2 (or, with $3 "most", at most $2)
# brain records that pass the Python test $1 on b, false after ${4:-10} s;
# one polling process, as a Python start costs more than a look.
autosave_holds() {
  python3 - "$AUTOSAVE" "$1" "$2" "${3:-least}" "${4:-10}" <<'PY'
import json, sys, time
path, test, want, how, wait = sys.argv[1], sys.argv[2], int(sys.argv[3]), sys.argv[4], float(sys.argv[5])
def count():
    try:
        brain = json.load(open(path))[4]
    except (OSError, ValueError, IndexError):
        return None
    return sum(1 for b in brain if eval(test))
end = time.time() + wait
while time.time() < end:
    n = count()
    if n is not None and (n <= want if how == "most" else n >= want):
        sys.exit(0)
    time.sleep(0.1)
print("the autosave holds", count(), "records with", test)
sys.exit(1)
PY
}
wait_autosaved() {  # as autosave_holds, failing after 10 s
  autosave_holds "$@" || fail "the autosave does not hold at ${3:-least} $2 records with $1 after 10 s"
}
# The brain records of the autosaved creature that pass the Python test $1 on b.
autosaved() {
  python3 - "$AUTOSAVE" "$1" <<'PY'
import json, sys
print(sum(1 for b in json.load(open(sys.argv[1]))[4] if eval(sys.argv[2])))
PY
}
# Lit pixels (the yellow of an excited cell) in a 30-pixel box around x, y
# of the last screenshot.
lit_near() {  # x, y
  count_pixels "$SHOT" $(($1 - 15)) $(($2 - 15)) $(($1 + 15)) $(($2 + 15)) "r > 170 and g > 140 and b < 130"
}
# A drag repeated until the game records an undo step for it: a frame
# slower than the pauses above sees the press on the way, where it grows or
# moves nothing, so the drag is simply made again. With $5 "ctrl" Ctrl is
# held through it.
drag_until_step() {  # from x, y to x, y[, ctrl]
  local held_keys=()
  [ "${5:-}" = ctrl ] && held_keys=(ctrl)
  UNTIL_RETRY=10 held "${held_keys[@]}" -- until_next "adding step, new total" drag "$1" "$2" "$3" "$4"
}

start_tutorial game
wait_line "Loaded autosave."
somas=$(autosaved "'name' in b")
# The brain view around the grid's centre: the golden's box.
read -r GX GY < <(tile_xy 0 0)
VIEW=($((GX - 168)) $((GY - 107)) $((GX + 164)) $((GY + 113)))
# The game's own screenshot, taken until it matches the golden brain view
# (the axon's growth plays out first, over more time on a slow machine).
matches_golden() {
  python3 "$HERE/lib/golden_blocks.py" "$SHOT" "$GOLDEN" "${VIEW[@]}" "${DENDRELL_UPDATE_GOLDEN:-}" >"$WORK/golden.log"
}

# The brain button; the fixture level sees the brain view take the window.
UNTIL_RETRY=10 until_line "set level var 'focus' to '0" 1 click_on "brain 'brain button'"  # a toggle: no quick repeat
echo "ok: the brain button opens brain mode"

# The palette slides in from the right: its neuron takes a click once it
# stands there.
until_line "setting cell paint : 'neuron'" 1 click_on "brain 'neuron'"
read -r AX AY < <(tile_xy -2 0)
read -r BX BY < <(tile_xy 2 0)
# Each soma is painted by a click on its tile, repeated until the autosave
# holds a soma there (a click on a painted soma of the same type changes
# nothing).
paint() {  # x, y, cube x, z
  for _ in 1 2 3 4 5; do
    click "$1" "$2"
    autosave_holds "'name' in b and b.get('x') == $3 and b.get('z') == $4" 1 least 3 >/dev/null && return 0
  done
  fail "no soma painted at $1, $2"
}
paint "$AX" "$AY" -2 0
paint "$BX" "$BY" 2 0
wait_autosaved "'name' in b" $((somas + 2)) most
echo "ok: two clicks paint two somas and the autosave gains them"

drag_until_step "$AX" "$AY" "$BX" "$BY"
wait_autosaved "'syns' in b" 1
# Off the grid no tool draws its pointer (the screenshot's Ctrl arms the move tool).
xdotool mousemove --window "$WIN" $((W * 300 / 1024)) $((H - 118))
# A new golden waits out the axon's growth: the view as one shot shows it
# matches the shot before.
still_view() {
  python3 "$HERE/lib/golden_blocks.py" "$SHOT" "$WORK/view_before.png" "${VIEW[@]}" >/dev/null 2>&1 && return 0
  python3 "$HERE/lib/golden_blocks.py" "$SHOT" "$WORK/view_before.png" "${VIEW[@]}" update >/dev/null
  return 1
}
[ -z "${DENDRELL_UPDATE_GOLDEN:-}" ] || shot_until view 30 still_view || fail "the brain view did not stand still"
shot_until view 30 matches_golden || { cat "$WORK/golden.log"; fail "the brain view differs from its golden image"; }
[ "$(lit_near "$BX" "$BY")" -eq 0 ] || fail "the second soma is lit before any stimulation"
echo "ok: a drag from one soma to the other grows an axon with a synapse"
echo "ok: the brain view matches its golden image"

# Z arms the stimulator; the left button held on the first soma excites it,
# and its spikes excite the second. The window is watched through the X
# server (the screenshot key's Ctrl would hand the mouse to the move tool):
# each soma must show lit at some moment within 20 s.
press z
xdotool mousemove --window "$WIN" "$AX" "$AY"
sleep "$SETTLE"
xdotool mousedown --window "$WIN" 1
python3 - "$HERE/lib" "$WIN" "$AX" "$AY" "$BX" "$BY" <<'PY' || { xdotool mouseup --window "$WIN" 1; fail "a soma did not light up"; }
import sys, time
sys.path.insert(0, sys.argv[1])
from screenshot_check import window_pixels
window, (ax, ay, bx, by) = int(sys.argv[2], 0), map(int, sys.argv[3:7])
def lit(x, y):  # the yellow of an excited cell in a 30-pixel box around x, y
    _, _, pixels = window_pixels(window, (x - 15, y - 15, 30, 30))
    return sum(1 for r, g, b in pixels if r > 170 and g > 140 and b < 130) > 50
seen = {"the stimulated soma": False, "the soma behind the synapse": False}
end = time.time() + 20
while time.time() < end and not all(seen.values()):
    seen["the stimulated soma"] |= lit(ax, ay)
    seen["the soma behind the synapse"] |= lit(bx, by)
    time.sleep(0.05)
for name, ok in seen.items():
    if not ok:
        print(name, "never lit up")
sys.exit(0 if all(seen.values()) else 1)
PY
xdotool mouseup --window "$WIN" 1
press z
echo "ok: Z and a held left button light the first soma and, through the synapse, the second"

read -r CX CY < <(tile_xy 2 -1)
drag_until_step "$BX" "$BY" "$CX" "$CY" ctrl
wait_autosaved "b.get('x') == 2 and b.get('z') == -1 and 'name' in b" 1
python3 - "$AUTOSAVE" <<'PY' || fail "the axon did not grow back to the moved soma"
import json, sys
brain = json.load(open(sys.argv[1]))[4]
moved = [b["id"] for b in brain if b.get("name") and b["x"] == 2 and b["z"] == -1]
posts = [s["post"] for b in brain for s in b.get("syns", [])]
sys.exit(0 if moved and moved[0] in posts else 1)
PY
echo "ok: a Ctrl-drag moves the second soma and the axon grows back to it with its synapse"

read -r MX MY < <(tile_xy 0 -1)  # the middle of the regrown axon
click "$MX" "$MY" 3
wait_autosaved "'syns' in b" 0 most
echo "ok: a right click on the axon removes it with its synapse"

UNTIL_RETRY=10 until_line "[ going live ]" 1 press space  # a toggle: no quick repeat
# The ganglion's blue fills the brain view while live too.
shot_until live 20 'blue=$(count_pixels "$SHOT" "${VIEW[@]}" "abs(r - 93) < 20 and abs(g - 125) < 20 and abs(b - 168) < 20"); [ "$blue" -gt 40000 ]' \
  || fail "the brain view is gone while live ($blue blue pixels)"
echo "ok: Space goes live with the brain view open"

grep -F "ERROR" "$OUT" | grep -iE "missing|could not be read|FAILED to LOAD" && fail "a file was missing"
press_ctrl_q game
[ "$RC" -eq 0 ] || fail "exit code $RC after Ctrl+Q"
echo "ok: Ctrl+Q ends gracefully"
