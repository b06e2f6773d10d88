#!/usr/bin/env bash
# Sets up a fresh machine, builds the game and its tools and runs every
# test: the tests that need a display (under Xvfb) and the script-driven
# suites in the build players get; the unit tests once, with
# AddressSanitizer and UndefinedBehaviorSanitizer, and a short run of each
# fuzz target, both from one clang build, made while the others run. The unit tests are built only
# there, so no test program is compiled twice. The script tool dazuv is also
# built without the interpreter's fast paths (dazuv_plain, in the same
# build), and the suites check that scripts run through both agree.
set -euo pipefail
ROOT="$(cd "$(dirname "$0")/.." && pwd)"
# Paths relative to the checkout, so ccache hits across clones of it.
export CCACHE_BASEDIR="$ROOT"
bash "$ROOT/scripts/setup.sh"

# Style first: it takes seconds and a file out of style fails the run.
echo "== format"
bash "$ROOT/scripts/check_format.sh"

JOBS="${JOBS:-$(nproc)}"
GEN=()
if command -v ninja >/dev/null; then GEN=(-G Ninja); fi
FUZZ_SECONDS="${FUZZ_SECONDS:-10}"
# Here a golden test without an OpenGL context fails instead of skipping.
export DENDRELL_REQUIRE_GL=1
# Line tables only (-g1): sanitizer and crash reports keep their file and
# line, and compiling and linking take less than with full debug information.
# The level of debug information does not change the code.
RELEASE_FLAGS=(-DCMAKE_C_FLAGS_RELWITHDEBINFO="-O2 -g1 -DNDEBUG" -DCMAKE_CXX_FLAGS_RELWITHDEBINFO="-O2 -g1 -DNDEBUG")
DEBUG_FLAGS=(-DCMAKE_C_FLAGS_DEBUG="-g1" -DCMAKE_CXX_FLAGS_DEBUG="-g1")

# The clang build for the unit tests and the fuzz targets compiles in the
# background at the lowest priority from the start, and takes only the
# processor time the rest leaves: the gaps of the game's own build, and the
# tests under Xvfb, which wait on the game in real time most of the time.
# One clang build serves both: the unit tests run under AddressSanitizer and
# UndefinedBehaviorSanitizer, and the fuzz targets link against the same
# instrumented libraries, so nothing is compiled a third time.
# Precompiled headers pay off here: clang reads them lazily and compiles a
# file in about half the time, where gcc's loading of the large header file
# costs about what it saves. The gcc build below holds src/ to no warnings;
# clang's own warnings are shown here but do not stop the sanitizer runs.
echo "== sanitizer build, in the background"
CC=clang CXX=clang++ cmake -S "$ROOT" -B "$ROOT/build-sanitize" "${GEN[@]}" -DCMAKE_BUILD_TYPE=Debug "${DEBUG_FLAGS[@]}" \
  -DDENDRELL_PCH=ON -DDENDRELL_UNITY=ON -DDENDRELL_SANITIZE=ON -DDENDRELL_FUZZ=ON -DDENDRELL_BENCH=OFF \
  -DDENDRELL_UNIT_WHOLE_PROGRAMS=ON -DCMAKE_C_FLAGS="-O1" -DCMAKE_CXX_FLAGS="-O1"
SANITIZE_LOG="$(mktemp)"
# In a session of its own, so that leaving early stops every compiler it
# started.
setsid nice -n 19 cmake --build "$ROOT/build-sanitize" -j "$JOBS" --target unit_tests fuzz_all \
  > "$SANITIZE_LOG" 2>&1 &
SANITIZE_PID=$!
stop_sanitize_build() {
  if [ -n "${SANITIZE_PID:-}" ]; then kill -- -"$SANITIZE_PID" 2>/dev/null || true; fi
  rm -f "$SANITIZE_LOG"
}
trap stop_sanitize_build EXIT

