#!/bin/bash
# Makes the shipped creatures and the levels' example creatures with
# creaturegen: make_creatures.sh BUILD_DIR (run from the repository root).
set -euo pipefail
gen="${1:-build}/tools/creaturegen/creaturegen"
"$gen" drifter > data/creatures/drifter.json
for design in sculler squirt browser snapper bobber grappler gulper; do
  "$gen" "$design" --design "$design" > "data/creatures/$design.json"
done
# Each level's example creature, which levelcheck plays it with.
"$gen" diver --design sculler > data/levels/tutorials/full/example.json
"$gen" racer --design dart > data/levels/races/drift/example.json
"$gen" sprinter --design dart > data/levels/races/sprint/example.json
"$gen" grazer --design browser > data/levels/sandbox/example.json
"$gen" steerer --design steerer > data/levels/tutorials/steer/example.json
"$gen" seeker --design seeker > data/levels/tutorials/light/example.json
"$gen" forager --design forager > data/levels/tutorials/eat/example.json
"$gen" clinger --design clinger > data/levels/tutorials/grab/example.json
"$gen" tacker --design tacker > data/levels/shallows/currents/example.json
"$gen" forager --design forager > data/levels/shallows/nursery/example.json
