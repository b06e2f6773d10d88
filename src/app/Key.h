#pragma once
#include <string>
#include <type_traits>

// Every keyboard query of the game. One component at a time may own the
// keyboard (a text box while it edits); queries made under any other name
// then see no key. Components pass the empty name; an owner passes its own.
class Key {
 public:
  // Makes the keyboard free (the create handler's start state).
  static void Create();

  // The owner becomes the name; the empty name frees the keyboard. Taking
  // a free keyboard drops the typed characters still queued.
  static void SetOwner(const std::string& name);
  static void ClearOwner();
  static const std::string& Owner();

  // True when nobody owns the keyboard or the name is the owner (exact).
  static bool IsAllowed(const std::string& name);

  // Presses of the key since the previous update; 0 when the name may not
  // read the keyboard or the code is outside 1..511.
  static int Hit(const std::string& name, int code);

  // Whether the key is held; false when the name may not read the
  // keyboard or the code is outside 1..511.
  static bool Down(const std::string& name, int code);

  // Whether the key with this short name ("a", "7", "up"; case-blind) is
  // held, whoever owns the keyboard. A name the table does not know is
  // reported once on the console and reads false.
  static bool DownByName(const std::string& keyName);
};

// Builds a fresh key-name table ("a".."z", "0".."9", "up", "down", "left",
// "right") and makes it the game's table; replaces an earlier one.
void BuildKeyNameTable();

// The code of a table name (already lower case), 0 when it has none.
int KeyCodeForName(const std::string& lowerName);

// Whether the key with this code (1..511) is held, read straight from the
// platform, whoever owns the keyboard.
bool DebugKeyHeld(int code);
// A developer's trace: the game print writes the text while the key with
// this code is held (DebugKeyHeld); other codes print nothing.
void DebugLogIfKeyHeld(const std::string& text, int code);
// The same for a trace made every frame: the text is made only while the
// key is held.
template <typename MakeText>
requires std::is_invocable_r_v<std::string, MakeText>
void DebugLogIfKeyHeld(MakeText&& text, int code) {
  if (DebugKeyHeld(code)) DebugLogIfKeyHeld(std::string(text()), code);
}
