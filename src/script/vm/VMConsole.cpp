/*
 * Holds the latest script outputs in a ring. The adding methods fill an entry, which goes at the
 * end until the ring is full and then over the oldest one; Lines walks the ring and turns the
 * entries into text.
 */
#include "script/vm/VMConsole.h"

#include "platform/data/Numbers.h"
#include "script/memory/VMMemory.h"

VMConsole& VMConsole::Instance() {
  VMConsole*& console = vmMemory.kept.console;
  if (!console) console = new VMConsole();
  return *console;
}

void VMConsole::Add(Entry entry) {
  if (entries_.size() < kMaxLines) {
    entries_.push_back(std::move(entry));
    return;
  }
  // When the ring is full, next_ is the oldest entry: the 18th output lands in slot 0, and slot 1
  // becomes the oldest.
  entries_[next_] = std::move(entry);
  next_ = (next_ + 1) % kMaxLines;
}

void VMConsole::AddLine(std::string text) {
  Entry e;
  e.text = std::move(text);
  Add(std::move(e));
}

void VMConsole::AddText(Ref<VMString> text) {
  Entry e;
  e.kind = Entry::kString;
  e.string = std::move(text);
  Add(std::move(e));
}

void VMConsole::AddNumber(float number) {
  if (entries_.size() == kMaxLines) {
    // Reuse the slot in place: no allocation for the common echo.
    Entry& e = entries_[next_];
    e.kind = Entry::kNumber;
    e.number = number;
    e.string = nullptr;
    next_ = (next_ + 1) % kMaxLines;
    return;
  }
  Entry e;
  e.kind = Entry::kNumber;
  e.number = number;
  Add(std::move(e));
}

std::vector<std::string> VMConsole::Lines() const {
  std::vector<std::string> lines;
  for (size_t i = 0; i < entries_.size(); ++i) {
    // next_ stays 0 until the ring is full, so a part-filled ring reads from its start.
    const Entry& e = entries_[(next_ + i) % entries_.size()];
    switch (e.kind) {
      case Entry::kText: lines.push_back(e.text); break;
      case Entry::kString: lines.push_back(e.string ? e.string->Utf8() : std::string()); break;
      case Entry::kNumber: lines.push_back(NumberText(e.number)); break;
    }
  }
  return lines;
}
