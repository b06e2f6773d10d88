#pragma once
// A small kit for brain tests: a fresh seeded brain, captured log lines and
// helpers that grow somas and neurites on chosen tiles.
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "app/Log.h"
#include "brain/Biobit.h"
#include "brain/Brain.h"
#include "brain/Bundle.h"
#include "brain/cells/Cell.h"
#include "brain/cells/CellScriptRunner.h"
#include "brain/Ganglion.h"
#include "platform/Random.h"
#include "support/TestServices.h"

// Script hashes the test runner understands: the hash picks the neurite type.
inline constexpr int kSomaScript = 1;
inline constexpr int kAxonScript = 2;
inline constexpr int kDendriteScript = 3;

// Stands in for the cell scripts: sets the neurite type from the hash.
class TypeByHashRunner : public CellScriptRunner {
 public:
  void ApplyToBiobit(Biobit& biobit, int hash) override {
    biobit.SetScriptHash(hash);
    biobit.SetNeuriteType(hash == kAxonScript ? kAxon : hash == kDendriteScript ? kDendrite : kSoma);
    ++runs;
  }
  // Named scripts: the neurite scripts set their type; every name is recorded.
  void ApplyByName(Biobit& biobit, const std::string& scriptName) override {
    names.push_back(scriptName);
    if (scriptName == NeuriteScriptName(kDendrite, false)) {
      ApplyToBiobit(biobit, kDendriteScript);
    } else if (scriptName == NeuriteScriptName(kAxon, false) || scriptName == NeuriteScriptName(kAxon, true)) {
      ApplyToBiobit(biobit, kAxonScript);
    }
  }
  int runs = 0;
  std::vector<std::string> names;
};

class BrainTest : public testing::Test {
 protected:
  TestServices shared;  // the platform's and the game's shared state, fresh for each test
  void SetUp() override {
    GameRandom::SetSeed(20240601);
    brain.Init();
    SetLogMirror([this](const std::string& line) { logs.push_back(line); });
    SetCellScriptRunner(&runner);
  }
  void TearDown() override { SetLogMirror({}); }

  Ganglion* G(size_t i = 0) { return brain.Ganglia()[i].get(); }
  HexTile* T(int x, int y, int z, size_t g = 0) { return G(g)->GetTileAt(x, y, z); }

  // A biobit of the cell on a tile (placed with force), added to the brain.
  Biobit* Make(int type, Cell* cell, HexTile* tile) {
    auto b = std::make_unique<Biobit>();
    b->Setup();
    b->SetNeuriteType(type);
    b->SetScriptHash(type == kSoma ? kSomaScript : type == kAxon ? kAxonScript : kDendriteScript);
    b->TakeNewId(brain);
    b->SetCell(cell);
    b->PlaceOnTile(tile, true);
    return brain.AddBiobit(std::move(b));
  }
  // A soma of a new cell.
  Biobit* Soma(HexTile* tile) { return Make(kSoma, brain.GetOrCreateCell(brain.NewCellId()), tile); }
  // A neurite tile grown from its parent.
  Biobit* Grow(Biobit* parent, HexTile* tile, int type = kAxon) {
    Biobit* b = Make(type, parent->GetCell(), tile);
    b->GrowFrom(parent);
    return b;
  }
  bool Logged(const std::string& line) const {
    for (const auto& l : logs) {
      if (l == line) return true;
    }
    return false;
  }

  Brain brain;
  TypeByHashRunner runner;
  std::vector<std::string> logs;
};
