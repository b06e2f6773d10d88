#pragma once
#include <cstddef>
#include <string>
#include <string_view>
#include <vector>

// The world-map levels the player has unlocked, kept across runs in a small
// text file of the user data: a header line, one level name a line, and an
// end line that shows the file was written whole.
//
//   unlocked levels
//   Drift Race
//   end
class UnlockedLevels {
 public:
  static constexpr const char* kFileName = "unlocked_levels.txt";
  static constexpr size_t kMaxBytes = 64 * 1024;
  static constexpr size_t kMaxNameBytes = 255;

  // What a file's text holds: its whole names in order, and why it is
  // damaged ("" when it is not). A damaged file still gives every good
  // name: a line cut at the end, a name too long or one holding control
  // characters is passed over. Without its header line (or too large) it
  // gives none.
  struct Parsed {
    std::vector<std::string> names;
    std::string damage;
  };
  static Parsed Parse(std::string_view text);
  static std::string Format(const std::vector<std::string>& names);

  explicit UnlockedLevels(std::string path) : path_(std::move(path)) {}

  // Reads the file the first time it is asked (later calls do nothing). A
  // missing file is a new player; a damaged one is renamed aside (kept,
  // never overwritten) with one line, and its good names are taken and
  // written to a new file.
  void Load();
  // The name was unlocked in some run (letter case ignored).
  bool Has(const std::string& levelName);
  // Adds the names not held yet and, when any was new, writes the whole list
  // atomically, with the names the file gained meanwhile (another game in
  // the same folder). A failed write is one line; the game goes on with the
  // list in memory.
  void Add(const std::vector<std::string>& levelNames);
  const std::vector<std::string>& Names() const { return names_; }
  const std::string& Path() const { return path_; }

 private:
  // Adds the file's names not held yet; a damaged file is set aside.
  void TakeFromFile();
  // The whole list to the file, atomically; false after one line with the reason.
  bool Write();
  void SetAside(const std::string& why);

  std::string path_;
  std::vector<std::string> names_;
  bool loaded_ = false;
  bool keepOff_ = false;  // a damaged file could not be set aside: it is never written over
};

// The player's list, in the user-data folder of this run.
UnlockedLevels& PlayerUnlockedLevels();
// The next use reads the file again, as a new run does.
void ForgetPlayerUnlockedLevels();
