# Sourced after game_folder.sh by the runs that play the world map and the
# race, once W and H hold the window's size: where a level's dot sits, long
# waits on the game's lines, the racer loaded through the file window,
# Play with the countdown's clock held, and checks of screenshots (the
# countdown's band and gold 3, a dot's colours, the file window).
# Screenshots count the lines of the run named RUN ("game" by default).
GOLD='r > 190 and 130 < g < 200 and b < 90'

# Where a dot of level coordinates (x, y) sits, by the map's own rule: the
# world picture centred in the window at its own size, a level's
# coordinates running -1..1 across it.
read -r PW PH < <(python3 -c "import struct, sys; print(*struct.unpack('>II', open(sys.argv[1], 'rb').read()[16:24]))" \
  "$ROOT/data/gfx/unsheeted/map/map_world.png")
dot() {  # level script
  local x y
  x="$(sed -n 's/.*level\.coord_x = \([-0-9.]*\);.*/\1/p' "$ROOT/data/levels/$1")"
  y="$(sed -n 's/.*level\.coord_y = \([-0-9.]*\);.*/\1/p' "$ROOT/data/levels/$1")"
  python3 -c "print(round($W / 2 + $x * $PW / 2), round($H / 2 + $y * $PH / 2))"
}

# Waits up to $2 seconds for $3 (default 1) lines holding $1.
wait_long() {
  wait_line "$1" "${3:-1}" "$2"
}

# The end of a race, as the level says it: won or lost. The level counts
# the race's time in its own updates: a busy machine that runs the game
# slowly is given long.
WON="level complete: You won the race!"
race_over() { has_line "$WON" $((WON_BEFORE + 1)) || has_line "level lost: " $((LOST_BEFORE + 1)); }

# Play, the countdown (see race_countdown_shows, its shot kept in $1) and
# the race, until the racer wins. The races run without the room's wave,
# but the game's random seed comes from the wall clock. A lost race is
# raced again from the workshop (Play leaves the race, Play starts the
# next), three races at most.
race_until_won() {  # bmp
  local race
  for race in 1 2 3; do
    WON_BEFORE="$(lines "$WON")"
    LOST_BEFORE="$(lines "level lost: ")"
    race_countdown_shows "$1"
    await 300 "end of the race" race_over
    has_line "$WON" $((WON_BEFORE + 1)) && return 0
    echo "note: race $race lost: $(grep -F "level lost: " "$OUT" | tail -n 1 | sed 's/^| //')"
    [ "$race" = 3 ] || UNTIL_RETRY=10 until_next "[ you are loved ]" click_on "workshop 'play'"
  done
  fail "the racer lost three races in a row"
}

# Red, gold or pale green pixels round a dot's centre: an open dot's icon
# has some (the compass's needle and the tutorial's red, the race's gold
# pole and pale green disc), a locked dot is drawn in greys (the island
# and the sea round it are none of these).
dot_colours() {  # bmp, x, y
  count_pixels "$1" $(($2 - 14)) $(($3 - 14)) $(($2 + 14)) $(($3 + 14)) \
    "(r > 150 and g < 100 and b < 100) or ($GOLD) or (g > 200 and r > 150 and b > 150 and g - b > 20 and g - r > 20)"
}

