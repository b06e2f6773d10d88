/*
 * Runs the game from start-up to exit as the handlers of the frame loop. OnCreate sets up the log,
 * services, options and main menu in that order; each OnUpdate then samples input, picks the
 * current mode and either runs one start-up step, ticks the mode or carries its loading on.
 * OnRender draws the current mode, or the menu when that mode is not ready. Modes are owned by
 * modes_ alone, and the other pointers to them only decide how long they are kept. Applied
 * settings come back through the OptionsEffects methods.
 */
#include "app/Dendrell.h"

#include <algorithm>
#include <filesystem>

#include "app/DesktopScreenMode.h"
#include "app/FontNames.h"
#include "app/files/Assets.h"
#include "app/Log.h"
#include "app/services/NullServices.h"
#include "app/files/PrintLogger.h"
#include "app/time/FrameClocks.h"
#include "app/time/TimeKeeper.h"
#include "app/files/UserData.h"
#include "app/SharedObjects.h"
#include "platform/Clock.h"
#include "platform/Device.h"
#include "platform/DeviceWindow.h"
#include "platform/Fatal.h"
#include "platform/files/Files.h"
#include "platform/data/Numbers.h"
#include "platform/Random.h"
#include "platform/KeyCodes.h"
#include "platform/LongWork.h"

namespace {

// Key codes of the developer keys.
constexpr int kKeyCtrl = KeyCode::kCtrl;
constexpr int kKeyF1 = KeyCode::kF1;
constexpr int kKeyF3 = KeyCode::kF1 + 2;
constexpr int kKeyF4 = KeyCode::kF1 + 3;
constexpr int kKeyF6 = KeyCode::kF1 + 5;
constexpr int kKeyF12 = KeyCode::kF1 + 11;
constexpr int kKeyFullStop = KeyCode::kFullStop;  // held: profiling

// A window this small on either side counts as minimised, see OnResize.
constexpr int kMinimisedSize = 10;
// What the end may take before the work still to do is given up: well
// within the few seconds a quit or SIGTERM may take.
constexpr int64_t kExitMs = 3000;

}  // namespace

std::string PassageName(int k) {
  switch (k) {
    case 2: return "bible_youtakeaway";
    case 4: return "frankenstein_iwillpioneer";
    case 5: return "frankenstein_whenceioftenask";
    case 6: return "frankenstein_ifeelmyheart";
    default: return "bible_allgotothesame";  // 1 and 3
  }
}

int64_t Dendrell::GameMilliClock::NowMs() const { return GameClock().MonotonicMs(); }

// The table is copied in the body because services is declared before nulls_ and so is constructed
// first.
Dendrell::Dendrell() : nulls_(std::make_unique<NullServices>(Shared())) { services = nulls_->services; }

// Finds a service nobody has set by comparing its pointer with the one the constructor copied in,
// so a replaced service drops out of the list by its address alone.
std::vector<std::string> Dendrell::ServicesLeftNull() const {
  const ShellServices& null = nulls_->services;
  const struct {
    const char* name;
    const void* used;
    const void* standIn;
  } all[] = {
      {"gui", services.gui, null.gui},
      {"assets", services.assets, null.assets},
      {"sound", services.sound, null.sound},
      {"voice lines", services.lines, null.lines},
      {"input", services.input, null.input},
      {"screenshots", services.screenshots, null.screenshots},
      {"async events", services.async, null.async},
      {"creature server", services.server, null.server},
      {"script caches", services.scripts, null.scripts},
      {"limb generators", services.limbGenerators, null.limbGenerators},
      {"cell generators", services.cellGenerators, null.cellGenerators},
      {"modes", services.modes, null.modes},
  };
  std::vector<std::string> left;
  for (const auto& service : all) {
    if (service.used == service.standIn) left.push_back(service.name);
  }
  return left;
}

Dendrell::~Dendrell() {
  // The options call back into this object, so the link is cut before any member is destroyed.
  if (options_) options_->SetEffects(nullptr);
  // The shared names are cleared only while they still belong to this application; another one
  // that has taken over keeps its own.
  if (Shared().app == this) {
    Shared().app = nullptr;
    Shared().gameWindow = nullptr;
  }
}

