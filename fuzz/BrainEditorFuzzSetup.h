#pragma once
// What the brain editor's fuzz targets share: the game's data, script
// bindings, cell types and synapse types, a recording backend that only
// counts, a 1024 x 768 canvas with the editor's layers, the cursor, keys
// and a hand-moved clock, set up once, with the game's print and the
// scripts' print silenced.
#include <cstdio>
#include <memory>
#include <string>

#include "app/AppState.h"
#include "app/files/Assets.h"
#include "app/Cursor.h"
#include "app/Key.h"
#include "app/time/MilliClock.h"
#include "app/time/TimeKeeper.h"
#include "bindings/BiobitGenerator.h"
#include "bindings/CreatureDocumentScripts.h"
#include "bindings/DocumentScripts.h"
#include "bindings/ScriptBindings.h"
#include "bindings/SynapseScriptInterface.h"
#include "brain/BiobitRecord.h"
#include "brain/Brain.h"
#include "gui/ZelCanvas.h"
#include "platform/files/Files.h"
#include "platform/InputState.h"
#include "platform/PlatformState.h"
#include "platform/Random.h"
#include "platform/gfx/Gfx.h"
#include "platform/gfx/RecordingBackend.h"
#include "script/ScriptFault.h"

namespace brainfuzz {

class StepClock : public MilliClock {
 public:
  int64_t NowMs() const override { return now; }
  int64_t now = 100000;
};

struct Scene {
  PlatformState platform;  // current from here on: the scene lives as long as the process
  AppState shared;
  RecordingBackend backend{RecordingBackend::Mode::CountOnly};
  StepClock clock;
  std::unique_ptr<Cursor> cursor;
  std::unique_ptr<TimeKeeper> keeper;
  ZelCanvas canvas;
};

inline Scene& Ready() {
  static Scene* scene = [] {
    auto* made = new Scene();
    SetScriptPrintSink([](const std::string&) {});
    std::freopen("/dev/null", "w", stdout);  // the game print
    Files::SetDataRoot(FUZZ_DATA_DIR);
    ResetAssetCaches();
    InstallScriptBindings();
    CellGenerators().folder = "cells";
    CellGenerators().LoadAll();
    LoadSynapseTypes(false);
    Gfx::Install(&made->backend);
    Gfx::SetDeviceSize(1024, 768);
    Cursor::Create(made->cursor);
    Key::Create();
    made->keeper = CreateTimeKeeper(made->clock);
    made->canvas.Init();
    made->canvas.Resize(1024, 768);
    for (const char* name : {"brainhud", "brainfx", "tooltips", "draggable_panel"})
      made->canvas.AddLayer(name, 45, false, 1)->screenSpace = true;
    return made;
  }();
  return *scene;
}

// The input up to its first NUL byte is a creature document: its biobit
// section [4] and its cell and channel script sections [5] and [6] fill the
// fresh brain (the document's scripts stay with it); the rest of the input
// goes to `gestures`. False when the document has no biobit section.
inline bool LoadDocumentBrain(const std::string& input, Brain& brain, std::string& gestures) {
  const size_t split = input.find('\0');
  gestures = split == std::string::npos ? std::string() : input.substr(split + 1);
  auto document = nlohmann::ordered_json::parse(input.substr(0, split), nullptr, /*allow_exceptions=*/false);
  if (document.is_discarded() || !document.is_array() || document.size() < 5 || !document[4].is_array()) return false;
  GameRandom::SetSeed(11);
  GameInput().Clear();
  brain.Init();
  auto scripts = std::make_shared<DocumentScripts>();
  LoadDocumentScripts(*scripts, document.size() > 6 ? &document[6] : nullptr,
                      document.size() > 5 ? &document[5] : nullptr, nullptr);
  brain.documentScripts = scripts;
  LoadBiobitsFromJson(document[4], brain);
  brain.Update();
  return true;
}

}  // namespace brainfuzz
