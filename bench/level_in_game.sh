#!/usr/bin/env bash
# Plays each of bench_level_loops' level rows in the real game, and reads
# each level tree at start-up, one row at a time. Run under a display:
#   xvfb-run -a -s "-screen 0 1920x1080x24" bash bench/level_in_game.sh BUILD [ROW...]
# BUILD holds dendrell and bench/bench_level_loops; no ROW runs every row, a
# ROW runs the rows whose names contain it. END=term or END=ctrlq ends every
# level row that way; by default the rows take turns (SIGTERM first);
# END=both plays each level row twice, once each. SECONDS_PLAYED (20) is
# the play's length ("frames" is then per that many seconds). Each row's console is kept in LOGS (default
# /tmp/level_in_game_logs) as ROW.out, with ROW.bt when it would not end.
#
# Level row: a fresh game folder as the end-to-end tests make it, the row's
# level.mc (and big.mc) as the fixture level, the tutorial clicked on the
# title by X input. The level prints "updates counted N" at its first 10
# updates and every 100th: the play's window starts at the first and lasts
# SECONDS_PLAYED. "frames": the frames the player saw in it, counted by gdb
# as calls of glfwSwapBuffers (a breakpoint that continues by itself: a few
# tens of microseconds a frame, nothing against a frame). "updates": the
# last N the level printed in it (at most 99 under the truth past 10): a
# level stopped for good, or paused by a modal, runs no more updates while
# the frames go on. A row of 10 updates or fewer is then given Escape, three
# times, and "esc" says whether the level ran again after it (a modal that
# pauses the level closed). EXTRA_ROWS=DIR adds a level row for each folder
# DIR/ROW holding tutorials/full/level.mc (and what it needs beside it).
# Then: peak RSS (VmHWM) over the resident set at
# the title, console and run log (internal/logs/crashlog.txt) sizes, then
# the end: SIGTERM, or Ctrl+Q held until the game ends; seconds to exit and
# the exit code ("-" when killed after 30 s; a backtrace of every thread is
# taken at 5 s).
# Start-up row: the tree in the fresh folder's internal/levels, seconds from
# the start to "game is initialized" (the title), RSS and peak RSS then,
# then SIGTERM.
set -uo pipefail
BUILD_ARG="${1:?build folder}"
shift
PICKS=("$@")
set -- "$BUILD_ARG"
# shellcheck source=/dev/null
source "$(dirname "$0")/in_game_folder.sh"
PLAY="${SECONDS_PLAYED:-20}"
END_MODE="${END:-turns}"
LOGS="${LOGS:-/tmp/level_in_game_logs}"
mkdir -p "$LOGS"
# A failed wait ends the row (each runs in a subshell), not the whole run.
fail() {
  echo "FAIL: $*" >&2
  exit 1
}

ROWS="$WORK/rows"
"$BUILD/bench/bench_level_loops" --files "$ROWS" "${PICKS[@]}" >"$WORK/rows.txt" || {
  echo "bench_level_loops --files failed" >&2
  exit 1
}

picked() {
  [ "${#PICKS[@]}" -eq 0 ] && return 0
  local p
  for p in "${PICKS[@]}"; do [[ "$1" == *"$p"* ]] && return 0; done
  return 1
}

# The issue's level trees, beside bench_level_loops' own start-up rows: the
# nine listed levels replaced by files of 64 kB each; the sandbox made a hub
# whose submap names one 64 kB file 20 or 100 times; the sandbox a hub of
# 1,000 sub-levels whose setinfo loops.
python3 - "$ROWS" "$ROOT/data/levels/scripts.txt" <<'PY'
import os, sys
rows, listed = sys.argv[1], sys.argv[2]
def write(path, text):
    os.makedirs(os.path.dirname(path), exist_ok=True)
    open(path, "w").write(text)
ends = "};\ninitialize = func() {};\nupdate = func() {};\nevent = func() {};\n"
def big(name):
    body = '  level.name = "%s";\n  var n = 0;\n' % name
    for i in range(30):
        body += '  var t%d = "%s";\n' % (i, "x" * 1000)
    i = 0
    while len(body) < 62000:
        body += "  n = n + %d * 2;\n" % (i % 10)
        i += 1
    return "var level = registerlevel();\nsetinfo = func() {\n" + body + ends
def hub(names):
    return ('var level = registerlevel();\nsetinfo = func() {\n  level.name = "Hub";\n'
            '  level.submap("map_world.png");\n  level.submap_levels(%s);\n' % ", ".join(names)) + ends
