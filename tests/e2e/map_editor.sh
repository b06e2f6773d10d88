#!/usr/bin/env bash
# The room editor as a player meets it, with the Room Editor enabled: title,
# world map, Room Editor; the tiles tool (Solid) held and dragged across the
# room fills cells (F2's room JSON before and after); the objects tool places
# a tile of the shipped reef tileset; the markers button, "start" typed and a
# click on a cell place a marker; Ctrl+S, a folder name with "-" and "_"
# typed into the name box, and Enter save "map.json" and a "level.mc" made
# from the template. After Ctrl+Q and a new start, the editor's file window
# on LOAD brings the room back: F2 prints the saved file, and a screenshot
# shows the cells, the object and the marker as they were before the save.
# Ctrl+Q ends with 0. Real X input, repeated until the game's own line says
# it was taken; checks through the game's print, the saved files and
# screenshots. Argument: the build folder. Needs DISPLAY (xvfb-run).
source "$(dirname "$0")/lib/game_folder.sh" "$@"
require_display
write_settings enable_map_editor=true
NAME=e2e-reef_2  # a folder name with each punctuation mark the name box admits
LEVEL="$WORK/internal/levels/$NAME"
# Rooms are random: the object goes on the first of these spots (thousandths
# of the room's box on screen, ROOM) that shows open water, so that no rock
# hides it.
OBJECT_SPOTS="447,349 566,238 329,254 684,365 224,413 776,778 382,778 566,905"
MARKER_SPOT="671 778"  # the cell that gets the marker (its pin stands at the cell's site)
GREEN='g > r + 30 and g > b + 40 and g > 120'     # the food tile
WATER='abs(r - 28) < 20 and abs(g - 47) < 20 and abs(b - 53) < 20'  # open water
RED='r > 180 and g < 90 and b < 90'            # the marker's pin

# F2 prints the room's JSON; JSON is the newest print once there.
room_json() {
  until_next '"polygon":[' xdotool key --window "$WIN" F2
  JSON="$(grep -F '"polygon":[' "$OUT" | tail -n 1 | cut -c 3-)"
}
fills() { grep -o '"fill":true' <<<"$1" | wc -l; }
# The title, PLAY, the Room Editor, once each is taken; the editor loaded.
open_editor() {  # output name
  start_at_title_buttons "$1"
  until_line "main menu state 3" 1 click_on "title 'play'"
  until_line "PRESSED MAP EDITOR" 1 click_on "world map 'Room Editor'"
  wait_line "map editor finished loading"
  room_box
}
# ROOM: the part of the room on screen between the tool strip and the
# bottom bar, as the layout puts them once the camera has come to rest;
# PARK: a point of the tool strip right of its buttons (no cell highlighted).
room_box() {
  local x0 y0 x1 y1
  layout "map editor 'tool strip'"
  y0=$((LY + LH)) PARK_X=$((W - 30)) PARK_Y=$((LY + LH / 2))
  layout "map editor 'undo'"
  y1="$LY"
  layout "map editor 'room'"
  x0=$((LX > 0 ? LX : 0)) x1=$((LX + LW < W ? LX + LW : W))
  y0=$((LY > y0 ? LY : y0)) y1=$((LY + LH < y1 ? LY + LH : y1))
  ROOM="$((x0 + 5)) $((y0 + 10)) $((x1 - 5)) $((y1 - 13))"
}
# The point at thousandths x, y of ROOM.
in_room() {  # x, y
  local box
  read -r -a box <<<"$ROOM"
  echo $((box[0] + (box[2] - box[0]) * $1 / 1000)) $((box[1] + (box[3] - box[1]) * $2 / 1000))
}
# Ctrl held while the key is hit every 3 s until $OUT holds one more line
# holding $1: a slow update may come only after a quick Ctrl+key went by.
ctrl_until_next() {  # line, key
  held ctrl -- until_next "$1" xdotool key --window "$WIN" "$2"
}
shot() {  # name: a screenshot kept as $WORK/<name>.bmp, the mouse parked
  xdotool mousemove --window "$WIN" "$PARK_X" "$PARK_Y"
  sleep "$SETTLE"
  rm -f "$SHOT"
  ctrl_until_next "saving the screenshot" p
  await 10 "screenshot '$1' written" bmp_complete "$SHOT"
  cp "$SHOT" "$WORK/$1.bmp"
}
# A name box takes one waiting letter per update. Each change of the file
# window's heading (Tab flips SAVE and LOAD) is an update: after twelve, a
# name of up to twelve letters typed before is all in the box.
settle_name() {  # the heading shown now, the other one
  for _ in 1 2 3 4 5 6; do
    until_next "file window: $2" press Tab
    until_next "file window: $1" press Tab
  done
}
# The percentage of pixels of a box that differ between two screenshots
# (by more than 40 summed over red, green and blue).
difference() {  # a, b, x0, y0, x1, y1
  python3 - "$@" <<'PY'
import struct, sys
def load(path):
    data = open(path, "rb").read()
    offset, = struct.unpack_from("<I", data, 10)
    w, h = struct.unpack_from("<ii", data, 18)
    return data, offset, w, h
a, b = load(sys.argv[1]), load(sys.argv[2])
x0, y0, x1, y1 = map(int, sys.argv[3:7])
row = (a[2] * 3 + 3) & ~3
differ = 0
for y in range(y0, y1):
    base = a[1] + (a[3] - 1 - y) * row
    for i in range(base + 3 * x0, base + 3 * x1, 3):
        differ += abs(a[0][i] - b[0][i]) + abs(a[0][i + 1] - b[0][i + 1]) + abs(a[0][i + 2] - b[0][i + 2]) > 40
print(round(100 * differ / ((x1 - x0) * (y1 - y0)), 3))
PY
}
# Pixels of a colour around a point of a screenshot.
around() {  # bmp, x, y, radius, condition
  count_pixels "$1" $(($2 - $4)) $(($3 - $4)) $(($2 + $4)) $(($3 + $4)) "$5"
}

