// The world map: levels loaded per second (a world of 40 level scripts,
// each run for its dot, through the map's loading steps) and the time of
// one Update plus Draw of a grown layer of 40 dots, with the shipped art.
#include <benchmark/benchmark.h>

#include <filesystem>
#include <memory>
#include <string>

#include "app/files/Assets.h"
#include "app/Cursor.h"
#include "app/AppState.h"
#include "app/Key.h"
#include "app/time/MilliClock.h"
#include "app/time/TimeKeeper.h"
#include "app/SharedObjects.h"
#include "gui/ZelCanvas.h"
#include "platform/InputState.h"
#include "platform/PlatformState.h"
#include "platform/gfx/Gfx.h"
#include "platform/gfx/RecordingBackend.h"
#include "support/TempFolders.h"
#include "world/map/LevelDot.h"
#include "world/editor/MapLayer.h"
#include "world/map/MapWindow.h"

namespace {

namespace fs = std::filesystem;
constexpr int kLevels = 40;

class StepClock : public MilliClock {
 public:
  int64_t now = 100000;
  int64_t NowMs() const override { return now; }
};

// Temporary data with the shipped map art and fonts and a world of 40
// levels spread over the picture; a canvas, cursor and clock as the menu has.
struct MapBench {
  MapBench() {
    const fs::path shipped = fs::path(DENDRELL_SOURCE_DIR) / "data";
    for (const char* folder : {"gfx/unsheeted/map", "gfx/fonts"}) {
      fs::create_directories(fs::path(roots.Data()) / folder);
      fs::copy(shipped / folder, fs::path(roots.Data()) / folder, fs::copy_options::recursive);
    }
    std::string list;
    for (int i = 0; i < kLevels; ++i) {
      const std::string name = "l" + std::to_string(i) + ".mc";
      const float x = -0.9f + 1.8f * static_cast<float>(i % 8) / 7.0f;
      const float y = -0.8f + 1.6f * static_cast<float>(i / 8) / 4.0f;
      roots.WriteData("levels/" + name,
                      "var level = registerlevel();\n"
                      "setinfo = func() {\n"
                      "  level.name = \"Site " +
                          std::to_string(i) +
                          "\";\n"
                          "  level.desc = \"A place on the map with a line of text about it.\";\n"
                          "  level.coord_x = " +
                          std::to_string(x) +
                          ";\n"
                          "  level.coord_y = " +
                          std::to_string(y) +
                          ";\n"
                          "};\ninitialize = func() {};\nupdate = func() {};\nevent = func() {};\n");
      list += name + "\n";
    }
    roots.WriteData("levels/scripts.txt", list);
    ResetAssetCaches();
    Gfx::Install(&backend);
    Gfx::SetDeviceSize(1024, 768);
    Cursor::Create(cursor);
    Key::Create();
    keeper = CreateTimeKeeper(clock);
    canvas.Init();
    canvas.Resize(1024, 768);
    canvas.AddLayer("tooltips", 55, false, 1)->screenSpace = true;
  }
  ~MapBench() { Gfx::Install(nullptr); }

  std::unique_ptr<MapWindow> Load() {
    auto map = std::make_unique<MapWindow>(nullptr, Shared());
    map->startGame = [](const std::string&) {};
    while (!map->loaded) map->UpdateLoading();
    return map;
  }
  void Tick() {
    clock.now += 16;
    Shared().timeKeeper->Tick();
    Shared().cursor->Update();
  }

  PlatformState platform;  // what this bench installs and sets goes with it
  AppState shared;         // 60 updates per second
  TempRoots roots;
  RecordingBackend backend{RecordingBackend::Mode::CountOnly};
  StepClock clock;
  std::unique_ptr<Cursor> cursor;
  std::unique_ptr<TimeKeeper> keeper;
  ZelCanvas canvas;
};

void BM_LoadLevels(benchmark::State& state) {
  MapBench bench;
  int64_t levels = 0;
  for (auto _ : state) {
    std::unique_ptr<MapWindow> map = bench.Load();
    benchmark::DoNotOptimize(map->CurrentLayer().dots.data());
    levels += kLevels;
  }
  state.counters["levels_per_second"] = benchmark::Counter(static_cast<double>(levels), benchmark::Counter::kIsRate);
}
BENCHMARK(BM_LoadLevels)->Unit(benchmark::kMillisecond);

void BM_UpdateDraw40Dots(benchmark::State& state) {
  MapBench bench;
  std::unique_ptr<MapWindow> map = bench.Load();
  if (map->CurrentLayer().dots.size() != static_cast<size_t>(kLevels)) {
    state.SkipWithError("the world did not get 40 dots");
    return;
  }
  // Hover one dot so that its tooltip is drawn too.
  const Vector2 at = map->CurrentLayer().dots[3]->ComputeScreenPosition();
  GameInput().MouseMoved(at.x, at.y);
  for (int i = 0; i < 120; ++i) {
    bench.Tick();
    map->Update(bench.canvas);
    GameInput().EndUpdate();
  }
  for (auto _ : state) {
    bench.Tick();
    bench.canvas.BeginFrame();
    map->Update(bench.canvas);
    map->Draw(bench.canvas);
    GameInput().EndUpdate();
  }
}
// Its time column is the microseconds of one update and draw.
BENCHMARK(BM_UpdateDraw40Dots)->Unit(benchmark::kMicrosecond);

}  // namespace

BENCHMARK_MAIN();
