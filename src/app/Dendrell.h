#pragma once
#include <memory>
#include <set>
#include <string>
#include <vector>

#include "app/AppState.h"
#include "app/services/BodyServices.h"
#include "app/time/MilliClock.h"
#include "app/ModeKinds.h"
#include "app/Options.h"
#include "app/services/ShellServices.h"
#include "app/SharedObjects.h"
#include "platform/IApplication.h"

// The application: the one object the frame loop calls. It owns the game
// modes (the main menu, the current mode and the stack of modes to return
// to), runs the start-up sequence and the first-updates initialisation, and
// calls every service in a fixed order each update and render; it also
// handles the developer keys, screenshots and the graceful end.
class NullServices;
class PrintLogger;
class TimeKeeper;

class Dendrell : public IApplication, public OptionsEffects {
 public:
  static constexpr const char* kBannerTitle = "QUILLON TARN v0.7.18";
  static constexpr int kInitSteps = 13;

  Dendrell();
  ~Dendrell() override;

  // The values the game shares; `appState` while the application lives.
  // First, so it is made before and outlives everything that reads it.
  AppState state;

  // The services the application calls and hands to the modes it starts:
  // null objects until the owner of the application sets its own, before
  // OnCreate.
  ShellServices services;
  // The names of the services still on their null objects.
  std::vector<std::string> ServicesLeftNull() const;

  GameMode* currentMode = nullptr;                      // the mode updated and drawn
  MainMenuMode* mainMenu = nullptr;                     // made in OnCreate; the fallback mode
  std::vector<GameMode*> modeStack;                     // modes to return to, top last
  GameMode* mapEditor = nullptr;                        // the last map editor started, until the title's buttons show
  bool initialised = false;                             // the first-updates initialisation is done
  int initStep = 0;                                     // next step of DeferredInit
  std::string titleMusic = "sfx/Uluru_underwater.ogg";  // music started by DeferredInit
  std::set<std::string> startedLevels;                  // level script paths given to NewGame
  bool screenshotRequested = false;                     // take a screenshot at the next render
  std::string userDataFolder = "./internal";            // where OnCreate puts the user data

  // The frame loop's handlers.
  void OnCreate() override;
  void OnUpdate() override;
  void OnRender() override;
  void OnResize() override;
  void OnSuspend() override;
  void OnResume() override;
  void OnClose() override;
  void OnBack() override;
  // Until the first-updates initialisation is done.
  bool Starting() const override { return !initialised; }

  // One step of the first-updates initialisation.
  void DeferredInit();
  // The developer keys, after the current mode's tick.
  void HandleDebugKeys();
  // Starts a play mode for a level script path.
  void NewGame(const std::string& levelPath);
  // Starts the map editor.
  void EnterMapEditor();
  // Pushes a mode to return to when the current one ends (the map editor
  // before a test play).
  void PushMode(GameMode* mode) { modeStack.push_back(mode); }
  // Saves the settings, archives the run log and ends the process with 0.
  [[noreturn]] void EndGracefully();
  // Second half of a screenshot, after the frame was drawn.
  void SaveScreenshot();
  // The banner lines; seeds the shared random generator.
  void StartupBanner();

  // What applied settings change: the update rate, volumes, the window.
  void SetUpdateRate(int rate) override;
  void SetMusicVolume(float volume) override;
  void SetSoundVolume(float volume) override;
  void SetResolution(float width, float height, bool fullscreen, int antialias) override;

  // The window size the settings asked for last.
  int resolutionWidth = 0;
  int resolutionHeight = 0;

 private:
  // A millisecond clock over the platform's game clock, for the timekeeper.
  class GameMilliClock : public MilliClock {
   public:
    int64_t NowMs() const override;
  };

  void ChooseCurrentMode();
  // The mode drawn: the current one once it has loaded, else the menu.
  GameMode* ShownMode() const;
  void ReleaseUnreachableModes();
  void ReloadGenerators(IGeneratorRegistry& registry, const std::string& folder);
  void ShowOnLevel(const std::string& text);
  // Every kept mode's canvas to the window's drawable size.
  void ResizeModes(int width, int height);
  GameMode* Keep(std::unique_ptr<GameMode> mode);

  std::unique_ptr<NullServices> nulls_;  // what `services` starts with
  // The application-wide objects the game reaches through `Shared().logger`,
  // `Shared().options` and `Shared().timeKeeper`; each clears its name when it goes.
  std::unique_ptr<PrintLogger> logger_;
  std::unique_ptr<Options> options_;
  GameMilliClock clock_;
  std::unique_ptr<TimeKeeper> timeKeeper_;
  std::vector<std::unique_ptr<GameMode>> modes_;  // every mode still reachable
  IModeCanvas* screenshotCanvas_ = nullptr;       // the canvas being captured, if any
};

// The start-up passage for a whole number k from 1 to 6.
std::string PassageName(int k);
