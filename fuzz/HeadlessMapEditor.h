#pragma once
// The room editor without a window: a recording draw backend, the game's
// input, a hand-moved clock, the shipped data and a temporary user folder.
// Its fuzz targets and its benchmark drive it frame by frame.
#include <unistd.h>

#include <cstdio>
#include <filesystem>
#include <memory>
#include <string>

#include "app/AppState.h"
#include "app/files/Assets.h"
#include "app/Cursor.h"
#include "app/Key.h"
#include "app/time/MilliClock.h"
#include "app/services/NullServices.h"
#include "app/time/TimeKeeper.h"
#include "app/SharedObjects.h"
#include "bindings/ScriptBindings.h"
#include "gui/ShellGuiServices.h"
#include "gui/ZelCanvas.h"
#include "platform/files/Files.h"
#include "platform/InputState.h"
#include "platform/PlatformState.h"
#include "platform/gfx/Gfx.h"
#include "platform/gfx/RecordingBackend.h"
#include "render/DrawLayer.h"
#include "script/ScriptFault.h"
#include "world/headless/HeadlessFileWindow.h"
#include "world/items/ItemTypes.h"
#include "world/editor/MapEditWindow.h"
#include "world/rooms/TilesetScriptInterface.h"

class HeadlessMapEditor {
 public:
  explicit HeadlessMapEditor(const std::string& dataRoot) {
    Files::SetDataRoot(dataRoot);
    std::string pattern = (std::filesystem::temp_directory_path() / "map_editor_XXXXXX").string();
    userRoot_ = mkdtemp(pattern.data());
    Files::SetUserRoot(userRoot_ + "/");
    ResetAssetCaches();
    InstallScriptBindings();
    InstallTilesetScripts();
    InstallEggSpawner();
    InstallHeadlessFileWindows();
    Gfx::Install(&backend_);
    Gfx::SetDeviceSize(1024, 768);
    Cursor::Create(cursor_);
    Key::Create();
    keeper_ = CreateTimeKeeper(clock_);
    services_ = nulls_.services;
    services_.gui = &gui_;
  }
  ~HeadlessMapEditor() {
    Gfx::Install(nullptr);
    std::error_code ignored;
    std::filesystem::remove_all(userRoot_, ignored);
  }

  // A started editor, loaded to its first room.
  std::unique_ptr<MapEditWindow> Make() {
    GameInput().Clear();
    auto editor = std::make_unique<MapEditWindow>(Shared());
    editor->Start(services_);
    for (int calls = 0; !editor->loaded && calls < 100; ++calls) editor->UpdateLoading();
    return editor;
  }
  // One frame as the game runs it: clock, cursor, update, render.
  void Frame(MapEditWindow& editor, bool render = true) {
    clock_.now += 16;
    Shared().timeKeeper->Tick();
    Shared().cursor->Update();
    editor.Update();
    if (render) {
      editor.RenderFrame();
    } else if (ZelCanvas* zel = editor.Zel()) {
      // What the update drew goes with the next frame the game draws.
      zel->BeginFrame();
    }
    GameInput().EndUpdate();
  }
  // The mouse over a room point.
  void Aim(MapEditWindow& editor, const Vector2& world) {
    ZelCanvas* zel = editor.Zel();
    DrawLayer* main = zel != nullptr ? zel->FindLayer("main") : nullptr;
    if (main == nullptr) return;
    const Vec2f screen = zel->LayerToScreen({world.x, world.y}, *main);
    GameInput().MouseMoved(screen.x, screen.y);
  }
  const std::string& UserRoot() const { return userRoot_; }

  // The one editor scene of a fuzz target, made on first use, with the
  // game print and the scripts' print silenced.
  static HeadlessMapEditor& Quiet(const std::string& dataRoot) {
    static HeadlessMapEditor* scene = [&] {
      SetScriptPrintSink([](const std::string&) {});
      std::freopen("/dev/null", "w", stdout);  // the game print
      return new HeadlessMapEditor(dataRoot);
    }();
    return *scene;
  }

 private:
  class StepClock : public MilliClock {
   public:
    int64_t NowMs() const override { return now; }
    int64_t now = 100000;
  };
  PlatformState platform_;  // the roots, backend and input set here go with it
  AppState shared_;
  RecordingBackend backend_{RecordingBackend::Mode::CountOnly};
  StepClock clock_;
  std::unique_ptr<Cursor> cursor_;
  std::unique_ptr<TimeKeeper> keeper_;
  NullServices nulls_{Shared()};
  ShellGuiServices gui_;
  ShellServices services_;
  std::string userRoot_;
};
