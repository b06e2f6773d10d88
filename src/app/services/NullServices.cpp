/*
 * Implements the shell's services with bodies that mostly do nothing, yet keep control flowing:
 * loading flags turn true at the first step, queries tend to answer false, and several file loads
 * shrink to a check that the file exists. One Set object holds the services, and the NullServices
 * constructor fills the table of raw pointers with their addresses. The mode maker in that table
 * hands out the null modes defined at the end, whose play mode steps a level, a workshop and a
 * dish through loading, update and render.
 */
#include "app/services/NullServices.h"

#include <filesystem>

#include "app/LayerListCanvas.h"
#include "app/sound/LineController.h"
#include "app/Log.h"
#include "app/files/ScriptFiles.h"
#include "platform/Device.h"
#include "platform/files/Files.h"
#include "platform/InputState.h"

// Named, not anonymous: NullServices::Set, declared in the header, holds them.
namespace nullservices {

class NullConfirm : public IConfirmModal {
 public:
  void Update(IModeCanvas&) override {}
  void Draw(IModeCanvas&) override {}
  void Ask(const std::string&, const std::string& key) override { key_ = key; }
  // Looks up the key passed in, not the one Ask stored, and uses the answer up. With "quit" stored
  // as "yes" the first call gives true and the next false; any other stored text gives false but
  // is erased too.
  bool TakeAnswer(const std::string& key) override {
    auto found = result.find(key);
    if (found == result.end()) return false;
    // Compared before the erase, which invalidates the iterator.
    bool yes = found->second == "yes";
    result.erase(found);
    return yes;
  }