void Dendrell::OnCreate() {
  Shared().app = this;
  // The user data root comes first, since the log folder on the next line is resolved with
  // UserDataPath.
  InitUserDataRoot(userDataFolder);
  logger_ = PrintLogger::RotateCrashLog(true, UserDataPath("logs/"));
  StartupBanner();
  Device::SetUpdateRate(state.framerate);
  timeKeeper_ = CreateTimeKeeper(clock_, state.framerate);
  services.assets->ResetCaches();
  services.assets->LoadLightImage();
  state.fontFolder = "gfx/fonts/";
  for (const char* font : {FontName::kRegular, FontName::kBold, FontName::kSmall, FontName::kPixel}) {
    services.gui->LoadFont(font);
  }
  services.sound->CreateSoundGroups();
  services.server->Init();
  services.server->CreateEntryHelper();
  services.input->Create();

  // The options come after the sound service is set up because ApplyAll can call back into
  // SetMusicVolume, SetSoundVolume and SetResolution. The desktop size is given as the default
  // before Load, and the values are applied last. No mode exists yet, so a resolution applied here
  // sizes the window while ResizeModes finds nothing to do.
  options_ = CreateOptions();
  Shared().options->SetEffects(this);
  Shared().options->SetDefaults(Device::DesktopWidth(), Device::DesktopHeight());
  Shared().options->Load();
  Shared().options->ApplyAll();

  state.pulses.Create();
  services.lines->Build();
  state.tooltipLayerName = "tooltips";

  std::unique_ptr<MainMenuMode> menu = services.modes->MakeMainMenu();
  // The raw pointer stays good after the move: modes_ holds the menu through a unique_ptr, so a
  // growing vector moves the pointer and not the menu.
  mainMenu = menu.get();
  Keep(std::move(menu));
  mainMenu->Start(services);
  currentMode = mainMenu;
}

void Dendrell::OnUpdate() {
  TickFrameClocks(*Shared().timeKeeper, state.pulses);
  Shared().timeKeeper->profiling = services.input->Down(kKeyFullStop);
  Shared().timeKeeper->BeginSection("_upda");
  services.input->Update();
  // The quit keys end the game in every state, while it still loads too.
  if (services.input->Down(kKeyCtrl) && services.input->Hit(KeyCode::kQ)) EndGracefully();
  services.sound->UpdateChannels();
  services.sound->UpdateMusic();
  services.async->Dispatch();
  services.server->UpdateEntryHelper();

  // After this call currentMode is not null, which the branches below rely on. It also frees
  // modes, so it runs before any mode is ticked.
  ChooseCurrentMode();

  // Until the start-up steps are done only the menu ticks, with one step after each tick. After
  // that a loaded mode ticks and the developer keys work, while a mode still loading gets one
  // UpdateLoading per update with the menu ticking in its place.
  if (!initialised) {
    mainMenu->Tick();
    DeferredInit();
  } else if (currentMode->loaded) {
    currentMode->Tick();
    HandleDebugKeys();
  } else {
    currentMode->UpdateLoading();
    // On the update that completes the loading the menu still ticks; the mode's own first tick
    // comes with the next update. The prompt is changed only if it is still the loading one, so
    // another prompt shown meanwhile is kept.
    if (currentMode->loaded) {
      if (mainMenu->PromptState() == MainMenuMode::kPromptLoading) mainMenu->ShowPrompt(MainMenuMode::kPromptWorldMap);
      mainMenu->SetStatus(" ");
      mainMenu->fadeFromBlack.Reset();
    }
    mainMenu->Tick();
  }

  // The subtitle keeps clear of what the shown mode has where it would stand.
  services.lines->PlaceSubtitle(ShownMode()->subtitleHeight);
  services.lines->Update(*currentMode->canvas);
  Shared().timeKeeper->EndSection("_upda");
}

// Drops a mode that has ended, then takes the top of the stack, then falls back to the menu. A
// mode taken from the stack must be made active again, because NewGame switched it off: the map
// editor pushed before a test play would otherwise be dropped as ended at the next update.
void Dendrell::ChooseCurrentMode() {
  if (currentMode && !currentMode->active) currentMode = nullptr;
  if (!currentMode && !modeStack.empty()) {
    currentMode = modeStack.back();
    modeStack.pop_back();
    currentMode->active = true;
  }
  if (!currentMode) {
    currentMode = mainMenu;
    currentMode->active = true;
  }
  // Comes last, since the choice above decides which modes are still reachable.
  ReleaseUnreachableModes();
}

