/*
 * Fills the table of shell services with minimal implementations and supplies simple modes to go
 * with them. Services() hands out one shared table of pointers into a single static set of
 * objects, and UseStandInServices points that table back at the set. Loading calls mostly check
 * that a file exists and log when it does not, while the loading states still advance so that
 * start-up can finish. The modes draw through their canvas, which has to be set before they are
 * updated or rendered.
 */
#include "app/StandIns.h"

#include <filesystem>

#include "app/LayerListCanvas.h"
#include "app/Log.h"
#include "app/ScriptFiles.h"
#include "platform/Device.h"
#include "platform/Files.h"
#include "platform/InputState.h"

namespace {

class ConfirmStandIn : public IConfirmModal {
 public:
  void Update(IModeCanvas&) override {}
  void Draw(IModeCanvas&) override {}
  void Ask(const std::string&, const std::string& key) override { key_ = key; }
  // Hands out each stored answer once. A missing answer and a stored "no" both give false, but
  // only the stored one is used up.
  bool TakeAnswer(const std::string& key) override {
    auto found = result.find(key);
    if (found == result.end()) return false;
    // Read before the erase, which invalidates found.
    bool yes = found->second == "yes";
    result.erase(found);
    return yes;
  }

 private:
  std::string key_;
};

class GuiStandIn : public IGuiServices {
 public:
  std::unique_ptr<IModeCanvas> MakeCanvas() override { return std::make_unique<LayerListCanvas>(); }
  std::unique_ptr<IConfirmModal> MakeConfirmModal() override { return MakeConfirmStandIn(); }
  void LoadFont(const std::string&) override {}
};

class AssetStandIn : public IAssetServices {
 public:
  void ResetCaches() override {}
  void LoadLightImage() override { DataFileThere("gfx/unsheeted/light/light.png"); }
  void LoadSliderDrawings() override {
    // The loop goes on after a missing drawing, so each missing file gets its own log line.
    for (const char* path : {"gfx/menus/slider_empty.svg", "gfx/menus/slider_fill.svg", "gfx/menus/slider_end.svg"}) {
      DataFileThere(path);
    }
  }
  void LoadMungedTexts(const std::string&, const std::string&, bool) override {}
  void LoadMungedImages(const std::string&, const std::string&) override {}
  void LoadButtonSounds() override {
    DataFileThere("sfx/ui/click_hover.ogg");
    DataFileThere("sfx/ui/click_select.ogg");
  }
  void ClearSvgCache() override {}
  void ClearTextCache() override {}
  void ClearImageCache() override {}
};

class SoundStandIn : public ISoundServices {
 public:
  void CreateSoundGroups() override {}
  void UpdateChannels() override {}
  void UpdateMusic() override {}
  void SwitchMusic(const std::string&) override {}
  void PauseLines() override {}
  void ResumeLines() override {}
  void SetMusicVolume(float) override {}
  void SetSoundVolume(float) override {}
};

class VoiceLinesStandIn : public IVoiceLines {
 public:
  void Build() override {}
  // The set name becomes part of the path: "intro" is looked for as "lines/intro.csv".
  void LoadLineSet(const std::string& set) override { DataFileThere("lines/" + set + ".csv"); }
  // False tells the caller that no passage was queued, so there is none to wait for.
  bool QueuePassage(const std::string&) override { return false; }
  void Update(IModeCanvas&) override {}
  void Draw(IModeCanvas&) override {}
  void ForgetQueued() override {}
};

// Keys straight from the platform's input state, which every reader shares
// until keyboard ownership exists.
class InputStandIn : public IInputServices {
 public:
  void Create() override {}
  void Update() override {}
  void ResetInput() override { GameInput().Clear(); }
  bool Down(int code) override { return GameInput().Down(code); }
  // Hits gives a count, so one press and three presses both come out as true.
  bool Hit(int code) override { return GameInput().Hits(code) > 0; }
};

class ScreenshotStandIn : public IScreenshots {
 public:
  void BeginCapture(IModeCanvas&) override {}
  void SaveCapture(IModeCanvas&) override {}
};

class AsyncStandIn : public IAsyncEvents {
 public:
  void Dispatch() override {}
};

class ServerStandIn : public ICreatureServer {
 public:
  void Init() override {}
  void CreateEntryHelper() override {}
  void UpdateEntryHelper() override {}
  void LoadBackerData() override {}
  void ClearRequestTable() override {}
};

class ScriptCachesStandIn : public IScriptCaches {
 public:
  void ClearLimbScripts() override {}
  void ClearCellScripts() override {}
  void ClearIonChannelScripts() override {}
};

// Reads the folder's script list (so a missing list is reported) and is
// finished with the first call.
class GeneratorsStandIn : public IGeneratorRegistry {
 public:
  void LoadFolder(const std::string& folder) override {
    // The names are dropped. finished_ is set even when the list is missing or empty, so loading
    // is not held up by it.
    ListScriptFiles(folder, ".mc");
    finished_ = true;
  }
  bool Finished() const override { return finished_; }
  void Clear() override { finished_ = false; }

 private:
  bool finished_ = false;
};

class LevelStandIn : public ILevel {
 public:
  // The result of the check is not kept: UpdateLoading marks the level loaded whether or not the
  // script is there.
  void InitFromScript(const std::string& path) override { DataFileThere(path); }
  void UpdateLoading() override { loaded_ = true; }
  bool Loaded() const override { return loaded_; }
  void Update() override {}
  void DrawHud(IModeCanvas&) override {}
  bool GetFlag(const std::string&) const override { return false; }
  void RunScriptEvent(const std::string&) override {}
  void ShowText(const std::string& text) override { Log("Show: " + text); }

