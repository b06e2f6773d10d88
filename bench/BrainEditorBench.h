#pragma once
// What the brain editor's benchmarks share: the game's data, cell and
// synapse scripts, a recording backend that only counts, and a loaded
// circuit window in brain mode over a brain of its own.
#include <memory>
#include <string>

#include "app/AppState.h"
#include "app/files/Assets.h"
#include "app/Cursor.h"
#include "app/Key.h"
#include "app/time/MilliClock.h"
#include "app/time/TimeKeeper.h"
#include "app/SharedObjects.h"
#include "bindings/BiobitGenerator.h"
#include "bindings/ScriptBindings.h"
#include "bindings/SynapseScriptInterface.h"
#include "brain/Brain.h"
#include "gui/ZelCanvas.h"
#include "platform/files/Files.h"
#include "platform/PlatformState.h"
#include "platform/Random.h"
#include "platform/gfx/Gfx.h"
#include "platform/gfx/RecordingBackend.h"
#include "workshop/brain/CircuitHost.h"
#include "workshop/brain/CircuitWindow.h"

namespace brainbench {

class StepClock : public MilliClock {
 public:
  int64_t NowMs() const override { return now; }
  int64_t now = 100000;
};

// A loaded circuit window in brain mode over a brain of its own; Tick is one
// editor update.
struct Editor {
  Editor() {
    Files::SetDataRoot(std::string(DENDRELL_SOURCE_DIR) + "/data/");
    ResetAssetCaches();
    InstallScriptBindings();
    GameRandom::SetSeed(7);
    CellGenerators().Clear();
    CellGenerators().folder = "cells";
    CellGenerators().LoadAll();
    LoadSynapseTypes(false);
    Gfx::Install(&backend);
    Gfx::SetDeviceSize(1024, 768);
    Cursor::Create(cursor);
    Key::Create();
    keeper = CreateTimeKeeper(clock);
    canvas.Init();
    canvas.Resize(1024, 768);
    for (const char* name : {"brainhud", "brainfx", "tooltips", "draggable_panel"})
      canvas.AddLayer(name, 45, false, 1)->screenSpace = true;
    brain.Init();
    host.brain = &brain;
    window = std::make_unique<CircuitWindow>(host, Shared());
    host.window = window.get();
    window->New();
    while (!window->Loaded()) window->Load();
    host.SetMode(0, false);
    window->SelectPaintTool();
  }
  ~Editor() {
    window.reset();
    brain.DestroyAllBiobits();
    brain.Update();
    Gfx::Install(nullptr);
  }
  void Tick() {
    clock.now += 16;
    Shared().timeKeeper->Tick();
    Shared().cursor->Update();
    canvas.UpdateProjection();
    window->Update(canvas);
  }

  PlatformState platform;  // what this bench installs and sets goes with it
  AppState shared;
  RecordingBackend backend{RecordingBackend::Mode::CountOnly};
  StepClock clock;
  std::unique_ptr<Cursor> cursor;
  std::unique_ptr<TimeKeeper> keeper;
  ZelCanvas canvas;
  Brain brain;
  BrainOnlyHost host;
  std::unique_ptr<CircuitWindow> window;
};

}  // namespace brainbench
