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
#include "app/Assets.h"
#include "app/Cursor.h"
#include "app/Key.h"
#include "app/MilliClock.h"
#include "app/TimeKeeper.h"
#include "bindings/CellGenerators.h"
#include "bindings/ScriptBindings.h"
#include "bindings/SynapseScripts.h"
#include "gui/ZelCanvas.h"
#include "platform/Files.h"
#include "platform/InputState.h"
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
    GameInput().Clear();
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

}  // namespace brainfuzz