for i, line in enumerate(l.strip() for l in open(listed) if l.strip()):
    write("%s/tree_nine_64k/%s" % (rows, line), big("Big %d" % i))
for times in (20, 100):
    folder = "%s/tree_one_64k_named_%d/sandbox/" % (rows, times)
    write(folder + "big.mc", big("Big"))
    write(folder + "level.mc", hub(['"big.mc"'] * times))
folder = rows + "/tree_sub1000_looping/sandbox/"
for i in range(1000):
    write(folder + "s%d.mc" % i, 'var level = registerlevel();\nsetinfo = func() {\n  level.name = "S%d";\n'
          "  var i = 0;\n  while (i < 1000000000) { i = i + 1; }\n" % i + ends)
write(folder + "level.mc", hub(['"s%d.mc"' % i for i in range(1000)]))
PY
if [ -n "${EXTRA_ROWS:-}" ]; then
  for dir in "$EXTRA_ROWS"/*/; do
    row="$(basename "$dir")"
    picked "$row" || continue
    cp -r "$dir" "$ROWS/$row"
    echo "level $row" >>"$WORK/rows.txt"
  done
fi
for tree in tree_nine_64k tree_one_64k_named_20 tree_one_64k_named_100 tree_sub1000_looping; do
  picked "$tree" && echo "startup $tree" >>"$WORK/rows.txt"
done

kb() { awk -v f="$2:" '$1 == f { print $2 }' "/proc/$1/status" 2>/dev/null; }
mb() { echo "scale=0; ${1:-0} / 1024" | bc; }
mb1() { echo "scale=1; ${1:-0} / 1048576" | bc; }
load() { cut -d' ' -f1 /proc/loadavg; }
now() { date +%s.%N; }
since() { printf '%.2f' "$(echo "$(now) - $1" | bc)"; }
counted() { grep -o 'updates counted [0-9]*' "$OUT" 2>/dev/null | tail -n 1 | awk '{ print $3 }'; }

# A fresh user folder holding the row's tree under internal/levels.
fresh_folder() {  # row folder
  rm -rf "$WORK/internal" "$WORK"/*.out
  mkdir -p "$WORK/internal/levels"
  cp -r "$1"/. "$WORK/internal/levels/"
  write_settings
}

# Waits up to 30 s for the game to end; at 5 s, a backtrace of each of its
# threads into LOGS/NAME.bt. Sets RC ("-" when killed) and ENDED (seconds).
await_end() {  # start time, name
  local t0="$1" traced=""
  while kill -0 "$PID" 2>/dev/null; do
    local s
    s="$(since "$t0")"
    if [ -z "$traced" ] && [ "$(echo "$s > 5" | bc)" = 1 ]; then
      traced=1
      timeout 60 gdb -p "$PID" -batch -ex "thread apply all bt" >"$LOGS/$2.bt" 2>&1
    fi
    if [ "$(echo "$s > 30" | bc)" = 1 ]; then
      kill -KILL "$PID" 2>/dev/null
      wait "$PID" 2>/dev/null
      RC="-"
      ENDED="$(since "$t0")"
      PID=""
      return
    fi
    sleep 0.02
  done
  ENDED="$(since "$t0")"
  wait "$PID"
  RC=$?
  PID=""
}

# Ctrl held, Q hit every second until the game ends (or 30 s).
end_by_ctrl_q() {  # name
  local t0
  t0="$(now)"
  xdotool keydown --window "$WIN" ctrl
  (
    for _ in $(seq 1 30); do
      sleep 0.1
      xdotool key --window "$WIN" q 2>/dev/null || exit 0
      sleep 0.9
    done
  ) &
  local presser=$!
  await_end "$t0" "$1"
  kill "$presser" 2>/dev/null
  wait "$presser" 2>/dev/null
  key_up ctrl 2>/dev/null
}

end_by_term() {  # name
  local t0
  t0="$(now)"
  kill -TERM "$PID"
  await_end "$t0" "$1"
}

level_row() {  # row, end (term or ctrlq)
  local row="$1" how="$2" name="$1.$2"
  fresh_folder "$ROWS/$row"
  cp "$ROOT/data/levels/tutorials/full/room.json" "$ROOT/data/levels/tutorials/full/back.svg" \
    "$WORK/internal/levels/tutorials/full/"
  trap "cp \"\$OUT\" \"$LOGS/$name.out\" 2>/dev/null; [ -n \"\$PID\" ] && kill -KILL \"\$PID\" 2>/dev/null" EXIT
  start_at_title_buttons "$name"
  local title_kb frames="0" esc="" t0 load0
  # The peak from here on: the title's loading had its own.
  echo 5 >"/proc/$PID/clear_refs"
  title_kb="$(kb "$PID" VmRSS)"
  load0="$(load)"
  until_line "making new game 'tutorials/full/level.mc'" 1 click_on "title 'tutorial'"
  # The play's window opens at the level's first update.
  local updates="0"
  if within 60 has_line "updates counted 1"; then
    t0="$(now)"
    timeout -s INT "$PLAY" gdb -p "$PID" -batch -ex "break glfwSwapBuffers" -ex "ignore 1 1000000000" \
      -ex continue -ex "info breakpoints" >"$WORK/frames.gdb" 2>&1
    while [ "$(echo "$(since "$t0") < $PLAY" | bc)" = 1 ] && game_alive; do sleep 0.1; done
    updates="$(counted)"
    frames="$(sed -n 's/.*already hit \([0-9]*\) time.*/\1/p' "$WORK/frames.gdb" | tail -n 1)"
    cp "$WORK/frames.gdb" "$LOGS/$name.gdb"
  fi
  local peak_kb console_b log_b
  peak_kb="$(kb "$PID" VmHWM)"
  console_b="$(stat -c %s "$OUT")"
  log_b="$(stat -c %s "$WORK/internal/logs/crashlog.txt" 2>/dev/null || echo 0)"
  if [ "${updates:-0}" -le 10 ] && game_alive; then
    local before="${updates:-0}"
    for _ in 1 2 3; do press Escape; sleep 0.5; done
    sleep 1
    esc=no
    [ "$(counted)" -gt "$before" ] 2>/dev/null && esc=yes
  fi
  if ! game_alive; then
    RC="died"
    ENDED="-"
  elif [ "$how" = term ]; then
    end_by_term "$name"
  else
    end_by_ctrl_q "$name"
  fi
  printf '%-44s %6s %7s %7s %4s %8s %8s %8s %-5s %6s %4s %5s\n' "$row" "${frames:-0}" "${updates:-0}" \
    "$(mb $((${peak_kb:-0} - ${title_kb:-0})))" \
    "${esc:--}" "$(mb1 "$console_b")" "$(mb1 "$log_b")" "$(mb "$title_kb")" "$how" "$ENDED" "$RC" \
    "$load0"
}

