#!/usr/bin/env bash
# The workshop's help panels and the level-complete bar as a player meets
# them: a fixture level (every event printed) and an autosaved creature; H
# opens the pattern book, a click on its first entry opens that manual, two
# Right keys turn to the page with a popout, which shows its animation beside
# the manual. Shift+Page Down completes the level: the bar comes up with its
# message, and its "< back" button reaches the level script. Ctrl+Q ends
# with 0. Real X input. Argument: the build folder. Needs DISPLAY (xvfb-run).
source "$(dirname "$0")/lib/game_folder.sh" "$@"
require_display
source "$HERE/lib/workshop_level.sh"
mkdir -p "$WORK/internal/logs"
printf 'version\t0.7.18\nfullscreen\tfalse\nresolution_x\t1024.0\nresolution_y\t768.0\nenable_shaders\tfalse\n' \
  >"$WORK/internal/settings.csv"
printf 'open_patterns_on_start\tfalse\n' >>"$WORK/internal/settings.csv"
cp "$ROOT/tests/fixtures/creatures/game_creature.json" "$WORK/internal/logs/autosaved_creature.json"

SHOTS=0
shot() {
  SHOTS=$((SHOTS + 1))
  take_screenshot game "$SHOTS"
}
GREY='r > 180 and g > 180 and b > 180'
GOLD='r > 190 and 130 < g < 200 and b < 90'
TEAL='abs(r - 36) < 8 and abs(g - 64) < 8 and abs(b - 71) < 8'

start_tutorial game
wait_line "Loaded autosave."

until_next "- toggling pattern book" press h
# The book's entries take clicks once it has faded in.
until_next "---- opening pattern" click 274 165  # its first entry: the manual "basics"
sleep 1
press Right
sleep 0.4
press Right
# The popout right of the manual: the animation's pale limbs on its teal.
for _ in $(seq 1 20); do
  shot
  [ "$(count_pixels "$SHOT" 690 134 860 254 "$GREY")" -gt 200 ] && break
  sleep 0.2
done
[ "$(count_pixels "$SHOT" 690 134 860 254 "$GREY")" -gt 200 ] || fail "no popout beside the manual's third page"
[ "$(count_pixels "$SHOT" 690 134 860 254 "$TEAL")" -gt 2000 ] || fail "the popout shows no animation"
echo "ok: H, the book's entry and two pages on show the page's popout"

press Escape  # the manual
sleep 0.5
xdotool keydown --window "$WIN" shift
sleep 0.2
press Next  # Page Down
sleep 0.2
xdotool keyup --window "$WIN" shift
wait_line "level complete"
# The bar fades in 2.7 s after the completion (its timing is a unit test's).
for _ in $(seq 1 20); do
  shot
  [ "$(count_pixels "$SHOT" 430 632 595 648 "$GOLD")" -gt 20 ] && break
  sleep 0.3
done
[ "$(count_pixels "$SHOT" 430 632 595 648 "$GOLD")" -gt 20 ] || fail "no '- Level complete! -' on a bar"
[ "$(count_pixels "$SHOT" 405 703 460 718 "$GOLD")" -gt 10 ] || fail "no '< back' on the bar"
click 432 690  # "< back"
wait_line "fixture event level_complete_back"
echo "ok: Shift+Page Down brings the bar and '< back' reaches the level script"

press_ctrl_q game
[ "$RC" -eq 0 ] || fail "exit code $RC after Ctrl+Q"
echo "ok: Ctrl+Q ends gracefully"