# Dark pixels at the band's left end, gold ones round the centre, and
# whether the figure there is a 3: its right edge is drawn from top to
# bottom, its left edge only at its three bars (a 2, a 1 or GO would have
# segments on the left too).
countdown_shows() {  # bmp
  python3 - "$1" "$W" "$H" <<'PY'
import struct, sys
path, w, h = sys.argv[1], int(sys.argv[2]), int(sys.argv[3])
data = open(path, "rb").read()
offset, = struct.unpack_from("<I", data, 10)
bw, bh = struct.unpack_from("<ii", data, 18)
row = (bw * 3 + 3) & ~3
def rgb(x, y):
    base = offset + (bh - 1 - y) * row + 3 * x
    return data[base + 2], data[base + 1], data[base]
dark = sum(1 for y in range(h // 2 - 50, h // 2 + 90) for x in range(0, 120) if max(rgb(x, y)) < 25)
box = [(x, y) for y in range(h // 2 - 100, h // 2 + 100) for x in range(w // 2 - 120, w // 2 + 120)]
gold = sum(1 for x, y in box if (lambda r, g, b: r > 190 and 130 < g < 200 and b < 90)(*rgb(x, y)))
band = range(h // 2 - 70, h // 2 + 115)  # inside the dark band
figure = [(x, y) for y in band for x in range(w // 2 - 120, w // 2 + 120) if max(rgb(x, y)) > 60]
three = False
if figure:
    x0, x1 = min(p[0] for p in figure), max(p[0] for p in figure)
    y0, y1 = min(p[1] for p in figure), max(p[1] for p in figure)
    def cover(inside):
        return len({y for x, y in figure if inside(x)}) / (y1 - y0 + 1)
    three = cover(lambda x: x > x1 - 0.25 * (x1 - x0)) > 0.9 and cover(lambda x: x < x0 + 0.25 * (x1 - x0)) < 0.75
print(dark, gold, int(three))
PY
}

# The races' example creature, kept among the player's creatures as
# racer.json, as if saved before: the runs load it to race with.
keep_racer() {
  mkdir -p "$WORK/internal/creatures"
  cp "$ROOT/data/levels/races/drift/example.json" "$WORK/internal/creatures/racer.json"
}

# The racer loaded through the file window: Ctrl+S opens it, its left
# switch turns it to LOAD from DISC (clicked again only after a long
# wait, so a late click is never undone), then the name and Enter (typed
# again should the window have missed keys). With FILE_SHOT set, the
# window is pictured into it once its list shows a name.
load_racer() {
  local heading="" text=0 loaded=0 players names
  players="$(lines "setting player creature as racer")"
  UNTIL_RETRY=10 held ctrl -- until_next "opening file window for folder 'creatures/'" xdotool key --window "$WIN" s
  switch_to "SAVE / LOAD" "LOAD from DISC"
  if [ -n "${FILE_SHOT:-}" ]; then
    # The game's screenshot key goes to the name box here: the picture is
    # the X server's, taken until the list shows a name (dark text on its
    # white, drawn a frame or two after it was printed).
    list_box
    list_shows() {
      python3 "$HERE/lib/window_capture.py" "$WIN" "$FILE_SHOT" || fail "no picture of the file window"
      text="$(count_pixels "$FILE_SHOT" "${LIST_BOX[@]}" 'r < 110 and g < 110 and b < 110')"
      [ "$text" -gt 60 ]
    }
    within 20 list_shows || fail "the file window's list shows no name ($text dark pixels)"
  fi
  for _ in 1 2 3; do
    names="$(lines "file window name: 'racer'")"
    xdotool type --window "$WIN" --delay 80 racer
    # The box takes a character an update: Enter once it holds them all.
    within 20 has_line "file window name: 'racer'" $((names + 1))
    press Return
    within 5 has_line "setting player creature as racer" $((players + 1)) && { loaded=1; break; }
    for _ in $(seq 1 12); do press BackSpace; done
  done
  [ "$loaded" = 1 ] || fail "the racer was not loaded"
}

# The countdown runs on the dish's clock. Its first picture, the gold 3,
# shows for about 66 updates, too short for a slow machine's screenshots:
# steps down the speed slider stop that clock on it at 0% (three would do;
# more change nothing, should two fall in one frame), three steps up let
# it go on. The steps follow the click on Play in one xdotool run, so no
# polling stands between them. A click the game missed leaves the steps'
# slower clock in the workshop: it is set back before the next try.
play_and_stop_the_clock() {
  local steps=()
  if [ -n "$(speed)" ] && [ "$(speed)" != "100%" ]; then speed_back; fi
  for _ in 1 2 3 4 5 6; do
    steps+=(keydown --window "$WIN" bracketleft sleep 0.1 keyup --window "$WIN" bracketleft sleep 0.1)
  done
  layout "workshop 'play'"
  xdotool mousemove --window "$WIN" "$MX" "$MY" sleep "$SETTLE" mousedown --window "$WIN" 1 sleep "$SETTLE" \
    mouseup --window "$WIN" 1 sleep 0.05 "${steps[@]}"
}

RACING="set level var 'stage' to 'racing'"
COUNTDOWN="set level var 'stage' to 'countdown'"
# Play, then shots until the 3 has slid in and faded up; the clock goes on.
# The last shot is kept in $1.
race_countdown_shows() {  # bmp
  local seen="" band gold_n three racing racing_now countdowns
  racing="$(lines "$RACING")"
  countdowns="$(lines "$COUNTDOWN")"
  UNTIL_RETRY=10 until_next "[ going live ]" play_and_stop_the_clock
  wait_line "$COUNTDOWN" $((countdowns + 1))
  for _ in $(seq 1 15); do
    SHOTS=$((SHOTS + 1))
    take_screenshot "${RUN:-game}" "$SHOTS"
    read -r band gold_n three < <(countdown_shows "$SHOT")
    seen="$seen [$band dark, $gold_n gold, 3: $three]"
    [ "$band" -gt 12000 ] && [ "$gold_n" -gt 1500 ] && [ "$three" = 1 ] && break
  done
  [ "$band" -gt 12000 ] && [ "$gold_n" -gt 1500 ] && [ "$three" = 1 ] || fail "no countdown band with the gold 3:$seen"
  # The clock stands, but the race's start and its time are counted in
  # updates: the window's picture is taken at once and the clock set going
  # before the slow comparison. Once the race has started (the eggs hatch)
  # the window no longer shows the shot's scene.
  python3 "$HERE/lib/window_capture.py" "$WIN" "$WORK/countdown_window.bmp" || fail "no picture of the window"
  racing_now="$(lines "$RACING")"
  speed_back
  if ! python3 "$HERE/lib/screenshot_check.py" "$WORK/countdown_window.bmp" "$SHOT"; then
    [ "$racing_now" -gt "$racing" ] || fail "the countdown's screenshot is not the window"
    echo "note: the race started before the window was pictured beside the countdown's screenshot"
  fi
  cp "$SHOT" "$1"
}

# ] until the clock's label, as the game prints it, reads 100% again, one
# notch at a time, each awaited through the game's line.
speed() { grep -F "simulation speed " "$OUT" | tail -n 1 | sed 's/.*simulation speed //'; }
speed_back() {
  for _ in 1 2 3 4 5 6; do
    [ "$(speed)" = "100%" ] && return 0
    UNTIL_RETRY=10 until_next "simulation speed " press bracketright
  done
  [ "$(speed)" = "100%" ] || fail "the clock did not go back to 100% (it reads $(speed))"
}

# "none": a level without times shows no table in the corner (its bar spans
# the window); a number: the gold pixels the winner's row must pass.
rows_ok() {  # wanted, row gold
  if [ "$1" = none ]; then [ "$2" -lt 20 ]; else [ "$2" -gt "$1" ]; fi
}
# The bar's message has stood fully shown since the level last ended: until
# then the bottom of the window is the room, whose gold (the goal's outline)
# would pass for the message.
bar_stands() {
  awk '/level complete: |level lost: / { end = NR } /layout: level end .message. / { bar = NR } END { exit !(end && bar > end) }' "$OUT"
}
# Once the bar stands, shots until it shows its gold message and the corner
# its times as $1 asks (see rows_ok); the shot, checked against the window,
# is kept in $2.
bar_shows() {  # row gold or none, bmp
  local bar row same=""
  await 30 "the complete bar standing" bar_stands
  for _ in $(seq 1 10); do
    SHOTS=$((SHOTS + 1))
    take_screenshot "${RUN:-game}" "$SHOTS"
    bar="$(count_pixels "$SHOT" 0 $((H - 190)) $((W - 430)) "$H" "$GOLD")"
    row="$(count_pixels "$SHOT" $((W - 430)) $((H - 190)) "$W" $((H - 143)) "$GOLD")"
    if [ "$bar" -gt 100 ] && rows_ok "$1" "$row"; then
      # The camera may still be settling after the finish: a shot taken
      # while it moved differs from the window captured just after.
      same="$(python3 "$HERE/lib/screenshot_check.py" "$WIN" "$SHOT" 2>&1)" && { same=ok; break; }
    fi
  done
  [ "$bar" -gt 100 ] && rows_ok "$1" "$row" || fail "no complete bar text ($bar gold) or first row as asked ($1, $row gold)"
  [ "$same" = ok ] || fail "the bar's screenshot is not the window: $same"
  cp "$SHOT" "$2"
}
