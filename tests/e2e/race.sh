#!/usr/bin/env bash
# A race as a returning player meets it: the user data already holds the
# race among the unlocked levels. The title, a key, PLAY; the race's dot
# starts it with the chooser open; slots 0 and 1 each load the drifter
# through the creature file window (pictured once its list shows the
# drifter), and Go! hands them to the level; a screenshot of the
# countdown shows its dark band and the gold "3"; both contestants are
# timed with no "ERROR" line, and once the bar is up (2.7 s after "Race
# over!") a screenshot shows it with "- Race over! -" and the gold
# winner's row. Escape asks to return to the main menu, YES goes back to
# the map, Ctrl+Q ends with 0. Real X input, repeated until the game's own
# line says it was taken: no fixed pause, no debug key. Argument: the build
# folder. Needs DISPLAY (xvfb-run).
source "$(dirname "$0")/lib/game_folder.sh" "$@"
require_display
# Without the pattern book open, the first Escape in a level asks to leave.
write_settings open_patterns_on_start=false
printf 'unlocked levels\nDrift Race\nend\n' >"$WORK/internal/unlocked_levels.txt"

SHOTS=0  # the game's screenshots so far
start_at_title_buttons game
until_line "main menu state 3" 1 click $((W / 2)) $((H / 2))  # PLAY, once the buttons take clicks
source "$HERE/lib/race_play.sh"
read -r RX RY < <(dot races/drift/level.mc)

MODALS="$(lines "~ activating modal ~")"
# The world grows into view: the dot takes a click once it is there.
until_line "making new game 'races/drift/level.mc'" 1 click "$RX" "$RY"
wait_line "~ activating modal ~" $((MODALS + 1))  # the chooser
FILE_SHOT="$WORK/file_window.bmp" choose_two_drifters
echo "ok: the kept unlock opens the race; two slots load the drifter through the file window"
race_countdown_shows "$WORK/countdown.bmp"
echo "ok: Go! hands the contestants to the level; the countdown shows its band and the gold 3"

wait_long "finished in with time" 150 2
wait_long "Show: Race over!" 20
ERRORS="$(sed -n "/making new game 'races\/drift/,\$p" "$OUT" | grep -F "ERROR")"
[ -z "$ERRORS" ] || fail "the race printed errors: $ERRORS"
echo "ok: both contestants are timed and the race is over, without an error"
# The bar comes up 2.7 s after the completion.
wait_long "level complete: Race over!" 5
bar_shows 8000 "$WORK/race_end.bmp"
echo "ok: the race-end bar shows its message and the gold winner's row"

# The bar is up: Escape asks to leave.
until_next "asking: Return to the main menu?" press Escape
until_next "ending game mode" click $((W / 2 - 145)) $((H / 2))  # YES
echo "ok: Escape and YES leave the race for the map"

xdotool keydown --window "$WIN" ctrl
until_line "ending with grace" 1 xdotool key --window "$WIN" q
xdotool keyup --window "$WIN" ctrl 2>/dev/null  # the window may be gone already
wait_exit game
[ "$RC" -eq 0 ] || fail "exit code $RC after Ctrl+Q"
echo "ok: Ctrl+Q ends with 0"
