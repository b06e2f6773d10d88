// Any bytes as a level folder's "map.json", loaded into a headless room
// editor over the shipped data: its cells recomputed, its islands rebuilt,
// a frame drawn, then saved and loaded again. Nothing may crash, and a
// saved room must load back to the same text.
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <memory>
#include <string>

#include "HeadlessMapEditor.h"
#include "app/UndoStack.h"
#include "platform/Random.h"
#include "script/GcObject.h"
#include "script/ScriptFault.h"
#include "world/RoomGenerator.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  static HeadlessMapEditor* headless = [] {
    SetScriptPrintSink([](const std::string&) {});
    std::freopen("/dev/null", "w", stdout);  // the game print
    return new HeadlessMapEditor(FUZZ_DATA_DIR);
  }();
  static std::unique_ptr<MapEditWindow> editor = headless->Make();
  auto description = RoomGenerator::FromJsonText(std::string(reinterpret_cast<const char*>(data), size));
  if (!description) return 0;
  GameRandom::SetSeed(1);
  editor->undo = std::make_unique<UndoStack>();
  editor->UseRoom(std::move(description));
  editor->RecomputeCells();
  editor->RefreshIslands();
  headless->Frame(*editor);
  const std::string saved = editor->room->ToJsonText();
  std::unique_ptr<RoomGenerator> again = RoomGenerator::FromJsonText(saved);
  if (!again) std::abort();
  editor->UseRoom(std::move(again));
  if (editor->room->ToJsonText() != saved) std::abort();
  VMHeap::Collect();
  return 0;
}
