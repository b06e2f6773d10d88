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

GREY='r > 180 and g > 180 and b > 180'
GOLD='r > 190 and 130 < g < 200 and b < 90'
TEAL='abs(r - 36) < 8 and abs(g - 64) < 8 and abs(b - 71) < 8'

start_tutorial game
wait_line "Loaded autosave."

until_next "- toggling pattern book" press h
# The book's entries take clicks once it has faded in; it and its manuals
# stand at the window's middle.
until_next "---- opening pattern" click_on "help panel 'basics/'"  # its first entry
until_line "manual 'basics' page (2/" 1 press Right
until_line "manual 'basics' page (3/" 1 press Right
# The popout right of the manual: the animation's pale limbs on its teal.
POPOUT=($((W / 2 + 178)) $((H / 2 - 250)) $((W / 2 + 348)) $((H / 2 - 130)))
# Limbs and teal in one shot: the popout fades in.
popout_shows() {
  GREYS="$(count_pixels "$SHOT" "${POPOUT[@]}" "$GREY")" TEALS="$(count_pixels "$SHOT" "${POPOUT[@]}" "$TEAL")"
  [ "$GREYS" -gt 200 ] && [ "$TEALS" -gt 2000 ]
}
shot_until popout 20 popout_shows \
  || fail "no popout showing its animation beside the manual's third page ($GREYS grey, $TEALS teal pixels)"
echo "ok: H, the book's entry and two pages on show the page's popout"

press Escape  # the manual
# Shift+Page Down, sent once more only after a long wait.
UNTIL_RETRY=10 held shift -- until_line "level complete" 1 press Next
# The bar fades in 2.7 s after the completion (its timing is a unit test's);
# its message and buttons stand where the layout puts them, and are looked
# for in a shot taken once both stand fully shown.
layout "level end 'message'"
MESSAGE=("$LX" "$LY" $((LX + LW)) $((LY + LH)))
layout "level end 'back'"
shot_until bar 30 '[ "$(count_pixels "$SHOT" "${MESSAGE[@]}" "$GOLD")" -gt 20 ]' \
  || fail "no '- Level complete! -' on a bar"
[ "$(count_pixels "$SHOT" "$LX" "$LY" $((LX + LW)) $((LY + LH)) "$GOLD")" -gt 10 ] || fail "no '< back' on the bar"
until_line "fixture event level_complete_back" 1 click_on "level end 'back'"
echo "ok: Shift+Page Down brings the bar and '< back' reaches the level script"

press_ctrl_q game
[ "$RC" -eq 0 ] || fail "exit code $RC after Ctrl+Q"
echo "ok: Ctrl+Q ends gracefully"
