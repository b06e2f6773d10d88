#!/bin/bash
# The first tutorial's goal is reached whatever a new player builds: its
# creature (a fin, a muscle swiped across it, a pacemaker wired to a motor
# neuron) with the fin turned to each of twelve places around the core and
# the pacemaker wired to each of the muscle's two sides, played headless
# and live by levelcheck. A fin a little below the back, wired to its first
# muscle, swims down out of the current onto the floor: it is played going
# live at points across the room's wave, where the floor has to lead it up
# to the goal whenever it lands.
set -u
check="$1"
data="$2"
fixture="$3"
work="$(mktemp -d)"
trap 'rm -rf "$work"' EXIT
python3 - "$fixture" "$work" <<'PY'
import copy, json, math, sys
source = json.load(open(sys.argv[1]))
motors = [cell["id"] for cell in source[4] if cell.get("name") == "motor"]
# The fin's own muscle pulls one side, the swiped one (last) the other;
# each creature with the seconds into the wave it goes live at.
plays = [(turn, motor, 0) for turn in range(0, 360, 30) for motor in (motors[0], motors[-1])]
plays += [(turn, motors[0], sway) for turn in (160, 163, 166, 170, 173) for sway in range(0, 12, 2)]
for turn, motor, sway in plays:
    creature = copy.deepcopy(source)
    c, s = math.cos(math.radians(turn)), math.sin(math.radians(turn))
    for branch in creature[2]:
        if branch["parent"] < 0:
            continue
        x, y = branch["px"], branch["py"]
        branch["px"], branch["py"] = x * c - y * s, x * s + y * c
        # A limb on a limb keeps its placing angle in the world's frame
        # (one on the core in the core's).
        for key in ("pa", "angle") + (("pa0",) if branch["parent"] > 0 else ()):
            branch[key] = (branch[key] + turn) % 360
    for cell in creature[4]:
        for synapse in cell.get("syns", []):
            synapse["post"] = motor
    json.dump(creature, open("%s/fin%03d_%d_sway%02d.json" % (sys.argv[2], turn, motor, sway), "w"))
PY
fail=0
count=0
for creature in "$work"/fin*.json; do
  count=$((count + 1))
  sway="${creature##*_sway}"
  sway="${sway%.json}"
  if ! "$check" "$data" tutorials/full/level.mc "$creature" "$((10#$sway))" > "$work/report.txt" 2> "$work/print.txt"; then
    echo "FAIL: $(basename "$creature" .json): $(cat "$work/report.txt")"
    fail=1
  fi
done
[ "$count" -eq 54 ] || { echo "FAIL: made $count creatures, not 54"; fail=1; }
[ "$fail" -eq 0 ] && echo "ok: the first tutorial is won with the fin in each of 12 places, wired to either side, and a little below the back going live anywhere in the wave"
exit "$fail"