 private:
  std::string key_;
};

class NullGui : public IGuiServices {
 public:
  std::unique_ptr<IModeCanvas> MakeCanvas() override { return std::make_unique<LayerListCanvas>(); }
  std::unique_ptr<IConfirmModal> MakeConfirmModal() override { return MakeNullConfirm(); }
  void LoadFont(const std::string&) override {}
};

// The outcome of each file check is dropped, so a missing file leaves a log line and loading goes
// on. The packed files are not checked at all.
class NullAssets : public IAssetServices {
 public:
  void ResetCaches() override {}
  void LoadLightImage() override { DataFileThere("gfx/unsheeted/light/light.png"); }
  void LoadSliderDrawings() override {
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

class NullSound : public ISoundServices {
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

class NullVoiceLines : public IVoiceLines {
 public:
  explicit NullVoiceLines(const SharedObjects& objects) : controller(objects) {}
  void Build() override {}
  // The set name becomes part of the path: "passage" checks "lines/passage.csv".
  void LoadLineSet(const std::string& set) override { DataFileThere("lines/" + set + ".csv"); }
  bool QueuePassage(const std::string&) override { return false; }
  void PlaceSubtitle(float height) override { controller.PlaceSubtitle(height); }
  void Update(IModeCanvas&) override {}
  void Draw(IModeCanvas&) override {}
  void ForgetQueued() override {}
  // Lines queue and wait here; with no sound nothing ever plays.
  LineController* Controller() override { return &controller; }

  // Held by value, so the pointer from Controller() is good only as long as this object lives.
  LineController controller;
};

// Keys straight from the platform's input state, which every reader shares
// until keyboard ownership exists.
class NullInput : public IInputServices {
 public:
  void Create() override {}
  void Update() override {}
  void ResetInput() override { GameInput().DropPending(); }
  bool Down(int code) override { return GameInput().Down(code); }
  // The platform gives a count of hits; one or more reads as true.
  bool Hit(int code) override { return GameInput().Hits(code) > 0; }
};

class NullScreenshots : public IScreenshots {
 public:
  void BeginCapture(IModeCanvas&) override {}
  void SaveCapture(IModeCanvas&) override {}
};

class NullAsync : public IAsyncEvents {
 public:
  void Dispatch() override {}
};

class NullServer : public ICreatureServer {
 public:
  void Init() override {}
  void CreateEntryHelper() override {}
  void UpdateEntryHelper() override {}
  void LoadBackerData() override {}
  void ClearRequestTable() override {}
};

class NullScriptCaches : public IScriptCaches {
 public:
  void ClearLimbScripts() override {}
  void ClearCellScripts() override {}
  void ClearIonChannelScripts() override {}
};

// Reads the folder's script list (so a missing list is reported) and is
// finished with the first call.
class NullGenerators : public IGeneratorRegistry {
 public:
  void LoadFolder(const std::string& folder) override {
    ListScriptFiles(folder, ".mc");
    finished_ = true;
  }
  bool Finished() const override { return finished_; }
  // Makes Finished() false again until the next LoadFolder.
  void Clear() override { finished_ = false; }

 private:
  bool finished_ = false;
};

// Loaded() turns true with the first UpdateLoading, whether or not the script file was found, so a
// missing script cannot stall the loading.
class NullLevel : public ILevel {
 public:
  void InitFromScript(const std::string& path) override { DataFileThere(path); }
  void UpdateLoading() override { loaded_ = true; }
  bool Loaded() const override { return loaded_; }
  void Update() override {}
  void DrawHud(IModeCanvas&) override {}
  bool GetFlag(const std::string&) const override { return false; }
  void RunScriptEvent(const std::string&) override {}
  void ShowText(const std::string& text) override { Log("Show: " + text); }
  void KeepUnlocksAtExit() override {}

 private:
  bool loaded_ = false;
};

class NullWorkshop : public IWorkshopWindow {
 public:
  void Load() override { loaded_ = true; }
  bool Loaded() const override { return loaded_; }
  void Update(IModeCanvas&) override {}
  void Render(IModeCanvas&) override {}

 private:
  bool loaded_ = false;
};

class NullDish : public IDishEngine {
 public:
  void Update() override {}
  void Render(IModeCanvas&) override {}
  void ClearLayers(IModeCanvas&) override {}
  void SetSpeed(float) override {}
  bool Live() const override { return false; }
};

// Each call makes a fresh object that the caller owns; nothing is kept here.
class NullModeMaker : public IModeMaker {
 public:
  std::unique_ptr<MainMenuMode> MakeMainMenu() override { return std::make_unique<NullMainMenu>(); }
  std::unique_ptr<PlayMode> MakeGameWindow() override { return std::make_unique<NullPlayMode>(); }
  std::unique_ptr<ILevel> MakeLevel() override { return std::make_unique<NullLevel>(); }
  std::unique_ptr<GameMode> MakeMapEditor() override { return std::make_unique<NullMapEditor>(); }
};

}  // namespace nullservices

// Defined only in this file, which keeps the null classes out of the header. The voice lines are
// the one member that needs the shared objects.
struct NullServices::Set {
  explicit Set(const SharedObjects& objects) : lines(objects) {}
  nullservices::NullGui gui;
  nullservices::NullAssets assets;
  nullservices::NullSound sound;
  nullservices::NullVoiceLines lines;
  nullservices::NullInput input;
  nullservices::NullScreenshots screenshots;
  nullservices::NullAsync async;
  nullservices::NullServer server;
  nullservices::NullScriptCaches scripts;
  // Two separate registries, so that finishing or clearing one leaves the other's flag alone.
  nullservices::NullGenerators limbGenerators;
  nullservices::NullGenerators cellGenerators;
  nullservices::NullModeMaker modes;
};

NullServices::NullServices(const SharedObjects& objects) : set_(std::make_unique<Set>(objects)) {
  Set& s = *set_;
  // Filled by position, so the order must follow the fields of ShellServices. Most mix-ups fail to
  // compile, but the two generator pointers share a type and could be swapped unnoticed. The
  // addresses stay valid while set_ lives, since the Set sits on the heap.
  services = {&s.gui,   &s.assets, &s.sound,   &s.lines,          &s.input,          &s.screenshots,
              &s.async, &s.server, &s.scripts, &s.limbGenerators, &s.cellGenerators, &s.modes};
}

// Defaulted here, where Set is a complete type, because the unique_ptr must be able to delete it.
NullServices::~NullServices() = default;

std::unique_ptr<IConfirmModal> MakeNullConfirm() { return std::make_unique<nullservices::NullConfirm>(); }

bool DataFileThere(const std::string& path) {
  std::error_code ec;
  // The error_code overload does not throw on a file system error; such an error counts as
  // missing, and so does a directory.
  if (std::filesystem::is_regular_file(Files::Resolve(path), ec)) return true;
  Log("ERROR: data file '" + path + "' is missing");
  return false;
}

// Reads the device size at each call, so the fill follows a change of size.
void DrawNullBackground(IModeCanvas& canvas) {
  canvas.FillRect("hud", ZelColor(0.02f, 0.16f, 0.24f, 1.0f), 0, 0, static_cast<float>(Device::Width()),
                  static_cast<float>(Device::Height()));
}

void NullMainMenu::Render() {
  DrawNullBackground(*canvas);
  // The text starts 48 units above the bottom edge: y is 672 on a device 720 high.
  canvas->DrawText("hud", status_, 24, static_cast<float>(Device::Height()) - 48, ZelColor());
}

void NullMainMenu::ShowPrompt(int state) {
  // A repeated state returns early, so a text given through SetStatus in the meantime is kept. As
  // prompt_ starts at 0, a first call with 0 changes nothing.
  if (state == prompt_) return;
  prompt_ = state;
  // Other states are remembered but leave the status text as it is.
  if (state == kPromptLoading) status_ = "( Loading, please wait... )";
  if (state == kPromptWorldMap) status_ = " ";
}

NullPlayMode::NullPlayMode()
    : workshop_(std::make_unique<nullservices::NullWorkshop>()), dish_(std::make_unique<nullservices::NullDish>()) {}

NullPlayMode::~NullPlayMode() = default;

// Does one step per call and returns, so the caller must keep calling until loaded is set. With a
// null level, the first call loads the level, the second the workshop, and the third sets loaded;
// without a level it takes two.
void NullPlayMode::UpdateLoading() {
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

// The level may be absent, but the canvas must be set, as it is dereferenced unchecked.
void NullPlayMode::Update() {
  if (level) level->Update();
  workshop_->Update(*canvas);
  dish_->Update();
}

void NullPlayMode::Render() {
  // The background goes first: it is an opaque fill of the whole "hud" layer and would cover
  // anything drawn there earlier. The level's heads-up drawing goes last, on top.
  DrawNullBackground(*canvas);
  dish_->Render(*canvas);
  workshop_->Render(*canvas);
  if (level) level->DrawHud(*canvas);
}

void NullMapEditor::Render() { DrawNullBackground(*canvas); }
