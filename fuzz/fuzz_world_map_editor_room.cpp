// Any bytes as a level folder's "map.json", loaded into a headless room
// editor over the shipped data: its cells recomputed, its islands rebuilt,
// a frame drawn, then saved and loaded again, twice. Nothing may crash, and
// a reloaded room must save to the text it was loaded from.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <memory>
#include <string>

#include "HeadlessMapEditor.h"
#include "app/UndoStack.h"
#include "platform/Random.h"
#include "script/memory/GcObject.h"
#include "world/rooms/RoomGenerator.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  HeadlessMapEditor* headless = &HeadlessMapEditor::Quiet(FUZZ_DATA_DIR);
  static std::unique_ptr<MapEditWindow> editor = headless->Make();
  auto description = RoomGenerator::FromJsonText(std::string(reinterpret_cast<const char*>(data), size));
  if (!description) return 0;
  GameRandom::SetSeed(1);
  editor->UndoSteps() = UndoStack();
  editor->UseRoom(std::move(description));
  editor->RecomputeCells();
  editor->RefreshIslands();
  headless->Frame(*editor);
  // A current too short for a section leaves a null slot, which the next
  // load drops: from the first reload on, the text must stay the same.
  std::string saved = editor->Description()->ToJsonText();
  for (int round = 0; round < 2; ++round) {
    std::unique_ptr<RoomGenerator> again = RoomGenerator::FromJsonText(saved);
    if (!again) std::abort();
    editor->UseRoom(std::move(again));
    const std::string text = editor->Description()->ToJsonText();
    if (round == 1 && text != saved) std::abort();
    saved = text;
  }
  VMHeap::Collect();
  return 0;
}
