#!/usr/bin/env bash
# The title screen heard as a player hears it, through OpenAL Soft's wave
# writer in place of a sound card: with the music set to 0 the title is
# silent once the start-up passage has ended; the mouse entering a title
# button plays its hover sound and a press on another its press sound (the
# title is built before the start-up loads those sounds). Times are read in
# the wave itself (its length when the input is sent), not on the clock.
# Real X input. Argument: the build folder. Needs DISPLAY (xvfb-run).
source "$(dirname "$0")/lib/game_folder.sh" "$@"
require_display
write_settings volume_music=0.0
WAVE="$WORK/heard.wav"
RATE=22050
FRAME=4  # bytes of one stereo 16-bit frame
printf '[general]\ndrivers = wave\nchannels = stereo\nsample-type = int16\nfrequency = %s\nhrtf = false\n[wave]\nfile = %s\n' \
  "$RATE" "$WAVE" >"$WORK/alsoft.conf"
export ALSOFT_CONF="$WORK/alsoft.conf"

heard() { stat -c %s "$WAVE" 2>/dev/null || echo 0; }
# Waits until the wave holds $1 bytes: the writer mixes in real time.
wave_holds() { [ "$(heard)" -ge "$1" ]; }
heard_up_to() { await 60 "the sound heard up to byte $1" wave_holds "$1"; }
# The loudest sample between two byte offsets of the wave, 0 to 1.
loudest() {  # from, to
  python3 - "$WAVE" "$1" "$2" <<'PY'
import array, sys
data = open(sys.argv[1], "rb").read()
start = data.find(b"data") + 8  # the writer fills in the sizes only when it closes
lo, hi = max(int(sys.argv[2]), start), min(int(sys.argv[3]), len(data))
lo += (lo - start) % 2
samples = array.array("h", data[lo:hi - (hi - lo) % 2])
print("%.4f" % (max((abs(s) for s in samples), default=0) / 32768))
PY
}
audible() { python3 -c "import sys; sys.exit(0 if float(sys.argv[1]) > 0.02 else 1)" "$1"; }

start_at_title_buttons game
wait_line "%% playing line '"
START="$(heard)"
NAME="$(sed -n "s/.*%% playing line '\(.*\)' %%.*/\1/p" "$OUT" | head -n 1)"
LONG="$(awk -F '\t' -v n="$NAME" '$1 == n { print $3 }' "$ROOT/data/lines/passage.csv")"
[ -n "$LONG" ] || fail "no length for the passage line '$NAME'"
xdotool mousemove --window "$WIN" 5 5
QUIET=$((START + (LONG + 1) * RATE * FRAME))
heard_up_to $((QUIET + RATE * FRAME))
PEAK="$(loudest "$QUIET" $((QUIET + RATE * FRAME)))"
audible "$PEAK" && fail "the title is not silent with the music at 0 after the passage (peak $PEAK)"
echo "ok: with the music at 0 the title is silent after the passage"

# Input, then a sound heard within 3 s of the wave after it (a loaded
# machine may take a while to see the input); the next
# input waits until this sound is over.
sound_after() {  # what, input...
  local what="$1" at
  shift
  at="$(heard)"
  "$@"
  heard_up_to $((at + RATE * FRAME * 3))
  PEAK="$(loudest "$at" $((at + RATE * FRAME * 3)))"
  audible "$PEAK" || fail "no $what (peak $PEAK)"
  sleep 0.3
}
press_here() {
  xdotool mousedown --window "$WIN" 1
  sleep "$SETTLE"
  xdotool mouseup --window "$WIN" 1
}

layout "title 'tutorial'"
sound_after "hover sound when the mouse entered TUTORIAL" xdotool mousemove --window "$WIN" "$MX" "$MY"
echo "ok: the mouse entering a title button plays its hover sound (peak $PEAK)"
layout "title 'options'"
sound_after "hover sound when the mouse entered OPTIONS" xdotool mousemove --window "$WIN" "$MX" "$MY"
sound_after "press sound when OPTIONS was pressed" press_here
wait_line "main menu state 4"
echo "ok: a press on a title button plays its press sound (peak $PEAK)"

press_ctrl_q game
[ "$RC" -eq 0 ] || fail "exit code $RC after Ctrl+Q"
