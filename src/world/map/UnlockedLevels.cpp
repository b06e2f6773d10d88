#include "world/map/UnlockedLevels.h"

#include <algorithm>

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

std::optional<std::vector<std::string>> UnlockedLevels::Parse(std::string_view bytes, std::string* why) {
  const auto refuse = [why](const char* reason) {
    if (why != nullptr) *why = reason;
    return std::nullopt;
  };
  if (bytes.size() > kMaxBytes) return refuse("too large");
  for (const char c : bytes) {
    const auto byte = static_cast<unsigned char>(c);
    if ((byte < 0x20 && c != '\n' && c != '\r' && c != '\t') || byte == 0x7F) return refuse("not text");
  }
  std::vector<std::string> lines;
  for (std::string& line : Files::SplitDataLines(bytes)) {
    const size_t end = line.find_last_not_of(" \t");
    line.erase(end == std::string::npos ? 0 : end + 1);
    line.erase(0, std::min(line.size(), line.find_first_not_of(" \t")));
    if (!line.empty()) lines.push_back(std::move(line));
  }
  if (lines.empty() || lines.front() != kHeader) return refuse("no header");
  if (lines.size() < 2 || lines.back() != kEnd) return refuse("cut short");
  std::vector<std::string> names;
  for (size_t i = 1; i + 1 < lines.size(); ++i) {
    if (lines[i].size() > kMaxNameBytes) return refuse("a name too long");
    names.push_back(lines[i]);
  }
  return names;
}

std::string UnlockedLevels::Format(const std::vector<std::string>& names) {
  std::string text = std::string(kHeader) + "\n";
  for (const std::string& name : names) text += name + "\n";
  return text + kEnd + "\n";
}

void UnlockedLevels::Load() {
  if (loaded_) return;
  loaded_ = true;
  TakeFromFile();
}

void UnlockedLevels::TakeFromFile() {
  if (path_.empty() || Files::TypeOf(path_) == Files::FileType::None) return;
  const std::optional<uint64_t> size = Files::FileSize(path_);
  if (!size) return SetAside("not a file");
  if (*size > kMaxBytes) return SetAside("too large");
  const std::optional<std::vector<uint8_t>> bytes = Files::LoadBytes(path_);
  if (!bytes) return SetAside("unreadable");
  std::string why;
  const std::string_view text(reinterpret_cast<const char*>(bytes->data()), bytes->size());
  std::optional<std::vector<std::string>> names = Parse(text, &why);
  if (!names) return SetAside(why);
  // Names of levels this game lacks stay: they are written back as they were.
  for (std::string& name : *names) {
    if (!Has(name)) names_.push_back(std::move(name));
  }
}

void UnlockedLevels::SetAside(const std::string& why) {
  const std::string aside = Files::RenameToFreeName(path_, path_ + ".damaged", ".", "", kAsideTries);
  if (!aside.empty()) {
    Log("ERROR: the unlocked levels file is damaged (" + why + "); kept as '" + aside + "', no level is taken from it");
    return;
  }
  keepOff_ = true;
  Log("ERROR: the unlocked levels file is damaged (" + why + ") and could not be set aside; no level is taken " +
      "from it and it is left as it is");
}

bool UnlockedLevels::Has(const std::string& levelName) {
  Load();
  return std::any_of(names_.begin(), names_.end(), [&](const std::string& name) { return SameName(name, levelName); });
}

void UnlockedLevels::Add(const std::vector<std::string>& levelNames) {
  Load();
  bool added = false;
  for (const std::string& name : levelNames) {
    if (name.empty() || name.size() > kMaxNameBytes || name.find_first_of("\r\n") != std::string::npos) continue;
    if (Has(name)) continue;
    names_.push_back(name);
    added = true;
  }
  if (!added || path_.empty() || keepOff_) return;
  // Another game in the same folder may have unlocked levels since this one
  // read the file: its names are written back with ours.
  TakeFromFile();
  if (keepOff_) return;
  if (!Files::SaveAtomic(path_, Format(names_))) {
    Log("ERROR: could not write the unlocked levels to '" + path_ + "'; they last until the game ends");
  }
}

UnlockedLevels& PlayerUnlockedLevels() {
  PlayerList& player = appState->Owned<PlayerList>();
  const std::string& root = Files::UserRoot();
  if (!player.list || player.root != root) {
    player.root = root;
    player.list.emplace(root.empty() ? std::string() : root + UnlockedLevels::kFileName);
  }
  return *player.list;
}

void ForgetPlayerUnlockedLevels() { appState->Owned<PlayerList>().list.reset(); }
