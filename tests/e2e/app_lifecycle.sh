#!/usr/bin/env bash
# The game's life as a player sees it: started in a fresh folder (its own
# copy, data/ linked beside it, a settings file asking for a 1024x768
# window), it finishes its start-up even with missing data, and Ctrl+Q (real
# X key events) ends it gracefully: exit code 0, the run log archived, no
# crash log left. A run killed with SIGKILL leaves its run log behind, and the
# next start keeps it as a crash log. Argument: the build folder. Needs
# DISPLAY (run under xvfb-run).
source "$(dirname "$0")/lib/game_folder.sh" "$@"
require_display
LOGS="$WORK/internal/logs"
# The limb folder is left out of this copy's data, so that some data is missing.
rm "$WORK/data" && mkdir "$WORK/data"
for entry in "$ROOT"/data/*; do
  [ "$(basename "$entry")" = limbs ] || ln -s "$entry" "$WORK/data/"
done
write_settings

# 1. Ctrl+Q: Ctrl held down across at least one update while Q is pressed.
start_game first
WIN="$(find_window)"
[ -n "$WIN" ] || fail "first: no window named dendrell"
grep -q "ERROR" "$WORK/first.out" || fail "first: missing data was not reported"
press_ctrl_q first
[ "$RC" -eq 0 ] || fail "first: exit code $RC, expected 0"
grep -q "ending with grace" "$WORK/first.out" || fail "first: no graceful end"
[ -e "$LOGS/crashlog.txt" ] && fail "first: crashlog.txt left behind after a graceful end"
ls "$LOGS"/log_*.txt >/dev/null 2>&1 || fail "first: no archived log in $LOGS"
grep -q "$BANNER" "$LOGS"/log_*.txt || fail "first: the archived log lacks the run's lines"
grep -q "resolution_x	1024.0" "$WORK/internal/settings.csv" || fail "first: settings not saved"
echo "ok: Ctrl+Q ends with 0, log archived, no crash log"

# 2. Killed: the run log stays behind; 3. the next start keeps it as a crash log.
start_game second
kill -KILL "$PID"
wait "$PID" 2>/dev/null
PID=""
[ -f "$LOGS/crashlog.txt" ] || fail "second: no run log left after SIGKILL"
start_game third
CRASH="$(ls "$LOGS"/crashlog_*.txt 2>/dev/null | head -n 1)"
[ -n "$CRASH" ] || fail "third: the killed run's log was not kept as crashlog_*.txt"
grep -q "$BANNER" "$CRASH" || fail "third: the kept crash log lacks the killed run's lines"
kill -TERM "$PID"
wait_exit third
[ "$RC" -eq 0 ] || fail "third: exit code $RC after SIGTERM, expected 0"
echo "ok: a killed run's log survives as $(basename "$CRASH")"
