#pragma once
// Relays without the script bindings: a seeded brain, a stand-in cell maker
// that makes plain somas, a physics engine and the captured game print.
#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <string>
#include <vector>

#include "app/Log.h"
#include "body/BodyTestSupport.h"
#include "body/CellMaker.h"
#include "body/muscles/Relay.h"
#include "brain/Biobit.h"
#include "brain/Brain.h"
#include "brain/cells/Cell.h"
#include "brain/Ganglion.h"
#include "platform/Random.h"
#include "support/TestServices.h"

class RelayTest : public testing::Test, private ICellMaker {
 protected:
  void SetUp() override {
    GameRandom::SetSeed(4711);
    brain.Init();
    engine.Init();
    SetLogMirror([this](const std::string& line) { logs.push_back(line); });
    SetCellMaker(this);
  }
  void TearDown() override { SetLogMirror({}); }
  Biobit* MakeCell(const std::string& name, Brain& target, HexTile*, Biobit*) override {
    return MakeSoma(name, target);
  }

  // An unplaced soma of a new cell, as a cell generator makes one.
  Biobit* MakeSoma(const std::string& script, Brain& target) {
    madeFrom.push_back(script);
    auto soma = std::make_unique<Biobit>();
    soma->Setup();
    soma->TakeNewId(target);
    soma->look.graphic = "cell_basic.svg";
    soma->SetCell(target.GetOrCreateCell(target.NewCellId()));
    return target.AddBiobit(std::move(soma));
  }
  bool Logged(const std::string& line) const { return std::find(logs.begin(), logs.end(), line) != logs.end(); }
  Ganglion& Current() { return *brain.CurrentGanglion(); }

  TestServices shared;  // the platform's and the game's shared state, fresh for each test
  Brain brain;
  PhysicsEngine engine;
  std::vector<std::string> logs;
  std::vector<std::string> madeFrom;  // the script names the cell maker was asked for
};
