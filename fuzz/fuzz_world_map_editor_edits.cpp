// Bytes as gestures on a small room in a headless room editor: two bytes
// each (a tool by its key or the stamps tool, the mouse to a point of the
// room, presses and releases of either button, keys held or let go, a
// typed letter, a creature or tile chosen, the egg box), each followed by a
// frame. Nothing may crash, and every undo step must read back as a room.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <iterator>
#include <memory>
#include <string>

#include "HeadlessMapEditor.h"
#include "app/UndoStack.h"
#include "gui/widgets/ZelGuiCheckbox.h"
#include "gui/widgets/ZelGuiMenubar.h"
#include "platform/data/Json.h"
#include "platform/KeyCodes.h"
#include "platform/Random.h"
#include "script/memory/GcObject.h"
#include "world/races/ContestantModal.h"
#include "world/editor/MapToolCreatures.h"
#include "world/editor/MapToolObjects.h"
#include "world/rooms/RoomGenerator.h"

namespace {

// Tool letters, 1 2 3 and Tab of the tiles tool, walls, recompute, undo and
// its modifiers. No Escape (it only asks to leave) and no S (the file window).
const int kKeys[] = {'Q', 'E', 'R', 'F', 'C', 'V', '1', '2', '3', 9, 'X', ' ', 'Z', KeyCode::kCtrl, KeyCode::kShift};

void Choose(MapEditWindow& editor, uint8_t arg) {
  if (arg & 1) {
    auto& creatures = static_cast<MapToolCreatures&>(*editor.CreaturesTool());
    creatures.selectButton->chosenName = (arg & 2) ? "drifter" : "";
    creatures.eggBox->checked = (arg & 4) != 0;
    return;
  }
  auto& objects = static_cast<MapToolObjects&>(*editor.ObjectsTool());
  const auto& sets = objects.tilesetMenubar->Items();
  if (sets.empty()) return;
  ZelGuiElement* set = sets[(arg >> 1) % sets.size()];
  objects.tilesetMenubar->Select(set);
  ZelGuiMenubar* tiles = objects.tileMenus[set->tag];
  if (tiles->Items().empty()) objects.BuildTileMenu(set->tag);
  tiles->Select(tiles->Items()[(arg >> 4) % tiles->Items().size()]);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  HeadlessMapEditor* headless = &HeadlessMapEditor::Quiet(FUZZ_DATA_DIR);
  static std::unique_ptr<MapEditWindow> editor = headless->Make();
  GameRandom::SetSeed(7);
  GameInput().Clear();
  editor->UndoSteps() = UndoStack();
  editor->Regenerate(Vector2(8, 8));
  headless->Frame(*editor);
  const Vector2 room(8 * 50, 8 * 50);
  for (size_t i = 0; i + 1 < size && i < 600; i += 2) {
    const uint8_t op = data[i], arg = data[i + 1];
    switch (op % 8) {
      case 0:
        if (arg % 7 == 6) {
          editor->Toolbar()->Select(nullptr);
          editor->SetCurrentTool(editor->StampsTool());
        } else {
          GameInput().KeyEvent(kKeys[arg % 6], true);
          headless->Frame(*editor, false);
          GameInput().KeyEvent(kKeys[arg % 6], false);
        }
        break;
      case 1:
        headless->Aim(*editor,
                      {room.x * static_cast<float>(arg & 15) / 15.0f, room.y * static_cast<float>(arg >> 4) / 15.0f});
        break;
      case 2: GameInput().KeyEvent(1 + (arg & 1), true); break;
      case 3: GameInput().KeyEvent(1 + (arg & 1), false); break;
      case 4: GameInput().KeyEvent(kKeys[arg % std::size(kKeys)], (arg & 128) != 0); break;
      case 5: GameInput().TypedChar('a' + arg % 26); break;
      case 6: Choose(*editor, arg); break;
      default: break;
    }
    headless->Frame(*editor, (op & 8) != 0);
  }
  GameInput().Clear();
  headless->Frame(*editor);
  for (int at = 0; at < editor->UndoSteps().Count(); ++at) {
    UndoStack::Step step = editor->UndoSteps().At(at);
    if (!step || !RoomGenerator::FromJson(Json::Value::parse(step->dump(), nullptr, false))) std::abort();
  }
  VMHeap::Collect();
  return 0;
}
