#include "app/Options.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <map>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "app/AppState.h"
#include "app/Log.h"
#include "app/files/PrintLogger.h"
#include "app/TextUtils.h"
#include "app/time/TimeKeeper.h"
#include "app/SharedObjects.h"
#include "platform/files/Files.h"
#include "platform/data/Numbers.h"

Options::~Options() {
  if (Shared().options == this) Shared().options = nullptr;
}

std::unique_ptr<Options> CreateOptions() {
  auto store = std::make_unique<Options>();
  Shared().options = store.get();
  return store;
}

namespace {

constexpr int kDefaultRate = 60;
constexpr int kMinRate = 2;
constexpr int kMaxRate = 240;

bool HasForbiddenChar(std::string_view text) {
  return text.find_first_of(std::string_view("\t\r\n\0", 4)) != std::string_view::npos;
}

bool IsCSpace(char c) { return c == ' ' || (c >= '\t' && c <= '\r'); }

// C's atoi over at most 63 characters, saturating instead of overflowing.
int AtoiPart(const std::string& part) {
  std::string_view text(part);
  if (text.size() > 63) text = text.substr(0, 63);
  size_t i = 0;
  while (i < text.size() && IsCSpace(text[i])) ++i;
  bool negative = false;
  if (i < text.size() && (text[i] == '+' || text[i] == '-')) negative = text[i++] == '-';
  int64_t value = 0;
  for (; i < text.size() && text[i] >= '0' && text[i] <= '9'; ++i) {
    value = value * 10 + (text[i] - '0');
    if (value > INT32_MAX) value = int64_t{INT32_MAX} + 1;  // stays saturated
  }
  if (negative) value = -value;
  if (value > INT32_MAX) return INT32_MAX;
  if (value < INT32_MIN) return INT32_MIN;
  return static_cast<int>(value);
}

}  // namespace

std::array<int, 3> ParseVersion(const std::string& text) {
  std::vector<std::string> parts = SplitText(text, '.');
  std::array<int, 3> version{0, 0, 0};
  for (size_t i = 0; i < version.size() && i < parts.size(); ++i) version[i] = AtoiPart(parts[i]);
  return version;
}

std::string Options::FilePath() { return Files::UserRoot() + "settings.csv"; }

void Options::SetDefaults(int desktopWidth, int desktopHeight) {
  SetString("version", kVersion, false);
  SetInt("framerate", 60, false);
  SetFloat("volume_music", 0.5f, false);
  SetFloat("volume_sound", 0.5f, false);
  SetFloat("resolution_x", static_cast<float>(desktopWidth), false);
  SetFloat("resolution_y", static_cast<float>(desktopHeight), false);
  SetBool("fullscreen", true, false);
  SetBool("half_resolution", false, false);
  SetBool("show_keyboard_controls", true, false);
  SetBool("print_to_log", true, false);
  SetBool("enable_shaders", false, false);
  SetBool("autosave_creatures", true, false);
  SetString("creature", "", false);
  SetBool("open_patterns_on_start", true, false);
  SetBool("enable_recorder", false, false);
  SetBool("enable_map_editor", false, false);
  SetString("pool", "tarninals", false);
  SetBool("trans_pride", false, false);
}

