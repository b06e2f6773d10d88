#!/usr/bin/env bash
# The title screen as a player meets it: the game starts on the title, its
# start-up has loaded the lights' glow image, and it asks for any key once it
# is initialised; a key brings the title buttons; OPTIONS opens the options
# dialog and Escape closes it; CREDITS shows the credits and BACK returns;
# Ctrl+Q ends gracefully. Everything is driven by real X input (xdotool) and
# checked through the game's own print of its menu state and loads.
# Argument: the build folder. Needs DISPLAY (xvfb-run).
source "$(dirname "$0")/lib/game_folder.sh" "$@"
require_display
OUT="$WORK/game.out"
write_settings

start_game game
WIN="$(find_window)"
[ -n "$WIN" ] || fail "no window named dendrell"
grep -qF "main menu state 2" "$OUT" && fail "the buttons showed before any key"
wait_line "main menu state 1"
echo "ok: the title asks for any key once the game is initialised"

# The binary's own asset service loads the glow every light is drawn with:
# its load line, and no failure before the next load begins.
awk -v want="loading gfx : 'gfx/unsheeted/light/light.png'" '
  seen && /[Ll]oading / { exit }
  seen && /FAILURE|ERROR/ { bad = 1; exit }
  index($0, want) { seen = 1 }
  END { exit !(seen && !bad) }' "$OUT" || fail "the light image was not loaded at start-up"
echo "ok: the light image is loaded at start-up"

until_line "main menu state 2" 1 press space
echo "ok: a key brings the title buttons"

# Each input is repeated until the game's line says it took it: a busy
# machine may still be fading the buttons in.
until_line "main menu state 4" 1 click_on "title 'options'"
wait_line "~ activating modal ~"
until_line "main menu state 2" 2 press Escape
echo "ok: OPTIONS opens the options dialog and Escape closes it"

until_line "main menu state 5" 1 click_on "title 'credits'"
until_line "main menu state 2" 3 click_on "title 'back'"
echo "ok: CREDITS shows the credits and BACK returns"

press_ctrl_q game
[ "$RC" -eq 0 ] || fail "exit code $RC after Ctrl+Q"
grep -qF "ending with grace" "$OUT" || fail "no graceful end"
grep -F "FAILED to LOAD" "$OUT" | grep -F islandanim && fail "a title picture did not load"
echo "ok: Ctrl+Q ends gracefully"
