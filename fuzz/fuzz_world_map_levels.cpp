// Any text as the world's and the submaps' level scripts (parts split at
// lines "----"; part i is levels/p<i>.mc, the world lists p0 and p1), the
// world map loaded with the shipped art, then 60 updates of random mouse and
// keys drawn from the input. Loading must end and at most the world and
// eight submaps may be open.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <memory>
#include <random>
#include <unistd.h>
#include <string>
#include <vector>

#include "app/files/Assets.h"
#include "app/Cursor.h"
#include "app/AppState.h"
#include "app/Key.h"
#include "app/time/MilliClock.h"
#include "app/time/TimeKeeper.h"
#include "app/SharedObjects.h"
#include "bindings/ScriptBindings.h"
#include "gui/ZelCanvas.h"
#include "platform/files/Files.h"
#include "platform/InputState.h"
#include "platform/Random.h"
#include "platform/gfx/Gfx.h"
#include "platform/gfx/RecordingBackend.h"
#include "script/memory/VMHeap.h"
#include "script/ScriptFault.h"
#include "world/levels/Level.h"
#include "world/editor/MapLayer.h"
#include "world/map/MapWindow.h"

namespace {

namespace fs = std::filesystem;

// Time moves only when the update loop adds to now, so the time keeper sees the same steps however
// fast the machine runs.
class StepClock : public MilliClock {
 public:
  int64_t now = 100000;
  int64_t NowMs() const override { return now; }
};

// One Scene serves every input of the process. The graphics layer gets a pointer to backend and
// the time keeper is made from clock, so both must stay where they are between runs.
struct Scene {
  AppState shared;  // 60 updates per second
  fs::path data, user;
  RecordingBackend backend{RecordingBackend::Mode::CountOnly};
  StepClock clock;
  std::unique_ptr<Cursor> cursor;
  std::unique_ptr<TimeKeeper> keeper;
  ZelCanvas canvas;
};

// Failures land in error and are dropped, so a failed copy shows only later, as files that are not
// there.
void Copy(const fs::path& from, const fs::path& to) {
  std::error_code error;
  fs::create_directories(to.parent_path(), error);
  fs::copy(from, to, fs::copy_options::recursive | fs::copy_options::overwrite_existing, error);
}

// The first call builds the scene and later calls return the same one. It is never deleted, so
// nothing in it is torn down at exit.
Scene& Ready() {
  static Scene* scene = [] {
    auto* made = new Scene();
    SetScriptPrintSink([](const std::string&) {});
    std::freopen("/dev/null", "w", stdout);  // the game print
    // The process id gives each fuzzing process its own folders; otherwise one would wipe the
    // level scripts another is reading.
    const fs::path base = fs::temp_directory_path() / ("fuzz_world_map_" + std::to_string(::getpid()));
    made->data = base / "data";
    made->user = base / "user";
    const fs::path shipped = FUZZ_DATA_DIR;
    Copy(shipped / "gfx/unsheeted/map", made->data / "gfx/unsheeted/map");
    Copy(shipped / "gfx/fonts", made->data / "gfx/fonts");
    fs::create_directories(made->data / "levels");
    fs::create_directories(made->user / "levels");
    Files::SaveAtomic((made->data / "levels/scripts.txt").string(), "p0.mc\np1.mc\n");
    Files::SetDataRoot(made->data.string() + "/");
    Files::SetUserRoot(made->user.string() + "/");
    ResetAssetCaches();
    InstallScriptBindings();
    Gfx::Install(&made->backend);
    Gfx::SetDeviceSize(800, 600);
    Cursor::Create(made->cursor);
    Key::Create();
    made->keeper = CreateTimeKeeper(made->clock);
    made->canvas.Init();
    made->canvas.Resize(800, 600);
    made->canvas.AddLayer("tooltips", 55, false, 1)->screenSpace = true;
    return made;
  }();
  return *scene;
}

// Cuts at "\n----\n", six characters: in "a\n----\nb" the cut is at 1, so the next part starts at
// 7. Empty text gives one empty part, and text after the twelfth part is dropped. Two separators
// cannot share a newline, so "a\n----\n----\nb" gives "a" and "----\nb".
std::vector<std::string> Parts(const std::string& text) {
  std::vector<std::string> parts;
  size_t start = 0;
  while (parts.size() < 12) {
    const size_t cut = text.find("\n----\n", start);
    parts.push_back(text.substr(start, cut == std::string::npos ? std::string::npos : cut - start));
    if (cut == std::string::npos) break;
    start = cut + 6;
  }
  return parts;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  Scene& scene = Ready();
  const std::string text(reinterpret_cast<const char*>(data), size);
  std::error_code error;
  // Without this, an input with few parts would still find the higher-numbered scripts of an
  // earlier one, and its result would depend on the run order.
  fs::remove_all(scene.user / "levels", error);
  fs::create_directories(scene.user / "levels", error);
  const std::vector<std::string> parts = Parts(text);
  for (size_t i = 0; i < parts.size(); ++i) {
    Files::SaveAtomic((scene.user / "levels" / ("p" + std::to_string(i) + ".mc")).string(), parts[i]);
  }
  GameRandom::SetSeed(1);
  // The loop below can end with keys still held, which would carry over into this run.
  GameInput().Clear();
  {
    MapWindow map(nullptr, Shared());
    map.levelBudget = {20000, 1 << 20};  // keeps runaway setinfo short
    map.startGame = [](const std::string&) {};
    map.openMapEditor = [] {};
    for (int calls = 0; !map.loaded; ++calls) {
      if (calls > 100000) std::abort();  // loading never ended
      map.UpdateLoading();
    }
    map.StartZoomAt();
    // Seeding from the whole text makes a saved input replay the same mouse and key events.
    std::mt19937 random(static_cast<uint32_t>(std::hash<std::string>()(text)));
    const int keys[] = {1, 27, 35, 36, 77};
    for (int update = 0; update < 60; ++update) {
      // The clock moves before the tick that reads it; 60 updates cover 960 ms.
      scene.clock.now += 16;
      Shared().timeKeeper->Tick();
      GameInput().MouseMoved(static_cast<float>(random() % 800), static_cast<float>(random() % 600));
      const int key = keys[random() % 5];
      // Presses and releases are independent draws, so a key may go down twice or be released
      // without being held.
      GameInput().KeyEvent(key, random() % 2 == 0);
      Shared().cursor->Update();
      map.Update(scene.canvas);
      // The game drops each frame's drawing before the next one is drawn.
      scene.canvas.BeginFrame();
      map.Draw(scene.canvas);
      if (map.layers.size() > 1 + MapLayer::kMaxDepth) std::abort();
      GameInput().EndUpdate();
    }
  }
  // Runs after the block has destroyed the map, so script objects that only the map kept alive can
  // be collected.
  VMHeap::Collect();
  return 0;
}