namespace {
// The "key<TAB>value" lines of a settings file; other lines are passed over.
std::map<std::string, std::string> FileEntries(const std::string& fileText) {
  std::string text;
  text.reserve(fileText.size());
  for (char c : fileText) {
    if (c != '\r') text += c;
  }
  std::map<std::string, std::string> found;
  for (const std::string& line : SplitText(text, '\n')) {
    std::vector<std::string> fields = SplitText(line, '\t');
    if (fields.size() < 2 || fields[0].empty() || fields[1].empty()) continue;
    found[fields[0]] = fields[1];
  }
  return found;
}

// The value as C's atof reads its first 255 characters; nothing when no
// number leads it or it is not finite as a float.
std::optional<float> ReadNumber(const std::string& value) {
  const std::string text = value.substr(0, 255);
  char* end = nullptr;
  const float number = static_cast<float>(std::strtod(text.c_str(), &end));
  if (end == text.c_str() || !std::isfinite(number)) return std::nullopt;
  return number;
}

// The settings read as numbers, with the range in which the game uses
// each; a file value outside it (or with anything after the number) would
// be written back as it is, so it is not taken.
struct NumberKey {
  const char* key;
  float low;
  float high;  // both whole numbers, as the refusal says them
};
constexpr NumberKey kNumberKeys[] = {
    {"framerate", kMinRate, kMaxRate},
    {"volume_music", 0.0f, 1.0f},
    {"volume_sound", 0.0f, 1.0f},
    // A window side as the resize handler stores it; the window itself is
    // then fitted between its minimum and the desktop.
    {"resolution_x", 1.0f, 65535.0f},
    {"resolution_y", 1.0f, 65535.0f},
    {"antialias", 0.0f, 16.0f},  // samples
};

// The settings the game reads as true or false.
constexpr const char* kBoolKeys[] = {
    "fullscreen",         "half_resolution",        "show_keyboard_controls", "print_to_log",      "enable_shaders",
    "autosave_creatures", "open_patterns_on_start", "enable_recorder",        "enable_map_editor", "trans_pride"};

// Whether the whole value is one finite number (no blank or word around
// it) within the range: the getter then reads exactly that number.
bool IsNumberWithin(const std::string& value, const NumberKey& number) {
  if (value.empty() || value.size() > 255 || IsCSpace(value[0])) return false;
  char* end = nullptr;
  const double read = std::strtod(value.c_str(), &end);
  if (end != value.c_str() + value.size()) return false;
  const float as = static_cast<float>(read);
  return std::isfinite(as) && as >= number.low && as <= number.high;
}

// The ERROR line for a file value the game would not use, naming the key
// (never the value); empty when the value is taken.
std::string RefusalOf(const std::string& key, const std::string& value) {
  for (const NumberKey& number : kNumberKeys) {
    if (key != number.key) continue;
    if (IsNumberWithin(value, number)) return {};
    return "ERROR: the setting '" + key + "' is not a number from " + std::to_string(static_cast<int>(number.low)) +
           " to " + std::to_string(static_cast<int>(number.high)) + "; it keeps its default";
  }
  for (const char* flag : kBoolKeys) {
    if (key != flag) continue;
    if (value == "true" || value == "false") return {};
    return "ERROR: the setting '" + key + "' is neither true nor false; it keeps its default";
  }
  return {};
}

// The next save would replace the file: what it held is kept beside it.
void SetAside(const std::string& path, const std::string& why) {
  const std::string aside = Files::RenameToFreeName(path, path + ".damaged", ".", "", 100);
  if (!aside.empty()) {
    Log("ERROR: the settings file is damaged (" + why + "); kept as '" + aside + "', the settings start as default");
  } else {
    Log("ERROR: the settings file is damaged (" + why + ") and could not be set aside; the settings start as default");
  }
}
}  // namespace

bool Options::Load() {
  const std::string path = FilePath();
  // Nothing there is a new player; a folder there is never replaced.
  if (Files::TypeOf(path) != Files::FileType::File) return false;
  // Read no further than the cap: a huge file would be held several times over.
  const Files::CappedText read = Files::LoadTextWithin(path, kMaxFileBytes);
  if (read.tooLarge) {
    SetAside(path, "larger than " + std::to_string(kMaxFileBytes) + " bytes");
    return false;
  }
  const std::optional<std::string>& text = read.text;
  if (!text) {
    SetAside(path, "unreadable");
    return false;
  }
  const std::map<std::string, std::string> entries = FileEntries(*text);
  if (text->find_first_not_of(" \t\r\n") != std::string::npos && entries.empty()) {
    SetAside(path, "no setting in it");
    return false;
  }
  if (text->empty()) return false;
  // Every settings file the game writes has its version line: one without
  // it is damaged, and the defaults would replace the player's values at the
  // end of the run.
  if (entries.count("version") == 0) {
    SetAside(path, "no version in it");
    return true;
  }
  return TakeEntries(entries);
}

bool Options::LoadText(const std::string& fileText) {
  if (fileText.empty()) return false;
  return TakeEntries(FileEntries(fileText));
}

