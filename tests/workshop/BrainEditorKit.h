#pragma once
// The brain editor over a real brain, headless: the shipped cell, channel
// and synapse scripts in temporary data, the cell generators loaded as the
// start-up loads them, a circuit window loaded and in brain mode at
// 1024 x 768 with its view settled, sounds on fake channels, and a fake
// workshop host that records what the editor asks of it.
#include <filesystem>
#include <map>
#include <memory>
#include <string>

#include "app/FakeSoundChannels.h"
#include "app/sound/SoundGroup.h"
#include "bindings/BiobitGenerator.h"
#include "bindings/ScriptBindings.h"
#include "bindings/SynapseScriptInterface.h"
#include "brain/Biobit.h"
#include "brain/BiobitRecord.h"
#include "brain/Brain.h"
#include "brain/cells/Cell.h"
#include "brain/Ganglion.h"
#include "brain/HexTile.h"
#include "brain/cells/Synapse.h"
#include "gui/GuiTestKit.h"
#include "platform/gfx/Gfx.h"
#include "workshop/brain/BrainTool.h"
#include "workshop/brain/CircuitHost.h"
#include "workshop/brain/CircuitWindow.h"

namespace braintest {

// Sound channels whose sounds end at once, counting the plays of each sample.
class CountingSounds : public FakeSoundChannels {
 public:
  void Play(int channel, uint32_t sample, bool loop) override {
    FakeSoundChannels::Play(channel, sample, loop);
    ++plays[sample];
  }
  int State(int) override { return kStopped; }
  int PlaysOf(const std::string& path) { return plays[files[path]]; }

  std::map<uint32_t, int> plays;
};

using FakeHost = BrainOnlyHost;

class BrainEditorTest : public guitest::GuiTest {
 public:
  using GuiTest::MoveMouse;
  using GuiTest::Press;
  using GuiTest::Release;

 protected:
  void SetUp() override {
    GuiTest::SetUp();
    Gfx::SetDeviceSize(1024, 768);
    canvas.Resize(1024, 768);
    CopyShippedData({"cells", "channels", "synapses", "gfx/brain", "gfx/menus", "gfx/cells", "gfx/effects"});
    // A soma that cannot start connections but can be dragged.
    roots.WriteData("cells/test_anchor.mc",
                    "var cell = registercell();\n"
                    "initialize = func() { cell.name = 'anchor'; cell.type = soma; cell.can_connect = 0;"
                    " cell.graphic = 'cell_basic.svg'; cell.add_channel('leak'); };\n");
    InstallScriptBindings().ClearCellScripts();
    LoadCellTypes();
    LoadSynapseTypes(true);
    CreateSoundGroups();
    for (const char* path : {"sfx/ui/clickimpact.wav", "sfx/ui/clickhighimpact.wav"}) sounds.AddFile(path);

    brain.Init();
    brain.AddGanglion();
    host.brain = &brain;
    window = std::make_unique<CircuitWindow>(host, shared.Objects());
    host.window = window.get();
    window->New();
    loadCalls = 0;
    while (!window->Loaded() && loadCalls < 1000) {
      window->Load();
      ++loadCalls;
    }
    EnterBrainMode();
    // One update places the view, so the next one reads the mouse on it.
    MoveMouse(5, 5);
    Tick();
    logLines.clear();
  }
  void TearDown() override {
    window.reset();
    brain.DestroyAllBiobits();
    CellGenerators().Clear();
    ClearSoundGroups();
    GuiTest::TearDown();
  }

 public:
  static void LoadCellTypes() {
    CellGenerators().Clear();
    CellGenerators().folder = "cells";
    CellGenerators().LoadAll();
  }

  // Brain mode with the paint tool, the view at its resting place.
  void EnterBrainMode() {
    host.SetMode(0, false);
    window->SelectPaintTool();
    window->SetView({0.75f * 1024, 0.415f * 768}, 1);
  }

  HexTile* T(int x, int y, int z, size_t g = 0) { return brain.Ganglia()[g]->GetTileAt(x, y, z); }
  // A new cell of that type on the tile.
  Biobit* Soma(HexTile* tile, const std::string& type = "neuron") {
    return FindCellGenerator(type)->MakeCell(brain, tile, nullptr);
  }
  // An axon tile grown from its parent.
  // The key of the i-th loaded synapse type, as synapses name it.
  static std::string TypeKey(int i) { return StripScriptExtension(SynapseTypeAt(i)->type); }
  Biobit* Axon(Biobit* parent, HexTile* tile) {
    return FindCellGenerator(NeuriteScriptName(kAxon, false))->MakeCell(brain, tile, parent);
  }

  // The tile's centre on the screen.
  Vector2 ScreenOf(const HexTile* tile) const {
    const Vector2 p = tile->GetPosition();
    return {window->ViewCentre().x + p.x * window->Openness(), window->ViewCentre().y + p.y * window->Openness()};
  }
  void Over(const HexTile* tile) {
    const Vector2 s = ScreenOf(tile);
    MoveMouse(s.x, s.y);
  }
  // One update as the game window runs it: the sound channels, the editor,
  // then the creature's brain frame (which frees deleted biobits, so tests
  // look those up by id).
  void Tick(int n = 1) {
    for (int i = 0; i < n; ++i) {
      Step([&] {
        UpdateSoundChannels();
        canvas.UpdateProjection();
        window->Update(canvas);
        changedSeen = changedSeen || window->Changed();
        brain.Update();
      });
    }
  }
  void Tap(int code) {
    Press(code);
    Tick();
    Release(code);
  }
  // Press and release of the left button over a tile.
  void Click(const HexTile* tile, int button = 1) {
    Over(tile);
    Press(button);
    Tick();
    Release(button);
    Tick();
  }
  void Drag(const HexTile* from, const HexTile* to) {
    Over(from);
    Press(1);
    Tick();
    Over(to);
    Tick();
    Release(1);
    Tick();
  }
  int Live() const {
    int n = 0;
    for (const auto& b : brain.Biobits()) n += b->IsDeleted() ? 0 : 1;
    return n;
  }
  int Clicks() { return sounds.PlaysOf("sfx/ui/clickimpact.wav"); }
  int HighClicks() { return sounds.PlaysOf("sfx/ui/clickhighimpact.wav"); }

  CountingSounds sounds;
  Brain brain;
  FakeHost host;
  std::unique_ptr<CircuitWindow> window;
  int loadCalls = 0;
  bool changedSeen = false;  // some update since the last reset reported an edit
};

}  // namespace braintest