echo "== build"
# No benchmark programs: nothing here runs them, and they took a fifth of
# this build's compile time (about 90 s of a two-core run, all of it ahead
# of the tests). The figures are taken in a build of their own.
# The game's own libraries compile file by file, as the play command
# compiles them: in a batch a file also sees what the files before it
# included, and a header that does not include or declare what it uses
# would pass here and break the play command. Tests and tools are batched.
cmake -S "$ROOT" -B "$ROOT/build" "${GEN[@]}" -DCMAKE_BUILD_TYPE=RelWithDebInfo "${RELEASE_FLAGS[@]}" \
  -DDENDRELL_WERROR=ON -DDENDRELL_UNIT_TESTS=OFF -DDENDRELL_SCRIPT_PLAIN=ON -DDENDRELL_UNITY=ON \
  -DDENDRELL_UNITY_LIBRARIES=OFF -DDENDRELL_BENCH=OFF
cmake --build "$ROOT/build" -j "$JOBS"

echo "== tests under Xvfb"
# The golden tests share this display one at a time; each end-to-end run
# starts an X server of its own, so up to three run side by side (each game
# keeps about one core busy drawing in software). The longest take over four
# minutes on a loaded two-core machine with software GL. -noreset: the
# server would reset whenever its last client left, and refuse the next
# test program that connects meanwhile.
X11_JOBS=$(( JOBS < 3 ? JOBS : 3 ))
(cd "$ROOT/build" && LIBGL_ALWAYS_SOFTWARE=1 xvfb-run -a -s "-screen 0 1920x1080x24 -noreset" \
  ctest -L x11 -j "$X11_JOBS" --output-on-failure --timeout 600 --no-tests=error)

echo "== script-driven suites"
(cd "$ROOT/build" && ctest -L suite -j "$JOBS" --output-on-failure --timeout 300 --no-tests=error)

echo "== unit tests and fuzz targets with sanitizers"
sanitize_status=0
wait "$SANITIZE_PID" || sanitize_status=$?
SANITIZE_PID=""
cat "$SANITIZE_LOG"
if [ "$sanitize_status" -ne 0 ]; then
  echo "the sanitizer build failed"
  exit 1
fi
# Each test program runs all its cases in one process: an instrumented
# program takes longer to start than most cases take to run, and cases that
# pass only alone are found.
(cd "$ROOT/build-sanitize" && ASAN_OPTIONS=detect_leaks=1:abort_on_error=0 \
  UBSAN_OPTIONS=print_stacktrace=1:halt_on_error=1 \
  ctest -L unit -j "$JOBS" --no-tests=error --output-on-failure --timeout 600)

echo "== fuzz targets, ${FUZZ_SECONDS}s each"
shopt -s nullglob
fuzzers=()
for f in "$ROOT"/build-sanitize/fuzz/fuzz_*; do
  if [ -x "$f" ]; then fuzzers+=("$f"); fi
done
if [ ${#fuzzers[@]} -eq 0 ]; then
  echo "no fuzz targets were built"
  exit 1
fi
# JOBS targets at a time, each on its own core for its whole time; each
# target's lines are printed together once all are done.
RESULTS="$(mktemp -d)"
fuzz_one() {
  local f="$1" name corpus work
  name="$(basename "$f")"
  corpus="$ROOT/fuzz/corpus/${name#fuzz_}"
  work="$(mktemp -d)"
  local args=("$work")
  if [ -d "$corpus" ]; then args+=("$corpus"); fi
  # A fixed seed: a slower machine runs a prefix of what a local run tried,
  # so a green local run is not undone by chance. Targets that keep what
  # they build from input to input also run each input on fresh state and
  # compare.
  if ! DENDRELL_FUZZ_FRESH_CHECK=1 "$f" -seed=1 -max_total_time="$FUZZ_SECONDS" -rss_limit_mb=2048 -print_final_stats=0 \
      -artifact_prefix="$work/" "${args[@]}" > "$work.log" 2>&1; then
    { echo "-- $name"; tail -n 80 "$work.log"; echo "fuzz target $name failed"; } > "$RESULTS/$name"
    return 1
  fi
  { echo "-- $name"; tail -n 1 "$work.log"; } > "$RESULTS/$name"
  rm -rf "$work" "$work.log"
}
export -f fuzz_one
export ROOT FUZZ_SECONDS RESULTS
status=0
printf '%s\0' "${fuzzers[@]}" | xargs -0 -n 1 -P "$JOBS" bash -c 'fuzz_one "$1"' _ || status=1
cat "$RESULTS"/*
rm -rf "$RESULTS"
if [ "$status" -ne 0 ]; then
  echo "a fuzz target failed"
  exit 1
fi
echo "== all tests done"
