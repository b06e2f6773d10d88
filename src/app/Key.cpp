/*
 * Answers keyboard queries by passing them to the platform's input, after checking who owns the
 * keyboard and whether the code is in range. The owner's name and the key-name table live in one
 * KeyState inside appState, so appState must exist before a call that reads either. The table is
 * built on first use, and lookups by name go through it to a code.
 */
#include "app/Key.h"

#include <map>
#include <memory>
#include <set>

#include "app/AppState.h"
#include "app/Log.h"
#include "app/TextUtils.h"
#include "platform/ConsolePrint.h"
#include "platform/InputState.h"
#include "platform/KeyCodes.h"

namespace {

struct KeyNameTable {
  std::map<std::string, int> codes;
  // Unknown names already reported, so a trigger asking every update does
  // not flood the console.
  std::set<std::string> reported;
};

struct KeyState {
  static constexpr SharedSlot kSlot = SharedSlot::kKeys;
  std::string owner;
  std::unique_ptr<KeyNameTable> table;
};

std::string& OwnerName() { return appState->Owned<KeyState>().owner; }

std::unique_ptr<KeyNameTable>& Table() { return appState->Owned<KeyState>().table; }

// Names come from creature files: the report stays bounded in size.
constexpr size_t kMaxReportedNames = 256;
constexpr size_t kMaxReportedLength = 64;

bool ValidCode(int code) { return code >= 1 && code <= 511; }

// Names are cut to 64 characters before the check for repeats, so two that differ only after that
// count as one. After 256 reported names further ones pass silently.
void ReportUnknown(KeyNameTable& table, const std::string& lowerName) {
  if (table.reported.size() >= kMaxReportedNames) return;
  std::string shown = lowerName.substr(0, kMaxReportedLength);
  if (!table.reported.insert(shown).second) return;
  ConsolePrint("tried to get key for invalid string (" + shown + ")");
}

}  // namespace

void Key::Create() { OwnerName().clear(); }

void Key::SetOwner(const std::string& name) {
  // Letters typed while nobody owned the keyboard were shortcuts (H for
  // the pattern book, say), not the start of a text box's text.
  if (!name.empty() && OwnerName().empty()) GameInput().DropTypedChars();
  // The old name is needed for the test above, so it is replaced last.
  OwnerName() = name;
}

void Key::ClearOwner() { OwnerName().clear(); }

const std::string& Key::Owner() { return OwnerName(); }

bool Key::IsAllowed(const std::string& name) { return OwnerName().empty() || OwnerName() == name; }

int Key::Hit(const std::string& name, int code) {
  if (!IsAllowed(name) || !ValidCode(code)) return 0;
  return GameInput().Hits(code);
}

bool Key::Down(const std::string& name, int code) {
  if (!IsAllowed(name) || !ValidCode(code)) return false;
  return GameInput().Down(code);
}

bool Key::DownByName(const std::string& keyName) {
  std::string lower = AsciiLowerCase(keyName);
  // KeyCodeForName would build the table too, but ReportUnknown below needs it as well.
  if (!Table()) BuildKeyNameTable();
  int code = KeyCodeForName(lower);
  if (code == 0) {
    ReportUnknown(*Table(), lower);
    return false;
  }
  return GameInput().Down(code);
}

bool DebugKeyHeld(int code) { return ValidCode(code) && GameInput().Down(code); }

void DebugLogIfKeyHeld(const std::string& text, int code) {
  if (DebugKeyHeld(code)) Log(text);
}

void BuildKeyNameTable() {
  auto table = std::make_unique<KeyNameTable>();
  // Relies on the key codes of letters and digits running in order: "c" gives kA + 2.
  for (char c = 'a'; c <= 'z'; ++c) table->codes[std::string(1, c)] = KeyCode::kA + (c - 'a');
  for (char c = '0'; c <= '9'; ++c) table->codes[std::string(1, c)] = KeyCode::k0 + (c - '0');
  table->codes["up"] = KeyCode::kUp;
  table->codes["down"] = KeyCode::kDown;
  table->codes["left"] = KeyCode::kLeft;
  table->codes["right"] = KeyCode::kRight;
  // The new table starts with an empty reported set, so unknown names can be reported once more.
  Table() = std::move(table);
}

// 0 can mean "no such key" because valid codes start at 1.
int KeyCodeForName(const std::string& lowerName) {
  if (!Table()) BuildKeyNameTable();
  auto it = Table()->codes.find(lowerName);
  if (it == Table()->codes.end() || !ValidCode(it->second)) return 0;
  return it->second;
}
