// levelcheck DATA_DIR: plays every level the world map lets a player start
// (its list and its submaps' levels) with the example creature in the
// level's own folder ("example.json"), headless and live, with no key held
// but those the level's folder lists in "presses.txt", for up to 180
// simulated seconds; prints one line per level and exits 0 only when every
// level is won. A level that never completes (a sandbox) has no
// goal: its creature passes by lasting the whole play.
// levelcheck DATA_DIR LEVEL CREATURE_FILE: plays one level script (as
// "levels/scripts.txt" names it) with that creature, and the level's
// presses; exit 0 when won.
// levelcheck DATA_DIR LEVEL CREATURE_FILE SWAY_SECONDS: the same, started
// that many seconds into the room's 12-second wave.
// Exit 1 for a level not won, 2 for a usage error or an unreadable file.
// The game's print goes to standard error.
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>

#include "LevelCheck.h"

namespace {

int Usage() {
  std::fputs("usage: levelcheck DATA_DIR [LEVEL CREATURE_FILE [SWAY_SECONDS]]\n", stderr);
  return 2;
}

bool ReadFile(const std::string& path, std::string& text) {
  std::ifstream in(path, std::ios::binary);
  if (!in) return false;
  std::ostringstream whole;
  whole << in.rdbuf();
  text = whole.str();
  return true;
}

// The creature's name in the race results: its file's name.
std::string NameOf(const std::string& path) { return std::filesystem::path(path).stem().string(); }

void Report(FILE* product, const std::string& level, const levelcheck::Outcome& outcome) {
  std::fprintf(product, "%s: %s\n", level.c_str(), levelcheck::Describe(outcome).c_str());
  std::fflush(product);
  if (!outcome.why.empty()) std::fprintf(stderr, "levelcheck: %s: %s\n", level.c_str(), outcome.why.c_str());
}

}  // namespace

int main(int argc, char** argv) {
  if (argc != 2 && argc != 4 && argc != 5) return Usage();
  float sway = 0.0f;
  if (argc == 5) {
    char* end = nullptr;
    sway = std::strtof(argv[4], &end);
    if (end == argv[4] || *end != '\0' || !(sway >= 0.0f && sway <= 600.0f)) return Usage();
  }
  const std::string data = argv[1];
  if (!std::filesystem::is_directory(data)) {
    std::fprintf(stderr, "levelcheck: no data folder %s\n", data.c_str());
    return 2;
  }
  std::string single;
  if (argc >= 4 && !ReadFile(argv[3], single)) {
    std::fprintf(stderr, "levelcheck: cannot read %s\n", argv[3]);
    return 2;
  }
  // A misspelt level loads as an empty one, which never completes and so
  // would pass as a sandbox.
  std::string script;
  if (argc >= 4 && !ReadFile((std::filesystem::path(data) / "levels" / argv[2]).string(), script)) {
    std::fprintf(stderr, "levelcheck: cannot read the level script %s\n", argv[2]);
    return 2;
  }

  // The report keeps standard output; the game's print goes to standard error.
  std::fflush(stdout);
  FILE* product = fdopen(dup(1), "w");
  dup2(2, 1);

  levelcheck::Session session(data);
  if (argc >= 4) {
    const levelcheck::Outcome outcome = session.Play(argv[2], single, NameOf(argv[3]), levelcheck::kLimitSeconds, sway);
    Report(product, argv[2], outcome);
    return outcome.Passed() ? 0 : 1;
  }
  bool all = true;
  const auto levels = session.ReachableLevels();
  if (levels.empty()) {
    std::fputs("levelcheck: the world map has no level\n", stderr);
    return 1;
  }
  for (const std::string& level : levels) {
    const std::string path = session.ExamplePath(level);
    std::string text;
    levelcheck::Outcome outcome;
    if (!ReadFile(path, text)) {
      outcome.kind = levelcheck::Outcome::kNoCreature;
      outcome.why = "no example creature " + path;
    } else {
      outcome = session.Play(level, text, NameOf(path));
    }
    Report(product, level, outcome);
    if (!outcome.Passed()) all = false;
  }
  return all ? 0 : 1;
}