// The menu is drawn while the current mode is loading, and also for the rest of a frame in which
// that mode has ended itself.
GameMode* Dendrell::ShownMode() const {
  return currentMode && currentMode->loaded && currentMode->active ? currentMode : mainMenu;
}

void Dendrell::ReleaseUnreachableModes() {
  auto reachable = [this](const GameMode* mode) {
    return mode == mainMenu || mode == currentMode || mode == Shared().gameWindow || mode == mapEditor ||
           std::find(modeStack.begin(), modeStack.end(), mode) != modeStack.end();
  };
  std::erase_if(modes_, [&](const std::unique_ptr<GameMode>& mode) { return !reachable(mode.get()); });
}

GameMode* Dendrell::Keep(std::unique_ptr<GameMode> mode) {
  modes_.push_back(std::move(mode));
  return modes_.back().get();
}

void Dendrell::OnRender() {
  Shared().timeKeeper->BeginSection("_rend");
  GameMode* drawn = ShownMode();
  // The request is set during an update and served here: the capture begins before the frame is
  // drawn and is saved after it. screenshotCanvas_ links the two halves, and null means that
  // nothing is being captured.
  if (screenshotRequested) {
    Log("HIT SCREENSHOT BUTTON");
    // The capture follows the canvas that is drawn this frame.
    screenshotCanvas_ = drawn->canvas.get();
    services.screenshots->BeginCapture(*screenshotCanvas_);
  }
  drawn->RenderFrame();
  SaveScreenshot();
  Shared().timeKeeper->frameRendered = true;
  Shared().timeKeeper->EndSection("_rend");
}

void Dendrell::SaveScreenshot() {
  if (!screenshotCanvas_) return;
  Log("saving the screenshot...");
  services.screenshots->SaveCapture(*screenshotCanvas_);
  screenshotCanvas_ = nullptr;
  screenshotRequested = false;
}

// Runs one step per update, so the menu goes on ticking between them. The counter moves on before
// the step runs, and a step that needs more time sets it back: at step 3 initStep is already 4,
// and a menu still loading returns it to 3 for the next update.
void Dendrell::DeferredInit() {
  const int step = initStep++;
  switch (step) {
    case 0: Shared().timeKeeper->LogInterval(); break;
    case 1: {
      services.sound->SwitchMusic(titleMusic);
      services.lines->LoadLineSet("passage");
      // Spreads the random number over 1 to 6: 0.5 gives 4, and 0.99 gives 6.94, which is cut to
      // 6. Two of the six numbers share the default passage.
      int k = ToIntChecked(1.0f + 6.0f * GameRandom::Next());
      services.lines->QueuePassage(PassageName(k));
      break;
    }
    case 2: services.assets->LoadSliderDrawings(); break;
    case 3:
      mainMenu->UpdateLoading();
      if (!mainMenu->loaded) --initStep;
      break;
    case 4: services.assets->LoadMungedTexts("mungedText", "mungedTextMap", false); break;
    case 5: services.assets->LoadMungedTexts("mungedSVG", "mungedSVGMap", true); break;
    case 6:
      services.assets->LoadMungedImages("mungedPNG", "mungedPNGMap");
      Shared().timeKeeper->LogInterval();
      break;
    case 7:
      state.buttonSoundGroup = "buttons";
      services.assets->LoadButtonSounds();
      Shared().timeKeeper->LogInterval();
      break;
    case 8: services.server->LoadBackerData(); break;
    case 9:
    case 10: {
      // Steps 9 and 10 share this code, limbs first and then cells. LoadFolder is called once per
      // update until the registry reports that it has finished.
      IGeneratorRegistry& registry = step == 9 ? *services.limbGenerators : *services.cellGenerators;
      registry.LoadFolder(step == 9 ? "limbs" : "cells");
      if (!registry.Finished()) {
        --initStep;
      } else {
        Shared().timeKeeper->LogInterval();
      }
      break;
    }
    case 11: break;
    case 12:
      // From the next update on OnUpdate leaves the start-up branch, and Starting() answers false.
      initialised = true;
      Log("...");
      Log("____________________________ game is initialized _________________________________");
      Log("...");
      break;
    default: break;
  }
}

void Dendrell::ShowOnLevel(const std::string& text) {
  if (Shared().gameWindow && Shared().gameWindow->level) Shared().gameWindow->level->ShowText(text);
}

