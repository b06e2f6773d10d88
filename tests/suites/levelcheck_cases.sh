#!/bin/bash
# levelcheck on the game's data with a levels folder of its own: a level
# won two seconds after going live, one whose goal is out of reach (run to
# the time limit), a missing creature file or level script (not a sandbox
# that lasted), a level without its example creature, and the whole map,
# which fails by the unwon level. The shipped
# steering tutorial is won only with the key presses its folder declares,
# and a presses file with a bad line fails its level. Off the map: a level
# that ends lost, and one that calls its race won though a rival of its own
# heads the table. The shipped races are lost by the bare default creature
# (the drifter's core), which only floats. In still water without current
# or gravity (the steering tutorial's room), a core that takes drag is
# swayed off its start by the room's wave alone, as live, and sooner or
# later by the point of the sway it goes live at. The crossing of the
# current is decided by the creature alone: its example crosses in the same
# time at any point of the sway. So are the races, which run along the sway:
# the crossing's example (a jet wagged on a core) won each race at some
# points of it and lost at others. The nursery's lagoon runs along it too.
set -u
check="$1"
data="$2"
source "$(dirname "$0")/lib/own_data.sh"
own_data "$data" levels
mkdir -p "$work/levels"
printf 'soon/level.mc\nnever/level.mc\nbare/level.mc\n' > "$work/levels/scripts.txt"
level() {  # folder, name, the update body[, timer seconds[, room file]]
  mkdir -p "$work/levels/$1"
  cat > "$work/levels/$1/level.mc" <<LEVEL
var level = registerlevel();
setinfo = func() { level.name = "$2"; };
initialize = func() {
  level.load_room("room");
  level.set_start("start");
  level.timer_create("t", ${4:-2});
  level.timer_reset("t");
};
update = func() { $3 };
event = func() { };
LEVEL
  cp "${5:-$data/levels/sandbox/room.json}" "$work/levels/$1/room.json"
}
level soon Soon 'if (level.live) { if (level.timer_tick("t") == 1) { level.complete("done"); } }'
level never Never 'if (level.creature_x > 1000000) { level.complete("far"); }'
level bare Bare 'level.complete("done");'
level lost Lost 'if (level.live) { level.lose("beaten"); }'
level rigged Rigged 'if (level.live) {
  var rival = level.add_creature("sculler", "start");
  level.add_contestant_to_endscreen(level.get_creature_name(rival), 1000);
  level.add_contestant_to_endscreen("You", 2000);
  level.complete("rigged");
}'
cp "$data/creatures/sculler.json" "$work/levels/soon/example.json"
cp "$data/creatures/sculler.json" "$work/levels/never/example.json"
steer="$data/levels/tutorials/steer"
mkdir -p "$work/levels/keyed" "$work/levels/keyless" "$work/levels/badkeys"
for folder in keyed keyless badkeys; do cp "$steer/level.mc" "$steer/room.json" "$work/levels/$folder/"; done
cp "$steer/presses.txt" "$work/levels/keyed/"
level sway Sway 'if (level.live) {
  if (level.creature_x > 203) { level.complete("swayed"); }
  if (level.creature_x < 197) { level.complete("swayed"); }
  if (level.timer_tick("t") == 1) { level.lose("still"); }
}' 10 "$steer/room.json"
sed 's/"drag":0.0/"drag":1.0/' "$data/creatures/drifter.json" > "$work/dragged_core.json"
printf '# held through the wall\n1 3 left\n4 five right\n' > "$work/levels/badkeys/presses.txt"

fail=0
# case: arguments, expected exit, expected text in the report
run() {
  local expected_rc="$1" expected="$2"
  shift 2
  "$check" "$@" > "$work/report.txt" 2> "$work/print.txt"
  local rc=$?
  if [ "$rc" != "$expected_rc" ] || ! grep -qE -- "$expected" "$work/report.txt" "$work/print.txt"; then
    echo "FAIL: levelcheck $* gave exit $rc (expected $expected_rc, text /$expected/):"
    cat "$work/report.txt"
    tail -5 "$work/print.txt"
    fail=1
  fi
}
run 0 '^soon/level.mc: won in 2\.[0-9] s$' "$work" soon/level.mc "$work/levels/soon/example.json"
run 1 '^never/level.mc: not won$' "$work" never/level.mc "$work/levels/never/example.json"
run 1 'the time ran out after 180\.0 s|the time ran out' "$work" never/level.mc "$work/levels/never/example.json"
run 2 'cannot read' "$work" soon/level.mc "$work/levels/soon/missing.json"
run 2 'cannot read the level script' "$work" gone/level.mc "$work/levels/soon/example.json"
run 0 '^keyed/level.mc: won in' "$work" keyed/level.mc "$steer/example.json"
run 1 '^keyless/level.mc: not won$' "$work" keyless/level.mc "$steer/example.json"
run 1 'presses.txt: line 3 is not FROM UNTIL KEY' "$work" badkeys/level.mc "$steer/example.json"
run 1 '^lost/level.mc: not won$' "$work" lost/level.mc "$work/levels/soon/example.json"
run 1 'the level was lost: beaten' "$work" lost/level.mc "$work/levels/soon/example.json"
run 1 'the sculler finished first' "$work" rigged/level.mc "$work/levels/soon/example.json"
for race in races/drift/level.mc races/sprint/level.mc; do
  run 1 "^$race: not won\$" "$data" "$race" "$data/creatures/drifter.json"
done
run 0 '^sway/level.mc: won in' "$work" sway/level.mc "$work/dragged_core.json"
# One line per point of the sway, for a play of a level's example.
at_sways() {  # data, level, creature, sway seconds...
  local folder="$1" level="$2" creature="$3"
  shift 3
  for sway in "$@"; do "$check" "$folder" "$level" "$creature" "$sway" 2> /dev/null; done
}
sways="$(at_sways "$work" sway/level.mc "$work/dragged_core.json" 0 4)"
if [ "$(echo "$sways" | sort -u | wc -l)" != 2 ]; then
  echo "FAIL: the sway level gave the same at two points of the sway:"; echo "$sways"; fail=1
fi
for level in shallows/currents shallows/nursery; do
  played="$(at_sways "$data" "$level/level.mc" "$data/levels/$level/example.json" 0 2 3 10)"
  if [ "$(echo "$played" | sort -u | wc -l)" != 1 ] || ! echo "$played" | grep -q ': won in'; then
    echo "FAIL: $level is won by chance of the sway:"; echo "$played"; fail=1
  fi
done
for race in races/drift/level.mc races/sprint/level.mc; do
  raced="$(at_sways "$data" "$race" "$data/levels/shallows/currents/example.json" 0 2 4 8)"
  if [ "$(echo "$raced" | sort -u | wc -l)" != 1 ]; then
    echo "FAIL: $race is won or lost by chance of the sway:"; echo "$raced"; fail=1
  fi
done
run 1 '^bare/level.mc: not won$' "$work"
# The whole map: one line per level, in map order.
lines="$(grep -c ': ' "$work/report.txt")"
if [ "$lines" != 3 ] || ! grep -q '^soon/level.mc: won in' "$work/report.txt" ||
   ! grep -q '^never/level.mc: not won$' "$work/report.txt"; then
  echo "FAIL: the whole map's report:"; cat "$work/report.txt"; fail=1
fi
if grep -q ERROR "$work/print.txt"; then echo "FAIL: ERROR lines:"; grep ERROR "$work/print.txt"; fail=1; fi
exit $fail
