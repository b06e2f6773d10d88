#pragma once
#include <cstdint>
#include <string>
#include <vector>

#include "script/memory/VMString.h"

// The script console: the last 17 texts that expression statements
// produced, oldest first. Nothing in the game reads it; numbers are kept as
// numbers and written out only when the lines are asked for, so echoing
// costs a loop nothing.
class VMConsole {
 public:
  static constexpr size_t kMaxLines = 17;

  // The interpreter's one console (kept in vmMemory).
  static VMConsole& Instance();
  void AddLine(std::string text);
  void AddText(Ref<VMString> text);
  void AddNumber(float number);
  // The lines, oldest first.
  std::vector<std::string> Lines() const;

 private:
  struct Entry {
    enum Kind : uint8_t { kText, kString, kNumber } kind = kText;
    std::string text;
    Ref<VMString> string;
    float number = 0;
  };
  void Add(Entry entry);
  std::vector<Entry> entries_;  // a ring of kMaxLines
  size_t next_ = 0;
};
