// The brain editor over a brain from an untrusted creature document: the
// input up to its first NUL byte is the document (its biobit section [4]
// and its cell and channel script sections [5] and [6]), the rest a
// sequence of gestures, two bytes each (mouse to a tile, an icon or a slot;
// presses and releases of either button; Z, Tab, Delete, Ctrl, Shift and
// Backtick; wheel steps), each followed by an update. The selection never
// holds more than six live biobits.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <memory>
#include <string>

#include "BrainEditorFuzzSetup.h"
#include "app/AppState.h"
#include "app/files/Assets.h"
#include "app/Cursor.h"
#include "app/Key.h"
#include "app/time/MilliClock.h"
#include "app/time/TimeKeeper.h"
#include "app/SharedObjects.h"
#include "bindings/BiobitGenerator.h"
#include "bindings/CreatureDocumentScripts.h"
#include "bindings/DocumentScripts.h"
#include "bindings/ScriptBindings.h"
#include "bindings/SynapseScriptInterface.h"
#include "brain/BiobitRecord.h"
#include "brain/Brain.h"
#include "brain/Ganglion.h"
#include "brain/HexTile.h"
#include "gui/ZelCanvas.h"
#include "gui/widgets/ZelGuiShape.h"
#include "platform/files/Files.h"
#include "platform/InputState.h"
#include "platform/KeyCodes.h"
#include "platform/Random.h"
#include "platform/gfx/Gfx.h"
#include "platform/gfx/RecordingBackend.h"
#include "script/ScriptFault.h"
#include "workshop/brain/BrainTool.h"
#include "workshop/brain/BrainToolPaint.h"
#include "workshop/brain/CircuitHost.h"
#include "workshop/brain/CircuitWindow.h"
#include "workshop/brain/BrainGangliaMenu.h"
#include "workshop/brain/BrainToolLooseEnds.h"

namespace {

using brainfuzz::Ready;
using brainfuzz::Scene;

const int kKeys[] = {KeyCode::kZ, KeyCode::kTab, KeyCode::kDelete, KeyCode::kCtrl, KeyCode::kShift, KeyCode::kBacktick};

// Moves the mouse somewhere the gesture byte names: a tile of the shown
// ganglion, a ganglion icon or a loose-end slot, or off the grid.
void MoveTo(CircuitWindow& window, uint8_t where) {
  Vector2 at{5, 5};
  const int kind = where % 4;
  const int index = where / 4;
  if (kind <= 1) {
    if (Ganglion* g = window.GetCurrentGanglion()) {
      const auto& tiles = g->Tiles();
      const Vector2 p = tiles[static_cast<size_t>(index) % tiles.size()]->GetPosition();
      at = {window.ViewCentre().x + p.x * window.Openness(), window.ViewCentre().y + p.y * window.Openness()};
    }
  } else if (kind == 2 && !window.GangliaMenu()->icons.empty()) {
    const auto& icons = window.GangliaMenu()->icons;
    const Vector2 p = icons[static_cast<size_t>(index) % icons.size()]->place;
    at = {window.ViewCentre().x + p.x * window.Openness(), window.ViewCentre().y + p.y * window.Openness()};
  } else if (kind == 3 && !window.LooseEndsTool()->slots.empty()) {
    at = window.LooseEndsTool()->slots[static_cast<size_t>(index) % 6]->LastScreenPosition();
  }
  GameInput().MouseMoved(at.x, at.y);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  Scene& scene = Ready();
  const std::string input(reinterpret_cast<const char*>(data), size);
  Brain brain;
  std::string gestures;
  if (!brainfuzz::LoadDocumentBrain(input, brain, gestures)) return 0;

  BrainOnlyHost host;
  host.brain = &brain;
  host.flags["edit_brain"] = gestures.empty() || (static_cast<uint8_t>(gestures[0]) & 1) == 0;
  {
    CircuitWindow window(host, Shared());
    host.window = &window;
    window.New();
    while (!window.Loaded()) window.Load();
    host.SetMode(0, false);
    window.SelectPaintTool();
    window.SetView({768, 318.72f}, 1);
    for (size_t i = 0; i + 1 < gestures.size() && i < 400; i += 2) {
      const uint8_t op = static_cast<uint8_t>(gestures[i]);
      const uint8_t arg = static_cast<uint8_t>(gestures[i + 1]);
      switch (op % 8) {
        case 0: MoveTo(window, arg); break;
        case 1: GameInput().KeyEvent(1 + (arg & 1), true); break;
        case 2: GameInput().KeyEvent(1 + (arg & 1), false); break;
        case 3: GameInput().KeyEvent(kKeys[arg % 6], (arg & 64) != 0); break;
        case 4: GameInput().WheelMoved((arg & 1) ? 1.0f : -1.0f); break;
        case 5: window.PaintTool()->SetCellPaint(arg & 1 ? "neuron" : "pacemaker"); break;
        case 6: brain.Update(); break;  // the creature's own frame between updates
        default: break;
      }
      scene.clock.now += 16;
      Shared().timeKeeper->Tick();
      Shared().cursor->Update();
      scene.canvas.UpdateProjection();
      window.Update(scene.canvas);
      scene.canvas.BeginFrame();
      window.Render(scene.canvas);
      GameInput().EndUpdate();
      if (window.SelectedBiobits().size() > CircuitWindow::kMaxSelection) std::abort();
    }
  }
  GameInput().Clear();
  brain.DestroyAllBiobits();
  brain.Update();
  return 0;
}
