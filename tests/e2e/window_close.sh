#!/usr/bin/env bash
# The game started as a player starts it (its own copy in a fresh folder with
# data/ beside it): it opens its window, and ends cleanly (exit 0, through
# its close handler) on the window's close request and on SIGTERM. Without a
# display it says so and fails. Argument: the build folder. Needs DISPLAY
# (run under xvfb-run) for the first two cases.
source "$(dirname "$0")/lib/game_folder.sh" "$@"

require_display

# 1. The window's close request, as a desktop sends it: a WM_DELETE_WINDOW
# client message (see lib/close_request.py).
start_game close
[ -d "$WORK/internal" ] || fail "close: no internal/ folder beside the executable"
WIN="$(find_window)"
[ -n "$WIN" ] || fail "close: no window named dendrell"
python3 "$HERE/lib/close_request.py" "$WIN" || fail "close: could not send the close request"
wait_exit close
[ "$RC" -eq 0 ] || fail "close: exit code $RC, expected 0"
grep -q "#### hit close ####" "$WORK/close.out" || fail "close: the close handler did not run"
echo "ok: close request ends the game with 0"

# 2. SIGTERM goes through the same close handler.
start_game term
[ -n "$(find_window)" ] || fail "term: no window named dendrell"
kill -TERM "$PID"
wait_exit term
[ "$RC" -eq 0 ] || fail "term: exit code $RC, expected 0"
grep -q "#### hit close ####" "$WORK/term.out" || fail "term: the close handler did not run"
echo "ok: SIGTERM ends the game with 0 through its close handler"

# 3. No display: a clear message and a non-zero exit.
(cd "$WORK" && env -u DISPLAY -u WAYLAND_DISPLAY timeout 20 ./dendrell >"$WORK/nodisplay.log" 2>&1)
RC=$?
[ "$RC" -ne 0 ] || fail "nodisplay: exit code 0, expected non-zero"
[ "$RC" -ne 124 ] || fail "nodisplay: the game hung without a display"
grep -q "Cannot open the game window: no display" "$WORK/nodisplay.log" ||
  fail "nodisplay: no clear message"
echo "ok: no display gives a message and exit code $RC"
