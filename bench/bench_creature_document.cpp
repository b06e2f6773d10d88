// The creature document of a creature of 20 limbs and 552 biobits: writing
// it (done at every workshop edit) and building a creature from it. Each
// reports "ms_per_save" or "ms_per_load" (the load without the destruction
// of what it built); the text size is shown as bytes.
#include <benchmark/benchmark.h>

#include <chrono>
#include <memory>
#include <string>

#include "app/files/Assets.h"
#include "app/Log.h"
#include "bindings/CreatureDocument.h"
#include "bindings/ScriptBindings.h"
#include "body/Creature.h"
#include "body/dish/DishEngine.h"
#include "platform/files/Files.h"
#include "platform/Random.h"
#include "support/CreatureSamples.h"
#include "support/TestSupport.h"

namespace {

constexpr int kLimbs = 20;
constexpr int kBiobits = 552;
using Clock = std::chrono::steady_clock;

double Milliseconds(Clock::duration d) { return std::chrono::duration<double, std::milli>(d).count(); }

// The static's initialiser runs once per process, in whichever benchmark comes first. The seed
// lies outside it and is set on every call, so each run of either benchmark builds its sample
// creature from the same random state.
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

void BM_CreatureDocumentSave(benchmark::State& state) {
  Prepare();
  DishEngine dish{Shared()};
  dish.Init();
  auto creature = SampleCreature(dish, kLimbs, kBiobits);
  size_t bytes = 0;
  Clock::duration spent{};
  // Only the ToJsonText call counts towards spent. Reading the size, DoNotOptimize and freeing the
  // text come after the second clock reading, though the library's own time column covers the
  // whole loop body.
  for (auto _ : state) {
    const auto start = Clock::now();
    std::string text = CreatureDocument::ToJsonText(*creature);
    spent += Clock::now() - start;
    bytes = text.size();
    benchmark::DoNotOptimize(text);
  }
  // Mean over the iterations: 50 ms spent in 10 iterations gives 5.
  state.counters["ms_per_save"] = Milliseconds(spent) / static_cast<double>(state.iterations());
  state.counters["bytes"] = static_cast<double>(bytes);
}
BENCHMARK(BM_CreatureDocumentSave)->Unit(benchmark::kMillisecond);

void BM_CreatureDocumentLoad(benchmark::State& state) {
  Prepare();
  DishEngine dish{Shared()};
  dish.Init();
  auto creature = SampleCreature(dish, kLimbs, kBiobits);
  // The text is made once, before the loop, so every iteration parses the same document and no
  // saving is timed.
  const std::string text = CreatureDocument::ToJsonText(*creature);
  creature->Destroy();
  Clock::duration spent{};
  for (auto _ : state) {
    const auto start = Clock::now();
    std::unique_ptr<Creature> loaded = CreatureDocument::FromJsonText(text, dish);
    // Taken before Destroy and before the unique_ptr frees the creature at the end of the
    // iteration, which keeps both out of ms_per_load.
    spent += Clock::now() - start;
    if (loaded) loaded->Destroy();
  }
  state.counters["ms_per_load"] = Milliseconds(spent) / static_cast<double>(state.iterations());
  state.counters["bytes"] = static_cast<double>(text.size());
}
BENCHMARK(BM_CreatureDocumentLoad)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
