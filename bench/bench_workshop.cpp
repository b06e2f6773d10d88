// One recorded workshop step on a large creature (100 branches, 30 muscles,
// 552 biobits): the creature's document, the undo stack's push and the
// autosave written atomically, as every edit does ("ms_per_step"); and the
// atomic write of the step file alone ("ms_per_write", with its bytes).
#include <benchmark/benchmark.h>

#include <chrono>
#include <cmath>
#include <memory>
#include <string>

#include "app/SharedObjects.h"
#include "app/files/Assets.h"
#include "app/Log.h"
#include "bindings/CreatureDocument.h"
#include "bindings/ScriptBindings.h"
#include "body/Creature.h"
#include "body/dish/DishEngine.h"
#include "platform/files/Files.h"
#include "platform/Random.h"
#include "support/CreatureSamples.h"
#include "support/TempFolders.h"
#include "support/TestSupport.h"
#include "app/UndoStack.h"

namespace {

constexpr int kBranches = 100;
constexpr int kMuscles = 30;  // one per sample limb of two branches
constexpr int kBiobits = 552;
using Clock = std::chrono::steady_clock;

double Milliseconds(Clock::duration d) { return std::chrono::duration<double, std::milli>(d).count(); }

void Prepare() {
  static bool ready = [] {
    Files::SetDataRoot(SourceDir() + "/data/");
    ResetAssetCaches();
    InstallScriptBindings();
    SetLogMirror([](const std::string&) {});
    return true;
  }();
  (void)ready;
  GameRandom::SetSeed(20261213);
}

// The sample creature with 30 limbs, topped up with plain branches round
// the core until it has 100.
std::unique_ptr<Creature> LargeCreature(DishEngine& dish) {
  std::unique_ptr<Creature> creature = SampleCreature(dish, kMuscles, kBiobits);
  for (int i = 0; static_cast<int>(creature->branches.size()) < kBranches; ++i) {
    const float a = 0.37f * static_cast<float>(i);
    SampleBranch(*creature, creature->baseBranch, {std::cos(a) * 70.0f, std::sin(a) * 70.0f}, 6.0f, 4.0f);
  }
  return creature;
}

// A stack whose step file lies in a fresh user folder.
struct StackOnDisc {
  StackOnDisc() {
    Files::SetUserRoot(folder.Path());
    UseCreatureAutosave(stack, Shared().options);
  }
  TempDir folder;
  UndoStack stack;
};

void BM_RecordedStep(benchmark::State& state) {
  Prepare();
  DishEngine dish{Shared()};
  dish.Init();
  auto creature = LargeCreature(dish);
  StackOnDisc disc;
  Clock::duration spent{};
  for (auto _ : state) {
    const auto start = Clock::now();
    disc.stack.AddStep(CreatureDocument::ToJson(*creature));
    spent += Clock::now() - start;
  }
  state.counters["ms_per_step"] = Milliseconds(spent) / static_cast<double>(state.iterations());
  state.counters["branches"] = static_cast<double>(creature->branches.size());
  creature->Destroy();
}
BENCHMARK(BM_RecordedStep)->Unit(benchmark::kMillisecond);

void BM_StepFileWrite(benchmark::State& state) {
  Prepare();
  DishEngine dish{Shared()};
  dish.Init();
  auto creature = LargeCreature(dish);
  const nlohmann::ordered_json document = CreatureDocument::ToJson(*creature);
  StackOnDisc disc;
  Clock::duration spent{};
  for (auto _ : state) {
    const auto start = Clock::now();
    const bool written = disc.stack.WriteStepFile(document);
    spent += Clock::now() - start;
    if (!written) state.SkipWithError("the step file was not written");
  }
  state.counters["ms_per_write"] = Milliseconds(spent) / static_cast<double>(state.iterations());
  state.counters["bytes"] = static_cast<double>(StepText(document).size());
  creature->Destroy();
}
BENCHMARK(BM_StepFileWrite)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
