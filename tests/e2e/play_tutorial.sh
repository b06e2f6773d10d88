#!/usr/bin/env bash
# The tutorial as a player starts it: the title, a key, TUTORIAL; the level
# loads its room and the player's creature (the autosaved design: a core
# alone cannot go live) and asks for a limb first; a screenshot shows the
# room and its backdrop with the creature near the middle; Escape closes the
# pattern book the workshop opens with, Space goes live (the steps skip to
# the drift) and the current carries the creature off (the level says so), a
# second screenshot differs; Escape goes back to editing, Escape again asks
# to leave and YES returns to the menu, where Escape brings the title
# buttons; Ctrl+Q ends with 0. Driven by real X input (xdotool). Argument:
# the build folder. Needs DISPLAY (xvfb-run).
source "$(dirname "$0")/lib/game_folder.sh" "$@"
require_display
write_settings
mkdir -p "$WORK/internal/logs"
cp "$ROOT/tests/fixtures/creatures/game_creature.json" "$WORK/internal/logs/autosaved_creature.json"

start_tutorial game
wait_line "making new game 'tutorials/full/level.mc'"
wait_line "running level init script"
wait_line "finished level init script"
wait_line "ENCLOSING LEVEL"
wait_line "setting player creature as"
wait_line "Loaded autosave."
wait_line "set level var 'step' to 'limb'"
echo "ok: TUTORIAL loads the level, its room and the autosaved creature, and asks for a limb first"

# Rock, backdrop and the creature show once the fade from black and the
# camera have settled: screenshots, once the workshop's bars, the objective
# and the pattern book stand fully shown, until one does. The window's
# picture is taken with each, for the comparison.
room_shows() {
python3 - "$SHOT" <<'EOF'
import struct, sys
data = open(sys.argv[1], "rb").read()
offset, = struct.unpack_from("<I", data, 10)
w, h = struct.unpack_from("<ii", data, 18)
row = (w * 3 + 3) // 4 * 4
def pixel(x, y):  # top-first
    b, g, r = data[offset + (h - 1 - y) * row + x * 3: offset + (h - 1 - y) * row + x * 3 + 3]
    return r, g, b
colours = {}
for y in range(0, h, 4):
    for x in range(0, w, 4):
        p = pixel(x, y)
        colours[p] = colours.get(p, 0) + 1
# Rock (the room's cells and its border) is brownish, the backdrop blue.
rock = sum(n for (r, g, b), n in colours.items() if r > b and r > 30)
water = sum(n for (r, g, b), n in colours.items() if b > r + 10)
total = sum(colours.values())
print("rock %.2f water %.2f" % (rock / total, water / total))
if rock < total * 0.02 or water < total * 0.05:
    sys.exit(1)
# The creature's core is pale: some pale pixels lie in the middle third.
pale = 0
for y in range(h // 3, 2 * h // 3, 2):
    for x in range(w // 3, 2 * w // 3, 2):
        r, g, b = pixel(x, y)
        if min(r, g, b) > 150:
            pale += 1
print("pale pixels near the centre:", pale)
if pale < 3:
    sys.exit(1)
EOF
}
workshop_shown "workshop 'objective'" "help panel '"{basics,oscillator,reflex,steering}"/'"
shot_until editing 60 'window_shot editing && room_shows' || fail "the room does not show as expected"
python3 "$HERE/lib/screenshot_check.py" "$WORK/editing.window.bmp" "$SHOT" || fail "the screenshot is not the window"
echo "ok: the screenshot shows rock, backdrop and the creature near the centre"

press Escape  # the pattern book
# Space and Escape toggle: sent again only after a long wait.
UNTIL_RETRY=10 until_line "[ going live ]" 1 press space
wait_line "set level var 'step' to 'goal'"
wait_line "set level var 'stage' to 'drifting'"
echo "ok: Space goes live, skipping to the drift, and the current carries the creature off"
shot
cmp -s "$SHOT" "$WORK/editing.bmp" && fail "the live screenshot equals the editing one"
echo "ok: the live view differs"

UNTIL_RETRY=10 until_line "[ you are loved ]" 1 press Escape
UNTIL_RETRY=10 until_line "Return to the main menu?" 1 press Escape
# The question takes input after a short delay.
until_line "ending game mode" 1 click_on "confirm 'YES'"
echo "ok: Escape goes back to editing, then asks to leave; YES ends the game"
until_line "main menu state 2" 2 press Escape
echo "ok: the menu is current again"

grep -F "ERROR" "$OUT" | grep -iE "missing|could not be read|FAILED to LOAD" && fail "a file was missing"
press_ctrl_q game
[ "$RC" -eq 0 ] || fail "exit code $RC after Ctrl+Q"
echo "ok: Ctrl+Q ends gracefully"