 private:
  bool loaded_ = false;
};

class WorkshopStandIn : public IWorkshopWindow {
 public:
  void Load() override { loaded_ = true; }
  bool Loaded() const override { return loaded_; }
  void Update(IModeCanvas&) override {}
  void Render(IModeCanvas&) override {}

 private:
  bool loaded_ = false;
};

class DishStandIn : public IDishEngine {
 public:
  void Update() override {}
  void Render(IModeCanvas&) override {}
  void ClearLayers(IModeCanvas&) override {}
  void SetSpeed(float) override {}
  bool Live() const override { return false; }
};

// Each call makes a new object that the caller owns, unlike the services in StandInSet, which are
// shared and live until exit.
class ModeMakerStandIn : public IModeMaker {
 public:
  std::unique_ptr<MainMenuMode> MakeMainMenu() override { return std::make_unique<MainMenuStandIn>(); }
  std::unique_ptr<PlayMode> MakeGameWindow() override { return std::make_unique<PlayModeStandIn>(); }
  std::unique_ptr<ILevel> MakeLevel() override { return std::make_unique<LevelStandIn>(); }
  std::unique_ptr<GameMode> MakeMapEditor() override { return std::make_unique<MapEditorStandIn>(); }
};

// Owns the objects that the service table points to, so it has to outlive every use of the table.
// The limb and cell generators are two objects of one class, which lets each finish on its own.
struct StandInSet {
  GuiStandIn gui;
  AssetStandIn assets;
  SoundStandIn sound;
  VoiceLinesStandIn lines;
  InputStandIn input;
  ScreenshotStandIn screenshots;
  AsyncStandIn async;
  ServerStandIn server;
  ScriptCachesStandIn scripts;
  GeneratorsStandIn limbGenerators;
  GeneratorsStandIn cellGenerators;
  ModeMakerStandIn modes;
};

// Built on the first call and kept at one address, so pointers taken from it stay valid until
// exit.
StandInSet& StandInsInstance() {
  static StandInSet set;
  return set;
}

ShellServices StandInServices() {
  StandInSet& s = StandInsInstance();
  // The set is reused from call to call, so a finished flag left by earlier loading must be reset
  // or the generators would look done before LoadFolder runs.
  s.limbGenerators.Clear();
  s.cellGenerators.Clear();
  // The entries are matched by position. The two generator pointers have the same type, so
  // swapping them would still compile.
  return {&s.gui,    &s.assets,  &s.sound,          &s.lines,          &s.input, &s.screenshots,
          &s.async,  &s.server, &s.scripts, &s.limbGenerators, &s.cellGenerators, &s.modes};
}

}  // namespace

// The first call fills the table. The reference is to the table itself, so a service replaced
// through it is seen by everyone who calls Services() afterwards.
ShellServices& Services() {
  static ShellServices services = StandInServices();
  return services;
}

// Overwrites every entry, dropping services installed before. The objects behind the new pointers
// are the same ones as last time, not fresh copies.
void UseStandInServices() { Services() = StandInServices(); }

std::unique_ptr<IConfirmModal> MakeConfirmStandIn() { return std::make_unique<ConfirmStandIn>(); }

bool DataFileThere(const std::string& path) {
  std::error_code ec;
  // With the error code, a failed lookup counts as missing instead of throwing. A folder at that
  // path counts as missing too.
  if (std::filesystem::is_regular_file(Files::Resolve(path), ec)) return true;
  Log("ERROR: data file '" + path + "' is missing");
  return false;
}

void DrawStandInBackground(IModeCanvas& canvas) {
  canvas.FillRect("hud", Rgba{0.02f, 0.16f, 0.24f, 1.0f}, 0, 0, static_cast<float>(Device::Width()),
                  static_cast<float>(Device::Height()));
}

void MainMenuStandIn::Render() {
  DrawStandInBackground(*canvas);
  // The position is measured from the bottom edge: at a height of 720, y is 672.
  canvas->DrawText("hud", status_, 24, static_cast<float>(Device::Height()) - 48, Rgba{});
}

void MainMenuStandIn::ShowPrompt(int state) {
  // Repeating the current state changes nothing, so a text put in by SetStatus survives it. States
  // other than the two below are remembered but leave the text as it is.
  if (state == prompt_) return;
  prompt_ = state;
  if (state == kPromptLoading) status_ = "( Loading, please wait... )";
  if (state == kPromptWorldMap) status_ = " ";
}

// Both parts are made here and never replaced, so the other methods use them without a null check;
// the level is optional and is checked each time.
PlayModeStandIn::PlayModeStandIn()
    : workshop_(std::make_unique<WorkshopStandIn>()), dish_(std::make_unique<DishStandIn>()) {}

PlayModeStandIn::~PlayModeStandIn() = default;

// Does one step per call, so the caller must keep calling until loaded is set. With a LevelStandIn
// the first call loads the level, the second the workshop, and the third sets loaded; without a
// level it takes two calls.
void PlayModeStandIn::UpdateLoading() {
  if (level && !level->Loaded()) {
    level->UpdateLoading();
    return;
  }
  if (!workshop_->Loaded()) {
    workshop_->Load();
    return;
  }
  loaded = true;
}

void PlayModeStandIn::Update() {
  if (level) level->Update();
  workshop_->Update(*canvas);
  dish_->Update();
}

void PlayModeStandIn::Render() {
  DrawStandInBackground(*canvas);
  dish_->Render(*canvas);
  workshop_->Render(*canvas);
  if (level) level->DrawHud(*canvas);
}

void MapEditorStandIn::Render() { DrawStandInBackground(*canvas); }
