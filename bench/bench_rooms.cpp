// Room descriptions at the map editor's largest size, 56 x 56 cells (352
// sites): rebuilding the cells and floor islands after a terrain edit,
// generating a new room, and reading one from its file text.
#include <benchmark/benchmark.h>

#include <cstdio>
#include <unistd.h>

#include "platform/Random.h"
#include "world/RoomCells.h"
#include "world/RoomGenerator.h"

namespace {

// The generator and the reader log as they go; keep that out of the figures.
class QuietStdout {
 public:
  QuietStdout() {
    std::fflush(stdout);
    saved_ = dup(1);
    null_ = std::freopen("/dev/null", "w", stdout);
  }
  ~QuietStdout() {
    std::fflush(stdout);
    if (null_) dup2(saved_, 1);
    close(saved_);
  }

 private:
  int saved_ = -1;
  FILE* null_ = nullptr;
};

std::unique_ptr<RoomGenerator> Room56() {
  GameRandom::SetSeed(1234);
  return RoomGenerator::Generate({56, 56});
}

void BM_RebuildCells56(benchmark::State& state) {
  std::unique_ptr<RoomGenerator> room;
  {
    QuietStdout quiet;
    room = Room56();
  }
  for (auto _ : state) {
    room->ClearCells();
    BuildVoronoiCells(*room);
    BuildFloorIslands(*room);
    benchmark::DoNotOptimize(room->cells.data());
  }
  state.counters["sites"] = static_cast<double>(room->points.size());
  state.counters["cells"] = static_cast<double>(room->cells.size());
}
BENCHMARK(BM_RebuildCells56)->Unit(benchmark::kMillisecond);

void BM_Generate56(benchmark::State& state) {
  QuietStdout quiet;
  GameRandom::SetSeed(1234);
  for (auto _ : state) {
    auto room = RoomGenerator::Generate({56, 56});
    benchmark::DoNotOptimize(room.get());
  }
}
BENCHMARK(BM_Generate56)->Unit(benchmark::kMillisecond);

void BM_FromJsonText56(benchmark::State& state) {
  std::string text;
  {
    QuietStdout quiet;
    text = Room56()->ToJsonText();
  }
  QuietStdout quiet;
  for (auto _ : state) {
    auto room = RoomGenerator::FromJsonText(text);
    benchmark::DoNotOptimize(room.get());
  }
  state.counters["bytes"] = static_cast<double>(text.size());
}
BENCHMARK(BM_FromJsonText56)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
