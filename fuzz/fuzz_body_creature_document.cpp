// Creature documents from anywhere: the bytes are read as a document text in
// a headless live dish. A creature that loads runs a few steps and frames,
// has each ganglion drawn in full and flat and its innervation line rebuilt
// on the recording backend, is saved, loaded again from its save and
// destroyed. Nothing may crash, hang, leak or end the game.
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <memory>
#include <string>

#include "../tools/creaturecheck/HeadlessDish.h"
#include "app/files/Assets.h"
#include "app/Log.h"
#include "bindings/CreatureDocument.h"
#include "bindings/ScriptBindings.h"
#include "body/Creature.h"
#include "body/InnervationLine.h"
#include "brain/Brain.h"
#include "brain/BrainDraw.h"
#include "brain/Ganglion.h"
#include "gui/ZelCanvas.h"
#include "platform/files/Files.h"
#include "platform/gfx/Gfx.h"
#include "platform/gfx/RecordingBackend.h"
#include "render/ZelLight.h"
#include "script/memory/GcObject.h"
#include "script/ScriptFault.h"

namespace {

// Everything the workshop and the creature draw of a brain, and the line
// from each pointed-at part to its neuron.
void DrawBrain(Creature& creature) {
  static RecordingBackend backend(RecordingBackend::Mode::Full);
  static ZelCanvas* canvas = [] {
    Gfx::Install(&backend);
    auto* made = new ZelCanvas();
    made->Init();
    made->AddLayer("brainhud", 60, false, 1);
    return made;
  }();
  static std::unique_ptr<InnervationLine> line = InnervationLine::Create(Shared());
  if (!creature.brain) return;
  DrawLayer* layer = canvas->FindLayer("main");
  for (const auto& ganglion : creature.brain->Ganglia()) {
    for (bool flat : {false, true}) DrawGanglion(layer, ganglion.get(), {0, 0}, 30, 0.5f, flat);
  }
  std::vector<ZelLight*> lights;
  for (const auto& light : creature.CollectLights()) lights.push_back(light.get());
  for (bool organs : {false, true}) {
    RebuildInnervationLines(*line, &creature, creature.branches, creature.muscles, lights, organs, *canvas);
  }
  line->Draw(canvas->FindLayer("hud"));
  layer->Reset();
  canvas->FindLayer("hud")->Reset();
  backend.Forget();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  static bool ready = [] {
    SetScriptPrintSink([](const std::string&) {});
    std::freopen("/dev/null", "w", stdout);  // the game print
    Files::SetDataRoot(FUZZ_DATA_DIR);
    ResetAssetCaches();
    InstallScriptBindings();
    return true;
  }();
  (void)ready;
  const std::string text(reinterpret_cast<const char*>(data), size);
  {
    HeadlessDish headless;
    std::unique_ptr<Creature> creature = CreatureDocument::FromJsonText(text, headless.dish);
    if (creature) {
      Creature* live = creature.get();
      const int id = live->id;
      headless.dish.AddCreature(std::move(creature));
      headless.Run(5);
      if (headless.dish.FindCreatureById(id) == live) {
        DrawBrain(*live);
        const std::string saved = CreatureDocument::ToJsonText(*live);
        std::unique_ptr<Creature> again = CreatureDocument::FromJsonText(saved, headless.dish);
        if (again) again->Destroy();
      }
    }
    headless.dish.Clear();
  }
  VMHeap::Collect();
  return 0;
}