open_editor game
echo "ok: the Room Editor opens and loads"

room_json
BEFORE="$JSON"
# Across the room's middle, a little below half its height.
read -r DRAG_X0 DRAG_Y < <(in_room 263 556)
read -r DRAG_X1 _ < <(in_room 750 556)
xdotool mousemove --window "$WIN" "$DRAG_X0" "$DRAG_Y"
sleep "$SETTLE"
xdotool mousedown --window "$WIN" 1
for x in $(seq $((DRAG_X0 + 10)) 12 "$DRAG_X1"); do
  xdotool mousemove --window "$WIN" "$x" "$DRAG_Y"
  sleep 0.05
done
xdotool mouseup --window "$WIN" 1
filled() { room_json; [ "$(fills "$JSON")" -gt "$(fills "$BEFORE")" ]; }
within 10 filled || fail "a Solid drag filled no cell ($(fills "$BEFORE") filled before, $(fills "$JSON") after)"
echo "ok: a held drag of the tiles tool fills cells"

open_reef() {
  until_line "map editor tool: objects" 1 click_on "map editor 'objects'"
  click_on "map editor tileset 'reef'"
}
shot open
OBJECT_X=""
for spot in $OBJECT_SPOTS; do
  read -r x y < <(in_room "${spot%,*}" "${spot#*,}")
  if [ "$(around "$WORK/open.bmp" "$x" "$y" 15 "$WATER")" -gt 800 ]; then
    OBJECT_X="$x" OBJECT_Y="$y"
    break
  fi
done
[ -n "$OBJECT_X" ] || fail "none of the spots $OBJECT_SPOTS shows open water"
until_line "loading tileset menu reef" 1 open_reef
place_object() {
  click_on "map editor tile 'food'"
  sleep "$SETTLE"
  click "$OBJECT_X" "$OBJECT_Y"
}
until_line "> Placing object food" 1 place_object
room_json
grep -qF '{"set":"reef","tile":"food",' <<<"$JSON" || fail "no food tile in the room's JSON: $JSON"
echo "ok: the objects tool places a tile of the reef tileset"

# The markers button gives its name box the keys; letters typed before the
# box says it takes them are dropped, and the click acts on what it holds.
until_line "marker name box takes the keys" 1 click_on "map editor 'markers'"
xdotool type --window "$WIN" --delay 80 start
wait_line "marker name: 'start'"
read -r MARKER_X MARKER_Y < <(in_room $MARKER_SPOT)
# The click on the cell places the marker and takes the keys back from the
# box in one update (F2 below needs them): clicked again until the box says
# so, as a slow update may miss a click altogether.
until_line "marker name box lets the keys go" 1 click "$MARKER_X" "$MARKER_Y"
marked() { room_json; grep -qF '["start",' <<<"$JSON"; }
within 10 marked || fail "no start marker in the room's JSON: $JSON"
echo "ok: the markers button, 'start' and a click on a cell place a marker"

