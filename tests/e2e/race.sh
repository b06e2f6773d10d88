#!/usr/bin/env bash
# A race as a returning player meets it: the user data already holds the
# race among the unlocked levels and a creature saved before (the racer).
# The title, a key, PLAY; the race's dot starts it in the workshop, its
# objective naming the rivals; the file window (pictured once its list
# shows a name) loads the racer; Play lays it as an egg beside the
# rivals' eggs and a screenshot of the countdown shows its dark band and
# the gold "3"; the racer crosses the line first with no "ERROR" line (a
# lost race is raced again), and once the bar is up (2.7 s after the win) a screenshot shows it with
# its message and the gold winner's row. Escape asks to return to the
# main menu, YES goes back to the map, Ctrl+Q ends with 0. Real X input,
# repeated until the game's own line says it was taken: no fixed pause,
# no debug key. Argument: the build folder. Needs DISPLAY (xvfb-run).
source "$(dirname "$0")/lib/game_folder.sh" "$@"
require_display
# Without the pattern book open, the first Escape in a level asks to leave.
write_settings open_patterns_on_start=false
printf 'unlocked levels\nDrift Race\nend\n' >"$WORK/internal/unlocked_levels.txt"

SHOTS=0  # the game's screenshots so far
start_at_title_buttons game
until_line "main menu state 3" 1 click_on "title 'play'"
source "$HERE/lib/race_play.sh"
read -r RX RY < <(dot races/drift/level.mc)

keep_racer
# The world grows into view: the dot takes a click once it is there.
until_line "making new game 'races/drift/level.mc'" 1 click "$RX" "$RY"
wait_line "set level var 'stage' to 'ready'"
wait_line "adding step, new total : 1"  # the creature stands in the workshop
FILE_SHOT="$WORK/file_window.bmp" load_racer
echo "ok: the kept unlock opens the race; the file window loads the racer"
race_until_won "$WORK/countdown.bmp"
echo "ok: Play lays the racer's egg beside the rivals'; the countdown shows its band and the gold 3"
ERRORS="$(sed -n "/making new game 'races\/drift/,\$p" "$OUT" | grep -F "ERROR")"
[ -z "$ERRORS" ] || fail "the race printed errors: $ERRORS"
echo "ok: the racer crosses the line first and wins, without an error"
# The bar comes up 2.7 s after the completion.
bar_shows 8000 "$WORK/race_end.bmp"
echo "ok: the race-end bar shows its message and the gold winner's row"

# The bar is up: Escape asks to leave.
until_next "asking: Return to the main menu?" press Escape
until_next "ending game mode" click_on "confirm 'YES'"
echo "ok: Escape and YES leave the race for the map"

xdotool keydown --window "$WIN" ctrl
until_line "ending with grace" 1 xdotool key --window "$WIN" q
key_up ctrl  # the window may be gone already
wait_exit game
[ "$RC" -eq 0 ] || fail "exit code $RC after Ctrl+Q"
echo "ok: Ctrl+Q ends with 0"