startup_row() {  # row
  local row="$1" name="$1.startup"
  fresh_folder "$ROWS/$row"
  OUT="$WORK/$name.out"
  trap "cp \"\$OUT\" \"$LOGS/$name.out\" 2>/dev/null; [ -n \"\$PID\" ] && kill -KILL \"\$PID\" 2>/dev/null" EXIT
  local load0 t0 title="-" rss="" peak=""
  load0="$(load)"
  t0="$(now)"
  (cd "$WORK" && exec ./dendrell >"$OUT" 2>&1) &
  PID=$!
  if within 60 has_line "$BANNER"; then
    title="$(since "$t0")"
    rss="$(kb "$PID" VmRSS)"
    peak="$(kb "$PID" VmHWM)"
  fi
  if game_alive; then end_by_term "$name"; else RC="died" ENDED="-"; fi
  printf '%-44s %8s %8s %8s %6s %4s %5s\n' "$row" "$title" "$(mb "$rss")" "$(mb "$peak")" "$ENDED" "$RC" "$load0"
}

require_display
n=0
printf '%-44s %6s %7s %7s %4s %8s %8s %8s %-5s %6s %4s %5s\n' "level row" frames updates peak_MB esc con_MB log_MB title_MB end exit_s rc load
while read -r kind row; do
  [ "$kind" = level ] || continue
  n=$((n + 1))
  case "$END_MODE" in
    term) ends=(term) ;;
    ctrlq) ends=(ctrlq) ;;
    both) ends=(term ctrlq) ;;
    *) if [ $((n % 2)) -eq 1 ]; then ends=(term); else ends=(ctrlq); fi ;;
  esac
  for how in "${ends[@]}"; do
    (level_row "$row" "$how") || printf '%-44s failed (%s): see %s\n' "$row" "$how" "$LOGS/$row.$how.out"
  done
done <"$WORK/rows.txt"
printf '\n%-44s %8s %8s %8s %6s %4s %5s\n' "start-up row" title_s RSS_MB peak_MB exit_s rc load
while read -r kind row; do
  [ "$kind" = startup ] || continue
  (startup_row "$row") || printf '%-44s failed: see %s\n' "$row" "$LOGS/$row.startup.out"
done <"$WORK/rows.txt"
