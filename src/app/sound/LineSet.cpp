/*
 * Turns tab-separated text files into sets of voice lines and finds lines in them by name.
 * LoadLineSet parses a file and keeps the set in a table under its lower-cased name; FindLine
 * looks only in that table and loads nothing, so a set must be loaded first. Sounds come
 * separately, through LoadSounds, since parsing leaves them empty.
 */
#include "app/sound/LineSet.h"

#include <climits>
#include <map>

#include "app/AppState.h"
#include "app/files/Assets.h"
#include "app/Log.h"
#include "app/TextUtils.h"
#include "platform/files/Files.h"

namespace {

struct LineSets {
  static constexpr SharedSlot kSlot = SharedSlot::kLineSets;
  std::map<std::string, LineSetRef> byName;
};

std::map<std::string, LineSetRef>& Sets() { return appState->Owned<LineSets>().byName; }

std::string Printable(const std::string& text) {
  std::string out;
  // Bytes outside printable ASCII become '?', so a line break in the name can't split the log
  // line.
  for (char c : text.substr(0, 80)) out += (c >= 32 && c < 127) ? c : '?';
  return out;
}

}  // namespace

// Leading blanks and one sign are accepted, and reading stops at the first character that is no
// digit: "12abc" gives 12, "abc" gives 0.
int ReadLineSeconds(const std::string& column) {
  std::string text = column.substr(0, 63);
  size_t i = 0;
  while (i < text.size() && (text[i] == ' ' || (text[i] >= '\t' && text[i] <= '\r'))) ++i;
  bool negative = false;
  if (i < text.size() && (text[i] == '+' || text[i] == '-')) negative = text[i++] == '-';
  long long value = 0;
  for (; i < text.size() && text[i] >= '0' && text[i] <= '9'; ++i) {
    value = value * 10 + (text[i] - '0');
    // The cap is one above INT_MAX so that INT_MIN stays reachable: -9999999999 ends as
    // -2147483648, while 9999999999 is cut to 2147483647 below.
    if (value > static_cast<long long>(INT_MAX) + 1) value = static_cast<long long>(INT_MAX) + 1;
  }
  if (negative) value = -value;
  if (value > INT_MAX) return INT_MAX;
  return static_cast<int>(value);
}

void Line::LoadSound() {
  LineSetRef set = lineSet.lock();
  // The set's name is part of the sound path, so a line whose set is gone loads nothing.
  if (!set || seconds <= 0) return;
  sound = LoadSoundAsset("lines/" + set->name + "/" + StripExtension(name) + ".ogg");
}

void LineSet::LoadSounds() {
  for (const LineRef& line : lines) {
    if (!line->sound) line->LoadSound();
  }
}

LineSetRef LoadLineSet(const std::string& nameOrPath) {
  Log("LOADING LINESET " + nameOrPath);
  std::string path = nameOrPath;
  if (!path.ends_with(".csv")) path += ".csv";
  if (path.rfind("lines/", 0) != 0) path = "lines/" + path;
  // The path must come out the same when rebuilt from its base: "lines/a/b.csv" gives base "b" and
  // "lines/b.csv", which differs, so it is refused.
  std::string base = StripFolder(StripExtension(path));
  // The set's name becomes a folder of sound paths: one safe name only.
  if (path != "lines/" + base + ".csv" || !Files::IsSafeName(base)) {
    Log("ERROR: refused line set name '" + Printable(nameOrPath) + "'");
    return nullptr;
  }
  std::string key = LowerCase(base);
  auto found = Sets().find(key);
  if (found != Sets().end()) return found->second;

  std::string text = LoadTextAsset(path);
  // Nothing is recorded for an empty text, so a later request reads the file again.
  if (text.empty()) return nullptr;
  auto set = std::make_shared<LineSet>();
  set->name = base;
  std::erase(text, '\r');
  for (const std::string& row : SplitText(text, '\n')) {
    std::vector<std::string> columns = SplitText(row, '\t');
    if (columns[0].empty()) continue;
    auto line = std::make_shared<Line>();
    line->name = columns[0];
    if (columns.size() > 1) line->note = columns[1];
    if (columns.size() > 2) line->seconds = ReadLineSeconds(columns[2]);
    if (columns.size() > 3) line->subtitle = columns[3];
    // A weak reference: the set owns its lines, and a shared one back would keep both alive after
    // the table let go.
    line->lineSet = set;
    set->lines.push_back(line);
  }
  Sets()[key] = set;
  return set;
}

LineRef FindLine(const std::string& lineName, const std::string& setName) {
  std::string lineKey = LowerCase(lineName);
  std::string setKey = LowerCase(setName);
  auto found = Sets().find(setKey);
  if (found == Sets().end()) {
    Log("ERROR: could not find lineset '" + setKey + "'");
    return nullptr;
  }
  for (const LineRef& line : found->second->lines) {
    if (LowerCase(line->name) == lineKey) return line;
  }
  Log("Could not find line '" + lineKey + "' in lineset '" + found->second->name + "'");
  return nullptr;
}

void ClearLineSets() { Sets().clear(); }
