// The creature file window with a large pool: filling its list from a list
// reply of 5000 names (ms), and one update of the open window showing 5000
// entries with an empty name entry (us), which filters the list every update.
#include <benchmark/benchmark.h>

#include <fstream>
#include <memory>
#include <string>
#include <vector>

#include "app/AppState.h"
#include "app/files/Assets.h"
#include "app/Cursor.h"
#include "app/Key.h"
#include "app/time/MilliClock.h"
#include "app/time/TimeKeeper.h"
#include "app/SharedObjects.h"
#include "gui/ZelCanvas.h"
#include "gui/widgets/ZelGuiTextColumn.h"
#include "platform/files/Files.h"
#include "platform/PlatformState.h"
#include "platform/gfx/Gfx.h"
#include "platform/gfx/RecordingBackend.h"
#include "sharing/CreatureEntryHelper.h"
#include "sharing/FileModal.h"
#include "support/TempFolders.h"

namespace {

constexpr int kNames = 5000;

class StepClock : public MilliClock {
 public:
  int64_t NowMs() const override { return now; }
  int64_t now = 100000;
};

// The game's data and fonts, a headless canvas and a built window.
struct Window {
  Window() {
    Files::SetDataRoot(std::string(DENDRELL_SOURCE_DIR) + "/data/");
    ResetAssetCaches();
    Gfx::Install(&backend);
    Gfx::SetDeviceSize(1024, 768);
    Cursor::Create(cursor);
    Key::Create();
    keeper = CreateTimeKeeper(clock);
    canvas.Init();
    canvas.Resize(1024, 768);
    canvas.AddLayer("hudmodal", 60, false, 1)->screenSpace = true;
    window.Build();
  }
  ~Window() { Gfx::Install(nullptr); }

  PlatformState platform;  // what this bench installs and sets goes with it
  AppState shared;
  RecordingBackend backend{RecordingBackend::Mode::CountOnly};
  StepClock clock;
  std::unique_ptr<Cursor> cursor;
  std::unique_ptr<TimeKeeper> keeper;
  ZelCanvas canvas;
  FileModal window{Shared()};
};

std::string ListReply() {
  std::string items;
  for (int i = 0; i < kNames; ++i) {
    items += std::string(i == 0 ? "" : ",") + "{\"kind\":\"storage#object\",\"name\":\"creature-" + std::to_string(i) +
             ".json\",\"size\":\"2048\"}";
  }
  return "{\"kind\":\"storage#objects\",\"items\":[" + items + "]}";
}

void BM_FillListFromReply(benchmark::State& state) {
  Window w;
  const std::string reply = ListReply();
  CreatureEntryHelper fetch{Shared()};
  for (auto _ : state) {
    fetch.names.clear();
    fetch.ParseList(reply);
    w.window.selector.SetList(fetch.names, FileModalSelector::Shows::kServer);
  }
  state.counters["entries"] = static_cast<double>(w.window.selector.list->Entries().size());
}
BENCHMARK(BM_FillListFromReply)->Unit(benchmark::kMillisecond);

void BM_OpenWindowUpdate(benchmark::State& state) {
  // The player's creatures folder holds the names; the window lists it once
  // before the timed updates, as on opening.
  TempDir user;
  Window w;
  Files::SetUserRoot(user.Path());
  Files::CreateFolders(user / "creatures/");
  for (int i = 0; i < kNames; ++i) std::ofstream(user / ("creatures/creature-" + std::to_string(i) + ".json"));
  w.window.Open("creatures/", "", false, ".json", FileListSource::kUserData);
  w.window.Update(w.canvas);
  for (auto _ : state) {
    w.clock.now += 16;
    Shared().timeKeeper->Tick();
    Shared().cursor->Update();
    w.window.Update(w.canvas);
  }
  state.counters["shown"] = static_cast<double>(w.window.selector.list->ShownEntries().size());
}
BENCHMARK(BM_OpenWindowUpdate)->Unit(benchmark::kMicrosecond);

}  // namespace

BENCHMARK_MAIN();