// Unlike the start-up steps, this repeats LoadFolder within one call, so the frame waits until the
// whole folder is loaded.
void Dendrell::ReloadGenerators(IGeneratorRegistry& registry, const std::string& folder) {
  registry.Clear();
  do {
    registry.LoadFolder(folder);
  } while (!registry.Finished());
}

void Dendrell::HandleDebugKeys() {
  IInputServices& input = *services.input;
  if (input.Hit(kKeyF1)) {
    Shared().options->SetFloat("volume_music", 0, false);
    Shared().options->SetFloat("volume_sound", 0, false);
  }
  if (input.Hit(kKeyF6)) {
    // The old rate is kept for the message. 60 turns into 30, and any other rate turns into 60.
    const int old = state.framerate;
    const int next = old == 60 ? 30 : 60;
    Shared().options->SetInt("framerate", next, false);
    // SetResolution passes state.framerate on with the window mode, so the rate is applied before
    // the resolution.
    Shared().options->Apply("framerate");
    Shared().options->Apply("resolution");
    ShowOnLevel("Set framerate from " + std::to_string(old) + " to " + std::to_string(next));
  }
  if (input.Hit(kKeyF12)) Shared().options->Apply("resolution");
  if (input.Hit(kKeyF4)) {
    Log("--CLEARING CACHES--");
    // The asset and script caches are emptied before the generators that depend on them are
    // rebuilt; in the other order a rebuild could pick up the old texts.
    services.assets->ClearSvgCache();
    services.assets->ClearTextCache();
    services.assets->ClearImageCache();
    services.server->ClearRequestTable();
    services.scripts->ClearLimbScripts();
    ReloadGenerators(*services.limbGenerators, "limbs");
    services.scripts->ClearCellScripts();
    services.scripts->ClearIonChannelScripts();
    ReloadGenerators(*services.cellGenerators, "cells");
    ShowOnLevel("Cleared asset cache.");
  }
  if (input.Hit(kKeyF3)) {
    // The switch is flipped first, so the messages below report the new state.
    SetAssetCaching(!AssetCachingOn());
    if (!AssetCachingOn()) {
      ShowOnLevel("Disabled asset caching.");
      Log("--DISABLING ASSET CACHING--");
    } else {
      ShowOnLevel("Enabled asset caching.");
      Log("--ENABLING ASSET CACHING--");
    }
  }
  if (input.Down(kKeyCtrl) && input.Hit(KeyCode::kP)) screenshotRequested = true;
}

// Makes the new game window current at once, though it loads over the following updates. The mode
// it replaces is only marked inactive; to return to it the caller must have used PushMode before,
// as the map editor does for a test play.
void Dendrell::NewGame(const std::string& levelPath) {
  Log("making new game '" + levelPath + "'");
  startedLevels.insert(levelPath);
  mainMenu->ShowPrompt(MainMenuMode::kPromptLoading);
  if (currentMode) currentMode->active = false;
  std::unique_ptr<PlayMode> window = services.modes->MakeGameWindow();
  // The window is given its shared name and its owner before Start and before the level is read
  // from its script, so both can already reach it through Shared().
  Shared().gameWindow = window.get();
  Keep(std::move(window));
  Shared().gameWindow->Start(services);
  Shared().gameWindow->level = services.modes->MakeLevel();
  Shared().gameWindow->level->InitFromScript(levelPath);
  currentMode = Shared().gameWindow;
}

void Dendrell::EnterMapEditor() {
  Log("entering map editor");
  mainMenu->ShowPrompt(MainMenuMode::kPromptLoading);
  if (currentMode) currentMode->active = false;
  // An earlier editor loses its name here and is freed at the next mode choice, unless it is still
  // on the stack.
  mapEditor = Keep(services.modes->MakeMapEditor());
  mapEditor->Start(services);
  currentMode = mapEditor;
}

// Saves the settings first, so they are kept even if the level's own work uses up its time. The
// closing line is logged before the archive is made and is therefore part of it. Fatal does not
// return, so nothing can follow it.
void Dendrell::EndGracefully() {
  // What runs at the end checks this between its pieces: the game ends
  // within seconds, whatever a level left to keep.
  LongWork::Stretch exit("the game's end", kExitMs, 0);
  if (Shared().options) Shared().options->Save();
  // Quitting inside a level skips the game window's end, where a win's
  // unlocks and the workshop's recording are kept.
  if (PlayMode* game = Shared().gameWindow) game->KeepAtExit();
  Log(kGracefulEndLine);
  PrintLogger::ArchiveLog();
  Fatal("");
}

