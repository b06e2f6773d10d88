// The game binary: finds its data and user-data folders beside the
// executable, makes the application over the real renderer and hands it to
// the frame loop.
#include <filesystem>
#include <memory>
#include <system_error>

#include "app/Dendrell.h"
#include "app/services/ScreenshotService.h"
#include "app/services/ShellAdapters.h"
#include "app/services/ShellServices.h"
#include "app/SharedObjects.h"
#include "gui/title/MainMenuMaker.h"
#include "gui/ShellGuiServices.h"
#include "gui/ShellVoiceLines.h"
#include "platform/Device.h"
#include "platform/Fatal.h"
#include "platform/files/Files.h"
#include "platform/FrameLoop.h"
#include "platform/HeapPages.h"
#include "platform/PlatformState.h"
#include "platform/gfx/Gfx.h"
#include "platform/gfx/GlBackend.h"
#include "platform/sound/Sound.h"
#include "platform/sound/SoundSystem.h"
#include "render/SceneAssetsServices.h"
#include "world/WorldModeMaker.h"
#include "sharing/GameWiring.h"
#include "sharing/ShellSharingServices.h"

namespace {

// The folder holding this executable, with a trailing "/".
std::string ExecutableDir() {
  std::error_code error;
  std::filesystem::path exe = std::filesystem::read_symlink("/proc/self/exe", error);
  if (error) Fatal("Cannot find the game's own folder: " + error.message());
  return exe.parent_path().string() + "/";
}

void SyncDeviceSize() { Gfx::SetDeviceSize(Device::Width(), Device::Height()); }

// The game's own services. A base of the game, so they outlive the
// application's modes.
struct GameServices {
  ShellGuiServices gui;
  SoundGroupServices sound;
  KeyCursorInput input{Shared()};
  HttpAsyncEvents async;
  SceneAssetsServices assets;
  ScreenshotService screenshots;
  ShellVoiceLines lines{Shared()};
  ShellSharingServices sharing{Shared()};
};

// The application over the game's own services and the OpenGL backend:
// installed once the window's context exists, and told the window size
// before every handler that draws or lays out (the settings may resize the
// window without a resize event).
class Game : private GameServices, public Dendrell {
 public:
  Game() : world_(services.modes, Shared()), menus_(&world_, Shared()) {
    services.gui = &gui;
    services.sound = &sound;
    services.input = &input;
    services.async = &async;
    services.assets = &assets;
    services.screenshots = &screenshots;
    services.lines = &lines;
    services.server = &sharing;
    WireGame(services, soundHooks);
    // The real title screen, game window, level and map editor.
    services.modes = &menus_;
  }
  // The modes and the asset caches go after the backend: their textures
  // must find none installed, and so let go without calling it.
  ~Game() override { Gfx::Install(nullptr); }
  void OnCreate() override {
    backend_ = std::make_unique<GlBackend>();
    Gfx::Install(backend_.get());
    SyncDeviceSize();
    Dendrell::OnCreate();
  }
  void OnUpdate() override {
    SyncDeviceSize();
    // The search for a sound device may wait on the system's sound
    // servers: it comes after the first frame is shown, before the first
    // update that plays anything (the title music). Volumes set before it
    // carry over; a sound played before it would be dropped silently, as
    // without a device.
    if (frameShown_ && !soundStarted_) {
      Sound::Start();  // falls back to silence, and says so, without a device
      soundStarted_ = true;
    }
    Dendrell::OnUpdate();
  }
  void OnRender() override {
    SyncDeviceSize();
    Dendrell::OnRender();
    frameShown_ = true;
  }
  void OnResize() override {
    SyncDeviceSize();
    Dendrell::OnResize();
  }

  SoundHooks soundHooks;  // what the frame loop does to the sound around suspending

 private:
  WorldModeMaker world_;
  MainMenuMaker menus_;
  std::unique_ptr<GlBackend> backend_;
  bool frameShown_ = false;  // a frame was drawn (the loop shows it before the next update)
  bool soundStarted_ = false;
};

}  // namespace

int main() {
  // Before anything fills the heap: a room of creatures steps faster on large pages.
  UseLargePagesForTheHeap();
  // The platform's services for the whole run. Static: a normal return
  // closes the sound device and then the HTTP client after the game; the
  // game's own ends go through Fatal, which leaves them to the system.
  static PlatformState platform;
  const std::string dir = ExecutableDir();
  Files::SetDataRoot(dir + "data/");
  Game app;
  if (!CheckWiring(app.soundHooks, app.ServicesLeftNull())) return 1;
  app.userDataFolder = dir + "internal";
  return FrameLoop::Run(app, app.soundHooks);
}