# Back to the tiles tool, as the editor starts; the letter must not reach the name box.
until_next "map editor tool: tiles" press e
# The pin, like the loaded one below, may come up a frame after the click on
# a busy machine: shoot until it shows (the check below fails if it never does).
shot_until placed 20 '[ "$(count_pixels "$WORK/placed.bmp" $ROOM "$RED")" -gt 40 ]'
ctrl_until_next "opening file window for folder 'levels/'" s
wait_line "file window: SAVE to DISC"
xdotool type --window "$WIN" --delay 80 "$NAME"
settle_name "SAVE to DISC" "LOAD from DISC"
until_line "MAP EDIT COMMAND: save this: '$NAME/map.json'" 1 press Return
saved() { [ -s "$LEVEL/map.json" ] && [ -s "$LEVEL/level.mc" ]; }
within 5 saved
[ -s "$LEVEL/map.json" ] || fail "no $NAME/map.json in the user data's levels"
[ -s "$LEVEL/level.mc" ] || fail "no $NAME/level.mc in the user data's levels"
grep -qF "level.name = \"E2e-reef_2\";" "$LEVEL/level.mc" && ! grep -qF "%TEMPLATE_NAME%" "$LEVEL/level.mc" \
  || fail "level.mc does not carry the capitalised folder name: $(cat "$LEVEL/level.mc")"
[ "$(cat "$LEVEL/map.json")" = "$JSON" ] || fail "the saved map.json is not the room F2 printed last"
echo "ok: Ctrl+S, a name and Enter save map.json and level.mc"

press_ctrl_q game
[ "$RC" -eq 0 ] || fail "exit code $RC after Ctrl+Q"

open_editor again
shot fresh
ctrl_until_next "opening file window for folder 'levels/'" s
wait_line "file window: SAVE to DISC"
until_line "file window: LOAD from DISC" 1 press Tab
xdotool type --window "$WIN" --delay 80 "$NAME"
settle_name "LOAD from DISC" "SAVE to DISC"
until_line "MAP EDIT COMMAND: load this: '$NAME/map.json'" 1 press Return
room_json
[ "$JSON" = "$(cat "$LEVEL/map.json")" ] || fail "F2 after the load does not print the saved map.json"
echo "ok: after a new start the file window loads the level: F2 prints the saved file"

# The loaded room's marker comes up a frame or more after the room on a busy
# machine: shoot until it shows (the check below fails if it never does).
shot_until loaded 20 '[ "$(count_pixels "$WORK/loaded.bmp" $ROOM "$RED")" -gt 40 ]'
SAME="$(difference "$WORK/placed.bmp" "$WORK/loaded.bmp" $ROOM)"
OTHER="$(difference "$WORK/placed.bmp" "$WORK/fresh.bmp" $ROOM)"
echo "room on screen: $SAME% of it changed since the save, $OTHER% against the new room"
# A few percent may change with the water's light; a different room changes
# several times as much.
python3 -c "import sys; sys.exit(0 if $SAME * 4 < $OTHER and $OTHER > 2 else 1)" \
  || fail "the loaded room does not look like the saved one ($SAME% changed, $OTHER% against a new room)"
for name in placed loaded; do
  GREENS="$(around "$WORK/$name.bmp" "$OBJECT_X" "$OBJECT_Y" 30 "$GREEN")"
  # The pin is the room's only red; that it stands where it stood is the
  # comparison with the saved room above.
  REDS="$(count_pixels "$WORK/$name.bmp" $ROOM "$RED")"
  [ "$GREENS" -gt 20 ] || fail "no object on screen at $OBJECT_X,$OBJECT_Y in '$name' ($GREENS green pixels)"
  [ "$REDS" -gt 40 ] || fail "no marker on screen in '$name' ($REDS red pixels)"
done
echo "ok: a screenshot shows the loaded cells, the object and the marker"

press_ctrl_q again
[ "$RC" -eq 0 ] || fail "exit code $RC after Ctrl+Q"
echo "ok: Ctrl+Q ends with 0"
