#!/bin/bash
# scriptcheck on the game's data with a levels folder of its own: a level
# that defines its four entries passes; one with a syntax error, one that
# lacks an entry, one that is missing and one that only a submap names and
# that lacks an entry fail, each by name.
set -u
check="$1"
data="$2"
source "$(dirname "$0")/lib/own_data.sh"
own_data "$data" levels
mkdir -p "$work/levels/good" "$work/levels/broken" "$work/levels/partial" "$work/levels/hub"
printf 'good/level.mc\nbroken/level.mc\npartial/level.mc\ngone/level.mc\nhub/level.mc\n' > "$work/levels/scripts.txt"
cat > "$work/levels/good/level.mc" <<'LEVEL'
var level = registerlevel();
setinfo = func() { level.name = "Good"; };
initialize = func() { level.load_room("room"); };
update = func() { };
event = func() { };
LEVEL
printf 'var level = registerlevel();\nsetinfo = func( { };\n' > "$work/levels/broken/level.mc"
printf 'setinfo = func() { };\ninitialize = func() { };\nupdate = 3;\n' > "$work/levels/partial/level.mc"
cat > "$work/levels/hub/level.mc" <<'LEVEL'
var level = registerlevel();
setinfo = func() { level.name = "Hub"; level.submap("map_world.png"); level.submap_levels("inner.mc"); };
initialize = func() { };
update = func() { };
event = func() { };
LEVEL
printf 'var level = registerlevel();\nsetinfo = func() { level.name = "Inner"; };\ninitialize = func() { };\n' \
  > "$work/levels/hub/inner.mc"

"$check" "$work" > "$work/report.txt" 2> /dev/null
status=$?
expect "level good/level.mc"
expect "FAIL levels/broken/level.mc has a syntax error"
expect "FAIL levels/partial/level.mc does not define update event"
expect "FAIL levels/gone/level.mc is missing or empty"
expect "level hub/level.mc"
expect "FAIL levels/hub/inner.mc does not define update event"
finish "$status" "FAIL levels/good" "good level" "scriptcheck levels: 2 passed, 4 failed as they should"
