// The neuron panels over a brain from an untrusted creature document: the
// input up to its first NUL byte is the document (its biobit section [4]
// with channels, rules, timers, masks, options, concentrations and
// capacitances, and its cell and channel script sections [5] and [6]); the
// first byte after it picks the biobit shown, the rest are gestures, two
// bytes each (mouse over the strip and the floating panels, presses with
// and without Shift, digits and Enter into the field being typed in,
// Backtick, wheel steps), each followed by an update and a drawing. The
// biobit is shown with both property panels open.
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
#include "brain/Biobit.h"
#include "brain/BiobitRecord.h"
#include "brain/Brain.h"
#include "gui/ZelCanvas.h"
#include "platform/files/Files.h"
#include "platform/InputState.h"
#include "platform/KeyCodes.h"
#include "platform/Random.h"
#include "platform/gfx/Gfx.h"
#include "platform/gfx/RecordingBackend.h"
#include "script/ScriptFault.h"
#include "workshop/brain/BrainTool.h"
#include "workshop/brain/CircuitHost.h"
#include "workshop/brain/CircuitWindow.h"
#include "workshop/panels/NeuronDetailPanel.h"
#include "workshop/panels/PropertyPanels.h"

namespace {

using brainfuzz::Ready;
using brainfuzz::Scene;

// Somewhere on the strip, a floating panel or its fields.
void MoveTo(NeuronDetailPanel& panel, uint8_t where) {
  const int index = where % 32;
  Vector2 at{static_cast<float>(index * 32 + 4), 560 + static_cast<float>(where / 32) * 26};
  if (where >= 224) {
    DraggablePanel& floating = (where & 1) ? static_cast<DraggablePanel&>(*panel.cellPanel) : *panel.channelPanel;
    const Vector2 t = floating.GetTopLeft();
    at = {t.x + static_cast<float>(where % 16) * 28, t.y + static_cast<float>(where % 7) * 40};
  }
  GameInput().MouseMoved(at.x, at.y);
}

void Frame(Scene& scene, CircuitWindow& window, Brain& brain) {
  scene.clock.now += 16;
  Shared().timeKeeper->Tick();
  Shared().cursor->Update();
  scene.canvas.UpdateProjection();
  window.Update(scene.canvas);
  scene.canvas.BeginFrame();
  window.Render(scene.canvas);
  GameInput().EndUpdate();
  brain.Update();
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
  {
    CircuitWindow window(host, Shared());
    host.window = &window;
    window.New();
    while (!window.Loaded()) window.Load();
    host.SetMode(0, false);
    window.SelectPaintTool();
    Biobit* shown = nullptr;
    int live = 0;
    for (const auto& b : brain.Biobits()) live += b->IsDeleted() ? 0 : 1;
    if (live > 0) {
      int pick = gestures.empty() ? 0 : static_cast<uint8_t>(gestures[0]) % live;
      for (const auto& b : brain.Biobits()) {
        if (!b->IsDeleted() && pick-- == 0) shown = b.get();
      }
    }
    if (shown) window.SetSelection({shown->Id()});
    Frame(scene, window, brain);
    NeuronDetailPanel& panel = *window.DetailPanel();
    panel.cellPanel->SetShown(true);
    if (shown && !shown->Channels().empty()) {
      panel.channelPanel->ShowChannel(shown->Channels().front());
      panel.channelPanel->SetShown(true);
    }
    for (size_t i = 1; i + 1 < gestures.size() && i < 400; i += 2) {
      const uint8_t op = static_cast<uint8_t>(gestures[i]);
      const uint8_t arg = static_cast<uint8_t>(gestures[i + 1]);
      switch (op % 8) {
        case 0: MoveTo(panel, arg); break;
        case 1: GameInput().KeyEvent(1, (arg & 1) != 0); break;
        case 2: GameInput().KeyEvent(KeyCode::kShift, (arg & 1) != 0); break;
        case 3: GameInput().TypedChar('0' + arg % 10); break;
        case 4: GameInput().KeyEvent(13, (arg & 1) != 0); break;
        case 5: GameInput().KeyEvent(KeyCode::kBacktick, (arg & 1) != 0); break;
        case 6: GameInput().WheelMoved((arg & 1) ? 1.0f : -1.0f); break;
        default: brain.optogeneticsLight = arg % 3; break;
      }
      Frame(scene, window, brain);
    }
  }
  GameInput().Clear();
  brain.DestroyAllBiobits();
  brain.Update();
  return 0;
}
