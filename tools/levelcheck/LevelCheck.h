#pragma once
// Plays a level headless, live, with one creature: no window, no sound, no
// frame pacing, a clock moved 16 ms per update that the shared pulses (and
// so the room's wave) follow as in the game. No key is pressed but those the
// level's folder lists in its presses file.
#include <memory>
#include <string>
#include <vector>

namespace levelcheck {

// The file in each level's own folder that wins it.
inline constexpr const char* kExampleFile = "example.json";
// The keys held while a level plays, in its own folder: one press a line,
// "FROM UNTIL KEY" (seconds from the start of the play, and a key name such
// as left, right, up, down or space); '#' starts a comment. A level steered
// by keys declares there the presses that win it with its example.
inline constexpr const char* kPressesFile = "presses.txt";
// The longest play, in simulated seconds.
inline constexpr float kLimitSeconds = 180.0f;

struct Outcome {
  // kNoGoal: a level that never completes (a sandbox), whose creature
  // lasted the whole play; it counts as passed.
  enum Kind { kWon, kNotWon, kNoGoal, kNoCreature };
  bool Passed() const { return kind == kWon || kind == kNoGoal; }
  Kind kind = kNotWon;
  float seconds = 0.0f;  // simulated time played
  std::string why;       // for kNotWon and kNoCreature
};

// The game's shared state for the runs: data from dataDir, the player's
// files in a scratch folder removed again at the end.
class Session {
 public:
  explicit Session(const std::string& dataDir);
  ~Session();
  Session(const Session&) = delete;
  Session& operator=(const Session&) = delete;

  // The level scripts (relative to "levels/") that the world map lets a
  // player start: its list and its submaps' levels, in map order.
  std::vector<std::string> ReachableLevels();
  // Plays the level with the creature document (its text) as the player's.
  // A level that ends lost (a race the level says the player did not win)
  // is not won, nor one whose race table a rival heads: a creature of the
  // level's own that was timed first. A race that asks for its contestants
  // gets the creature as its only one, which must reach the finish.
  // The play starts swaySeconds into the room's wave (the shared pulses run
  // that far before the level loads), as a player going live at another
  // moment would.
  Outcome Play(const std::string& level, const std::string& creatureText, const std::string& creatureName,
               float limitSeconds = kLimitSeconds, float swaySeconds = 0.0f);
  // The example creature's path for a level script.
  std::string ExamplePath(const std::string& level) const;

 private:
  struct State;
  std::unique_ptr<State> state_;
  std::string dataDir_;
};

// One key held through a stretch of the play.
struct Press {
  float from = 0.0f;   // seconds
  float until = 0.0f;  // seconds
  int code = 0;        // key code
};

// Reads a presses file's text; false with the fault in `why` for a line
// that is not "FROM UNTIL KEY" with 0 <= FROM < UNTIL and a known key.
bool ParsePresses(const std::string& text, std::vector<Press>& presses, std::string& why);

// The report of one level: "won in 23.4 s", "not won" or
// "no goal, lasted 180.0 s".
std::string Describe(const Outcome& outcome);

}  // namespace levelcheck