void Dendrell::StartupBanner() {
  const DateTime now = GameClock().LocalNow();
  Log(kBannerTitle);
  Log("Operating system: PC (linux)");
  std::string dataFolder = Files::DataRoot();
  if (dataFolder.empty()) {
    // The error_code form reports a failure through ec and does not throw.
    std::error_code ec;
    dataFolder = std::filesystem::absolute("data/", ec).generic_string();
  }
  Log("Game directory: " + dataFolder);
  Log(std::to_string(now.year) + " " + std::to_string(now.month) + " " + std::to_string(now.day));
  Log(std::to_string(now.hour) + ":" + std::to_string(now.minute));
  // The time 14:30:20 gives 14 * 30 * 20 = 8400. It is logged so that a run's random numbers can
  // be traced to their seed, and set before the start-up steps draw the passage.
  const uint32_t seed = static_cast<uint32_t>(now.hour * now.minute * now.second);
  Log("rand seed : " + std::to_string(seed));
  GameRandom::SetSeed(seed);
  Log("Special build mode? : NORMAL");
}

void Dendrell::OnResize() {
  const int width = Device::Width();
  const int height = Device::Height();
  Log("#### resize detected ####");
  Log("     new dimensions : " + std::to_string(width) + ", " + std::to_string(height));
  // A minimised window changes nothing, so the canvases and the stored resolution keep the last
  // real size.
  if (width <= kMinimisedSize || height <= kMinimisedSize) {
    Log("    (I think it was a minimize)");
    return;
  }
  ResizeModes(width, height);
  if (Shared().options) {
    Shared().options->SetInt("resolution_x", width, false);
    Shared().options->SetInt("resolution_y", height, false);
  }
}

void Dendrell::OnSuspend() { services.sound->PauseLines(); }

void Dendrell::OnResume() {
  // The clock ticks first, so that frameMs covers the time spent suspended when it is logged.
  Shared().timeKeeper->Tick();
  Log("#### resumed! ####           time pass (sec): " + NumberText(Shared().timeKeeper->frameMs / 1000.0f));
  services.sound->ResumeLines();
  // Applying the volumes leads back through SetMusicVolume and SetSoundVolume to the sound
  // service.
  Shared().options->Apply("volume_music");
  Shared().options->Apply("volume_sound");
}

void Dendrell::OnClose() {
  Log("#### hit close ####");
  EndGracefully();
}

void Dendrell::OnBack() { Log("#### hit back ####"); }

void Dendrell::SetUpdateRate(int rate) { Device::SetUpdateRate(rate); }

void Dendrell::SetMusicVolume(float volume) { services.sound->SetMusicVolume(volume); }

void Dendrell::SetSoundVolume(float volume) { services.sound->SetSoundVolume(volume); }

void Dendrell::SetResolution(float width, float height, bool fullscreen, int antialias) {
  Vector2 size(width, height);
  // The call changes size to the bounded one: 1920 x 1080 asked for as a window on a desktop of
  // that size becomes 1870 x 980. That result is stored, while the canvases follow the device's
  // own size where it is known.
  DesktopScreenMode mode = ::SetResolution(size, fullscreen, antialias, state.framerate);
  resolutionWidth = mode.width;
  resolutionHeight = mode.height;
  // The canvases take the size the window really has: a full-screen size
  // the display cannot switch to leaves the framebuffer at the desktop's
  // size, and a canvas of the asked size would draw into its corner only.
  // A window that has not taken its new size yet is followed by OnResize.
  const bool known = Device::Width() > 0 && Device::Height() > 0;
  ResizeModes(known ? Device::Width() : ToIntChecked(size.x), known ? Device::Height() : ToIntChecked(size.y));
}

void Dendrell::ResizeModes(int width, int height) {
  // Every mode kept, not only the current one: a mode waiting on the stack
  // (the map editor under a test play) comes back at the window's size.
  for (const std::unique_ptr<GameMode>& mode : modes_) {
    mode->OnResize(static_cast<float>(width), static_cast<float>(height));
  }
}
