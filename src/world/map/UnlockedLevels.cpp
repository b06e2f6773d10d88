/*
 * Keeps the names of unlocked levels in memory and in a text file with a header line, one name per
 * line and an end line. The file is read at the first Has or Add; Add reads it again and then
 * writes the merged list. A damaged file is renamed aside and its good names are written back. If
 * it cannot be renamed, keepOff_ stops further writing and the names last in memory alone.
 */
#include "world/map/UnlockedLevels.h"

#include <algorithm>
#include <optional>

#include "app/AppState.h"
#include "app/Log.h"
#include "app/TextUtils.h"
#include "platform/files/Files.h"

namespace {

constexpr const char* kHeader = "unlocked levels";
constexpr const char* kEnd = "end";
constexpr int kAsideTries = 100;

struct PlayerList {
  static constexpr SharedSlot kSlot = SharedSlot::kUnlockedLevels;
  std::optional<UnlockedLevels> list;
  std::string root;  // the user data it was read from
};

bool SameName(const std::string& a, const std::string& b) { return AsciiLowerCase(a) == AsciiLowerCase(b); }

}  // namespace

UnlockedLevels::Parsed UnlockedLevels::Parse(std::string_view text) {
  Parsed parsed;
  const auto damage = [&parsed](const char* reason) {
    // The first reason found is the one reported; later damage does not replace it.
    if (parsed.damage.empty()) parsed.damage = reason;
  };
  if (text.size() > kMaxBytes) {
    damage("too large");
    return parsed;
  }
  const auto isControl = [](char c) {
    const auto byte = static_cast<unsigned char>(c);
    // Bytes above 0x7F pass, so names in UTF-8 are accepted.
    return (byte < 0x20 && c != '\t') || byte == 0x7F;
  };
  struct Line {
    std::string text;
    bool control = false;
  };
  std::vector<Line> lines;
  std::vector<std::string> split = Files::SplitDataLines(text);
  // A last line without its line feed was cut: what it holds is not a name.
  const bool lastCut = !split.back().empty();
  for (size_t i = 0; i < split.size(); ++i) {
    std::string& line = split[i];
    const size_t end = line.find_last_not_of(" \t");
    line.erase(end == std::string::npos ? 0 : end + 1);
    // On an empty line the search gives npos; the min turns that into the line's length, and
    // nothing is erased.
    line.erase(0, std::min(line.size(), line.find_first_not_of(" \t")));
    if (line.empty()) continue;
    const bool control = std::any_of(line.begin(), line.end(), isControl);
    if (control) damage("not text");
    // "unlocked levels", "Marsh" and an unfinished "Rui" give Marsh alone, since "Rui" may be half
    // a name. An end line needs no line feed, as it is complete without one.
    if (i + 1 == split.size() && lastCut && line != kEnd) {
      damage("cut short");
      continue;
    }
    lines.push_back({std::move(line), control});
  }
  if (lines.empty() || lines.front().text != kHeader) {
    damage("no header");
    return parsed;  // not this file: nothing in it is taken
  }
  const bool ended = lines.size() >= 2 && lines.back().text == kEnd;
  if (!ended) damage("cut short");
  // Skips the header and, where present, the end line. "end" between other names is kept as a
  // name, because only the last line counts as the marker.
  for (size_t i = 1; i < lines.size() - (ended ? 1 : 0); ++i) {
    if (lines[i].control) continue;
    if (lines[i].text.size() > kMaxNameBytes) {
      damage("a name too long");
      continue;
    }
    parsed.names.push_back(std::move(lines[i].text));
  }
  return parsed;
}

std::string UnlockedLevels::Format(const std::vector<std::string>& names) {
  std::string text = std::string(kHeader) + "\n";
  for (const std::string& name : names) text += name + "\n";
  return text + kEnd + "\n";
}