bool Options::TakeEntries(const std::map<std::string, std::string>& found) {
  auto version = found.find("version");
  std::string stored = version == found.end() ? "unknown" : version->second;
  bool takeOver = false;
  if (version != found.end()) {
    std::array<int, 3> ours = ParseVersion(kVersion);
    std::array<int, 3> theirs = ParseVersion(stored);
    takeOver = ours[0] == theirs[0] && ours[1] == theirs[1];
  }

  if (version == found.end()) {
    Log("ERROR: the settings are damaged (no version in them); the settings start as default");
  } else if (takeOver) {
    Log("Loading settings (created with version '" + stored + "')");
    for (const auto& [key, value] : found) {
      // The default stays, so the save does not write the bad value back.
      const std::string refusal = RefusalOf(AsciiLowerCase(key), value);
      if (!refusal.empty()) {
        Log(refusal);
        continue;
      }
      SetString(key, value, false);
    }
  } else {
    Log("GAME UPDATE DETECTED: from '" + stored + "' >>> to >>> '" + kVersion + "'");
    Log("Resetting settings to default in case it's now expecting different setting types. Sorry for the "
        "inconvenience.");
  }
  return true;
}

std::string Options::FileText() const {
  // The version first: a file cut short still says which game wrote it, so
  // the lines before the cut are taken over.
  std::string text;
  if (auto version = settings.find("version"); version != settings.end()) text += "version\t" + version->second + "\n";
  for (const auto& [key, value] : settings) {
    if (key != "version") text += key + "\t" + value + "\n";
  }
  return text;
}

bool Options::Save() {
  std::string reason;
  if (!Files::SaveAtomic(FilePath(), FileText(), reason)) {
    Log("ERROR: could not save the settings to '" + FilePath() + "' (" + reason + "); the old file stays");
    return false;
  }
  Log("- saving options to file -");
  return true;
}

void Options::Apply(const std::string& rawKey) {
  const std::string key = AsciiLowerCase(rawKey);
  if (key == "framerate") {
    int rate = ToIntChecked(GetFloat("framerate"));
    if (rate < kMinRate) rate = kDefaultRate;
    if (rate > kMaxRate) rate = kMaxRate;
    state_->framerate = rate;
    if (effects_) effects_->SetUpdateRate(rate);
    if (Shared().timeKeeper) Shared().timeKeeper->targetRate = rate;
  } else if (key == "volume_music") {
    if (effects_) effects_->SetMusicVolume(std::clamp(GetFloat("volume_music"), 0.0f, 1.0f));
  } else if (key == "volume_sound") {
    if (effects_) effects_->SetSoundVolume(std::clamp(GetFloat("volume_sound"), 0.0f, 1.0f));
  } else if (key == "resolution") {
    float width = GetFloat("resolution_x");
    float height = GetFloat("resolution_y");
    bool fullscreen = GetBool("fullscreen");
    if (GetBool("half_resolution") && fullscreen) {
      width = std::max(width / 2.0f, 1024.0f);
      height = std::max(height / 2.0f, 768.0f);
    }
    int antialias = ToIntChecked(GetFloat("antialias"));
    if (effects_) effects_->SetResolution(width, height, fullscreen, antialias);
  } else if (key == "print_to_log") {
    if (!GetBool("print_to_log") && Shared().logger) Shared().logger->isOn = false;
  } else if (key == "trans_pride") {
    if (GetBool("trans_pride")) {
      state_->accentShade = ZelColor::NewHex(pridePink);
      state_->accentColor = ZelColor::NewHex(pridePink);
    }
  }
}

void Options::ApplyAll() {
  // Applying never changes the set of keys, so walking the map is safe.
  for (const auto& entry : settings) Apply(entry.first);
  Apply("resolution");
}

std::string Options::GetString(const std::string& key) const {
  auto found = settings.find(AsciiLowerCase(key));
  return found == settings.end() ? std::string() : found->second;
}

bool Options::GetBool(const std::string& key) const { return GetString(key) == "true"; }

float Options::GetFloat(const std::string& key) const {
  auto found = settings.find(AsciiLowerCase(key));
  if (found == settings.end()) return 0.0f;
  return ReadNumber(found->second).value_or(0.0f);
}

void Options::SetString(const std::string& rawKey, const std::string& value, bool save) {
  const std::string key = AsciiLowerCase(rawKey);
  if (HasForbiddenChar(key) || HasForbiddenChar(value)) {
    Log("ERROR: refused setting '" + (HasForbiddenChar(key) ? std::string("?") : key) +
        "': keys and values may not hold tabs, line breaks or NUL");
    return;
  }
  settings[key] = value;
  Apply(key);
  if (save) Save();
}

void Options::SetBool(const std::string& key, bool value, bool save) { SetString(key, value ? "true" : "false", save); }

void Options::SetFloat(const std::string& key, float value, bool save) { SetString(key, NumberText(value), save); }

void Options::SetInt(const std::string& key, int value, bool save) { SetFloat(key, static_cast<float>(value), save); }
