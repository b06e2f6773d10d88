# Sourced by the benchmarks that play the real game (with the build folder
# as $1): the end-to-end tests' fresh game folder and waits
# (tests/e2e/lib/game_folder.sh, await.sh), their own folder and the data
# found from here rather than from the script that sources them.
E2E="$(cd "$(dirname "${BASH_SOURCE[0]}")/../tests/e2e" && pwd)"
# shellcheck source=/dev/null
source "$E2E/lib/game_folder.sh" 2>/dev/null
HERE="$E2E"
ROOT="$(cd "$E2E/../.." && pwd)"
# shellcheck source=/dev/null
source "$E2E/lib/await.sh"
rm -f "$WORK/data"
ln -s "$ROOT/data" "$WORK/data"
SETTLE=0.15