void UnlockedLevels::Load() {
  if (loaded_) return;
  // Set before the reading, because TakeFromFile calls Has, which calls Load again; set
  // afterwards, the two would call each other without end.
  loaded_ = true;
  TakeFromFile();
}

void UnlockedLevels::TakeFromFile() {
  // No file yet is the normal first start and not damage.
  if (path_.empty() || Files::TypeOf(path_) == Files::FileType::None) return;
  const std::optional<uint64_t> size = Files::FileSize(path_);
  if (!size) return SetAside("not a file");
  if (*size > kMaxBytes) return SetAside("too large");
  // Read as the game's other text files: a byte-order mark honoured.
  const Files::CappedText read = Files::LoadTextWithin(path_, kMaxBytes);
  // Tested again although the size was checked above, as the file may have grown in between.
  if (read.tooLarge) return SetAside("too large");
  if (!read.text) return SetAside("unreadable");
  Parsed parsed = Parse(*read.text);
  // Names of levels this game lacks stay: they are written back as they were.
  bool took = false;
  for (std::string& name : parsed.names) {
    // Skips names already known, ignoring case, so reading the file a second time from Add adds no
    // duplicates.
    if (Has(name)) continue;
    names_.push_back(std::move(name));
    took = true;
  }
  if (parsed.damage.empty()) return;
  SetAside(parsed.damage);
  // The good names go back under the file's own name, or the next run
  // would start without them.
  if (took && !keepOff_) Write();
}

bool UnlockedLevels::Write() {
  std::string reason;
  if (Files::SaveAtomic(path_, Format(names_), reason)) return true;
  Log("ERROR: could not write the unlocked levels to '" + path_ + "' (" + reason + "); they last until the game ends");
  return false;
}

void UnlockedLevels::SetAside(const std::string& why) {
  const std::string aside = Files::RenameToFreeName(path_, path_ + ".damaged", ".", "", kAsideTries);
  if (!aside.empty()) {
    Log("ERROR: the unlocked levels file is damaged (" + why + "); kept as '" + aside +
        "', only its good names are taken from it");
    return;
  }
  // The damaged file still holds the name, and a write would replace it, so Write is not called
  // from here on.
  keepOff_ = true;
  Log("ERROR: the unlocked levels file is damaged (" + why + ") and could not be set aside; only its good names " +
      "are taken from it and it is left as it is");
}

bool UnlockedLevels::Has(const std::string& levelName) {
  Load();
  return std::any_of(names_.begin(), names_.end(), [&](const std::string& name) { return SameName(name, levelName); });
}

void UnlockedLevels::Add(const std::vector<std::string>& levelNames) {
  Load();
  bool added = false;
  for (const std::string& name : levelNames) {
    // A line break inside a name would split it into two names when read back, and Parse would
    // refuse one that is too long.
    if (name.empty() || name.size() > kMaxNameBytes || name.find_first_of("\r\n") != std::string::npos) continue;
    if (Has(name)) continue;
    names_.push_back(name);
    added = true;
  }
  // With nothing new the file is not touched. An empty path means there is no place to save.
  if (!added || path_.empty() || keepOff_) return;
  // Another game in the same folder may have unlocked levels since this one
  // read the file: its names are written back with ours.
  TakeFromFile();
  // The second reading may have found damage that could not be set aside.
  if (keepOff_) return;
  Write();
}

UnlockedLevels& PlayerUnlockedLevels() {
  PlayerList& player = appState->Owned<PlayerList>();
  const std::string& root = Files::UserRoot();
  // A changed user data folder replaces the list with a new, unread one, so a reference returned
  // earlier must not be kept. An empty root gives a list without a file.
  if (!player.list || player.root != root) {
    player.root = root;
    player.list.emplace(root.empty() ? std::string() : root + UnlockedLevels::kFileName);
  }
  return *player.list;
}

// The next use reads the file again; names that could not be written are gone.
void ForgetPlayerUnlockedLevels() { appState->Owned<PlayerList>().list.reset(); }
