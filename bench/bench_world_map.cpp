// The world map: levels loaded per second (a world of 40 level scripts,
// each run for its dot, through the map's loading steps) and the time of
// one Update plus Draw of a grown layer of 40 dots, with the shipped art.
//
// BM_StartUp/<tree>: the map's whole reading of a levels folder, in a
// process of its own (forked), as the game reads it at start-up before the
// title: `seconds` from the map's making to its being loaded, `peak_rss_mb`
// the process's peak resident memory (VmHWM) by then, `dots` on the world
// and its submaps. Trees: the shipped levels; nine listed files of 64 kB
// each; one 64 kB file named 20 and 100 times by a submap's levels; 1,000
// sub-levels whose setinfo loops; submaps 100 deep, two naming each other,
// a fan of 64 x 64 levels, 5,000 missing names.
#include <benchmark/benchmark.h>

#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <functional>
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
#include "ProcessStatus.h"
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
  // The 40-level world, or the levels the writer puts in the data folder.
  explicit MapBench(const std::function<void(TempRoots&)>& writeLevels = {}) {
    const fs::path shipped = fs::path(DENDRELL_SOURCE_DIR) / "data";
    for (const char* folder : {"gfx/unsheeted/map", "gfx/fonts"}) {
      fs::create_directories(fs::path(roots.Data()) / folder);
      fs::copy(shipped / folder, fs::path(roots.Data()) / folder, fs::copy_options::recursive);
    }
    std::string list;
    for (int i = 0; i < kLevels && !writeLevels; ++i) {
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
    if (writeLevels) {
      writeLevels(roots);
    } else {
      roots.WriteData("levels/scripts.txt", list);
    }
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

// A level script of about 64 kB, the most a level file may hold: a name,
// 30 kB of texts its setinfo holds and 32 kB of statements.
std::string BigLevel(const std::string& name) {
  std::string body = "  level.name = \"" + name + "\";\n  var n = 0;\n";
  const std::string filler(1000, 'x');
  for (int i = 0; i < 30; ++i) body += "  var t" + std::to_string(i) + " = \"" + filler + "\";\n";
  for (int i = 0; body.size() < 62000; ++i) body += "  n = n + " + std::to_string(i % 10) + " * 2;\n";
  return "var level = registerlevel();\nsetinfo = func() {\n" + body +
         "};\ninitialize = func() {};\nupdate = func() {};\nevent = func() {};\n";
}

std::string HubLevel(const std::string& levels) {
  return "var level = registerlevel();\nsetinfo = func() {\n  level.name = \"Hub\";\n"
         "  level.submap(\"map_world.png\");\n  level.submap_levels(" +
         levels + ");\n};\ninitialize = func() {};\nupdate = func() {};\nevent = func() {};\n";
}

void ShippedLevels(TempRoots& roots) {
  const fs::path shipped = fs::path(DENDRELL_SOURCE_DIR) / "data" / "levels";
  fs::copy(shipped, fs::path(roots.Data()) / "levels", fs::copy_options::recursive);
}

void NineBigLevels(TempRoots& roots) {
  std::string list;
  for (int i = 0; i < 9; ++i) {
    roots.WriteData("levels/big" + std::to_string(i) + ".mc", BigLevel("Big " + std::to_string(i)));
    list += "big" + std::to_string(i) + ".mc\n";
  }
  roots.WriteData("levels/scripts.txt", list);
}

void OneBigLevelNamed(TempRoots& roots, int times) {
  roots.WriteData("levels/hub/big.mc", BigLevel("Big"));
  std::string names;
  for (int i = 0; i < times; ++i) names += std::string(i ? ", " : "") + "\"big.mc\"";
  roots.WriteData("levels/hub/level.mc", HubLevel(names));
  roots.WriteData("levels/scripts.txt", "hub/level.mc\n");
}

void ThousandLoopingSubLevels(TempRoots& roots) {
  std::string names;
  for (int i = 0; i < 1000; ++i) {
    const std::string name = "s" + std::to_string(i) + ".mc";
    roots.WriteData("levels/hub/" + name, "var level = registerlevel();\nsetinfo = func() {\n  level.name = \"S" +
                                              std::to_string(i) +
                                              "\";\n  var i = 0;\n  while (i < 1000000000) { i = i + 1; }\n};\n"
                                              "initialize = func() {};\nupdate = func() {};\nevent = func() {};\n");
    names += std::string(i ? ", " : "") + "\"" + name + "\"";
  }
  roots.WriteData("levels/hub/level.mc", HubLevel(names));
  roots.WriteData("levels/scripts.txt", "hub/level.mc\n");
}

// A hub of one level whose submap names the next, `deep` levels down.
void ChainOfSubmaps(TempRoots& roots, int deep) {
  for (int i = 0; i < deep; ++i) {
    const std::string next = "\"c" + std::to_string(i + 1) + ".mc\"";
    roots.WriteData("levels/hub/c" + std::to_string(i) + ".mc", HubLevel(i + 1 < deep ? next : ""));
  }
  roots.WriteData("levels/scripts.txt", "hub/c0.mc\n");
}

// Two levels whose submaps name each other, and themselves.
void CycleOfSubmaps(TempRoots& roots) {
  roots.WriteData("levels/hub/a.mc", HubLevel("\"b.mc\", \"a.mc\""));
  roots.WriteData("levels/hub/b.mc", HubLevel("\"a.mc\", \"b.mc\""));
  roots.WriteData("levels/scripts.txt", "hub/a.mc\n");
}

// Each level's submap names `wide` new ones, `deep` levels down: wide^deep files.
void FanOfSubmaps(TempRoots& roots, int wide, int deep) {
  std::function<void(const std::string&, int)> write = [&](const std::string& name, int level) {
    std::string names;
    if (level < deep) {
      for (int i = 0; i < wide; ++i) {
        const std::string child = name + "_" + std::to_string(i);
        names += std::string(i ? ", " : "") + "\"" + child + ".mc\"";
        write(child, level + 1);
      }
    }
    roots.WriteData("levels/hub/" + name + ".mc", HubLevel(names));
  };
  write("f", 0);
  roots.WriteData("levels/scripts.txt", "hub/f.mc\n");
}

// A submap naming thousands of files that are not there.
void ThousandsOfMissingSubLevels(TempRoots& roots) {
  std::string names;
  for (int i = 0; i < 5000; ++i) names += std::string(i ? ", " : "") + "\"m" + std::to_string(i) + ".mc\"";
  roots.WriteData("levels/hub/level.mc", HubLevel(names));
  roots.WriteData("levels/scripts.txt", "hub/level.mc\n");
}

int CountDots(const MapLayer& layer) {
  int n = static_cast<int>(layer.dots.size());
  for (const LevelDot* dot : layer.dots) {
    if (dot->submap) n += CountDots(*dot->submap);
  }
  return n;
}

// Reads the tree in a child process; its seconds, peak RSS and dots.
void BM_StartUp(benchmark::State& state, void (*tree)(TempRoots&)) {
  struct Result {
    double seconds;
    double peakMb;
    int dots;
  } result{};
  for (auto _ : state) {
    int channel[2];
    if (pipe(channel) != 0) {
      state.SkipWithError("no pipe");
      return;
    }
    const pid_t child = fork();
    if (child == 0) {
      close(channel[0]);
      Result made{};
      {
        MapBench bench(tree);
        const auto start = std::chrono::steady_clock::now();
        std::unique_ptr<MapWindow> map = bench.Load();
        made.seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
        made.peakMb = static_cast<double>(StatusKb("self", "VmHWM")) / 1024.0;
        made.dots = CountDots(map->CurrentLayer());
      }
      const bool sent = write(channel[1], &made, sizeof made) == static_cast<ssize_t>(sizeof made);
      _exit(sent ? 0 : 1);
    }
    close(channel[1]);
    const bool got = read(channel[0], &result, sizeof result) == static_cast<ssize_t>(sizeof result);
    close(channel[0]);
    int status = 0;
    waitpid(child, &status, 0);
    if (!got) {
      state.SkipWithError("the child read no map");
      return;
    }
  }
  state.counters["seconds"] = result.seconds;
  state.counters["peak_rss_mb"] = result.peakMb;
  state.counters["dots"] = result.dots;
}
BENCHMARK_CAPTURE(BM_StartUp, shipped, ShippedLevels)->Iterations(1)->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(BM_StartUp, nine_64k, NineBigLevels)->Iterations(1)->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(BM_StartUp, one_64k_named_20, [](TempRoots& r) { OneBigLevelNamed(r, 20); })
    ->Iterations(1)
    ->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(BM_StartUp, one_64k_named_100, [](TempRoots& r) { OneBigLevelNamed(r, 100); })
    ->Iterations(1)
    ->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(BM_StartUp, sub1000_looping, ThousandLoopingSubLevels)->Iterations(1)->Unit(benchmark::kMillisecond);
// Hostile trees: submaps nested past the map's depth, naming each other, a
// fan of 64 x 64 files, and thousands of missing names.
BENCHMARK_CAPTURE(BM_StartUp, chain_100_deep, [](TempRoots& r) { ChainOfSubmaps(r, 100); })
    ->Iterations(1)
    ->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(BM_StartUp, cycle_pair, CycleOfSubmaps)->Iterations(1)->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(BM_StartUp, fan_64_by_64, [](TempRoots& r) { FanOfSubmaps(r, 64, 2); })
    ->Iterations(1)
    ->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(BM_StartUp, missing_5000, ThousandsOfMissingSubLevels)->Iterations(1)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
