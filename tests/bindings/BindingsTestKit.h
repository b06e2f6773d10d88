#pragma once
// The script bindings over the shipped data, with the game print and the
// script output captured. Inline scripts are put into the text cache under
// names of their own, so each test's scripts are files no other test uses.
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "app/files/Assets.h"
#include "app/Log.h"
#include "bindings/ScriptBindings.h"
#include "brain/Biobit.h"
#include "brain/Brain.h"
#include "brain/cells/Cell.h"
#include "brain/Ganglion.h"
#include "brain/channels/IonChannel.h"
#include "platform/files/Files.h"
#include "platform/Random.h"
#include "script/ScriptFault.h"
#include "support/TestServices.h"
#include "support/TestSupport.h"

class BindingsTest : public testing::Test {
 protected:
  TestServices shared;  // the platform's and the game's shared state: what a test sets goes with it
  void SetUp() override {
    Files::SetDataRoot(SourceDir() + "/data/");
    ResetAssetCaches();
    InstallScriptBindings();
    GameRandom::SetSeed(20261213);
    SetLogMirror([this](const std::string& line) { logs.push_back(line); });
    SetScriptPrintSink([this](const std::string& line) { printed.push_back(line); });
    brain.Init();
  }
  void TearDown() override {
    SetLogMirror({});
    SetScriptPrintSink(nullptr);
  }

  // Puts a script file into the text cache.
  static void File(const std::string& path, const std::string& text) { StoreTextAsset(path, text); }

  // A channel made on the biobit (none: a template channel) from an inline channel script.
  std::shared_ptr<IonChannel> Channel(const std::string& name, const std::string& text, Biobit* owner = nullptr,
                                      const std::string& option = "") {
    File("channels/" + name + ".mc", text);
    return IonChannel::CreateByName(owner, name, option);
  }

  // A biobit of a new cell in the brain, on the first free tile; no script yet.
  Biobit* NewBiobit(Cell* cell = nullptr) {
    auto b = std::make_unique<Biobit>();
    b->Setup();
    b->TakeNewId(brain);
    b->SetCell(cell ? cell : brain.GetOrCreateCell(brain.NewCellId()));
    Ganglion* g = brain.Ganglia()[0].get();
    b->PlaceOnTile(g->Tiles()[static_cast<size_t>(next_++)].get(), true);
    return brain.AddBiobit(std::move(b));
  }
  // A biobit given an inline cell script by name.
  Biobit* Scripted(const std::string& name, const std::string& text) {
    File("cells/" + name + ".mc", text);
    Biobit* b = NewBiobit();
    b->ApplyScriptByName(name, nullptr);
    return b;
  }

  // Log lines that begin with "ERROR" (or "===== ERROR").
  int ErrorLines() const {
    int n = 0;
    for (const auto& line : logs) n += line.rfind("ERROR", 0) == 0 || line.rfind("===== ERROR", 0) == 0;
    return n;
  }
  bool Logged(const std::string& line) const {
    for (const auto& l : logs) {
      if (l == line) return true;
    }
    return false;
  }

  Brain brain;
  std::vector<std::string> logs;
  std::vector<std::string> printed;

 private:
  int next_ = 0;
};
