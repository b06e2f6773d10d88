#pragma once
// A game window played headless: the real dish, level and creature over the
// shipped limbs, cells and tilesets in temporary data, level files in the
// temporary user data, the recording draw backend, a hand-moved clock, the
// game's input state and a seeded generator; a stand-in workshop and the
// headless save and load unless a test installs others.
#include <nlohmann/json.hpp>

#include <filesystem>
#include <functional>
#include <memory>
#include <string>

#include "app/Dendrell.h"
#include "app/services/NullServices.h"
#include "app/Options.h"
#include "app/SharedObjects.h"
#include "bindings/ScriptBindings.h"
#include "body/dish/DishEngine.h"
#include "gui/GuiTestKit.h"
#include "gui/ShellGuiServices.h"
#include "gui/widgets/ZelGuiLabel.h"
#include "gui/widgets/ZelGuiShape.h"
#include "support/StandInWorkshop.h"
#include "world/GameWindow.h"
#include "world/GameWorkshop.h"
#include "world/headless/HeadlessFileWindow.h"
#include "world/headless/HeadlessSaveLoad.h"
#include "world/items/ItemTypes.h"
#include "world/levels/Level.h"
#include "world/levels/LevelHost.h"
#include "world/rooms/Room.h"
#include "world/rooms/RoomBuilder.h"
#include "world/rooms/RoomGenerator.h"
#include "world/rooms/Tileset.h"
#include "world/rooms/TilesetScriptInterface.h"

namespace playtest {

// A level script whose entries run the given bodies.
inline std::string LevelText(const std::string& initialize, const std::string& update = "",
                             const std::string& event = "") {
  return "var level = registerlevel();\n"
         "setinfo = func() { level.name = \"test\"; };\n"
         "initialize = func() {" +
         initialize +
         "};\n"
         "update = func() {" +
         update +
         "};\n"
         "event = func() {" +
         event + "};\n";
}

class PlayTest : public guitest::GuiTest {
 protected:
  // Here rather than in SetUp: a test's own file windows, installed when it
  // is made, take their place.
  PlayTest() { InstallHeadlessFileWindows(); }
  void SetUp() override {
    GuiTest::SetUp();
    SeedGameRandom(33);
    ClearTilesets();
    for (const char* folder : {"cells", "channels", "synapses", "lights", "limbs", "tilesets"})
      std::filesystem::copy(SourceDir() + "/data/" + folder, roots.Data() + folder,
                            std::filesystem::copy_options::recursive);
    InstallScriptBindings();
    InstallTilesetScripts();
    InstallEggSpawner();
    InstallStandInWorkshop();
    InstallHeadlessSaveLoad();
    settings.SetDefaults(1920, 1080);
    shared.SetOptions(&settings);
    services = nulls.services;
    services.gui = &gui;
  }
  void TearDown() override {
    window.reset();
    shared.SetGameWindow(nullptr);
    GuiTest::TearDown();
  }

  // A game window on the level text, started and given its level as the
  // application's NewGame does.
  GameWindow& Play(const std::string& text) {
    roots.WriteUser("levels/t/level.mc", text);
    return PlayScript("t/level.mc");
  }
  // The same for a level script already in the data (relative to "levels/").
  GameWindow& PlayScript(const std::string& name) {
    window = std::make_unique<GameWindow>(shared.Objects());
    shared.SetGameWindow(window.get());
    window->Start(services);
    window->level = std::make_unique<Level>(shared.Objects());
    window->level->InitFromScript(name);
    return *window;
  }
  Level& TheLevel() { return *window->PlayedLevel(); }
  // Loading calls up to and including the one that makes the dish.
  void LoadToDish() {
    while (!window->dish) window->UpdateLoading();
  }
  // The rest of the loading; the number of calls it took.
  int LoadRest(int limit = 100) {
    int calls = 0;
    while (!window->loaded && calls < limit) {
      window->UpdateLoading();
      ++calls;
    }
    return calls;
  }
  // A generated room of that size built into the dish, as the level's
  // room functions build it.
  void BuildRoomInto(float w, float h, bool enclosed = true) {
    description = RoomGenerator::Generate({w, h});
    description->enclosed = enclosed;
    description->FillBorderCells();  // an open room's border is open water, as the editor leaves it
    window->KeepRoom(BuildRoom(*description, *window->dish, true, window->LevelRoomServices()));
  }
  // Loaded with a room of that size.
  GameWindow& PlayInRoom(const std::string& text, float w = 20, float h = 12) {
    Play(text);
    LoadToDish();
    BuildRoomInto(w, h);
    LoadRest();
    return *window;
  }
  // One update of the mode as the application ticks it.
  void Tick(int n = 1) {
    for (int i = 0; i < n; ++i) Step([&] { window->Tick(); });
  }
  // Lines of the game print that contain the text.
  int Logged(const std::string& part) const {
    int n = 0;
    for (const std::string& line : logLines) n += line.find(part) != std::string::npos ? 1 : 0;
    return n;
  }
  void Hit(int code) {
    Press(code);
    Tick();
    Release(code);
  }
  // The first element of the list whose centred label reads the text.
  static ZelGuiShape* ButtonReading(const GuiList& list, const std::string& text) {
    for (ZelGuiElement* e : list) {
      auto* shape = dynamic_cast<ZelGuiShape*>(e);
      if (shape != nullptr && shape->label != nullptr && shape->label->text == text) return shape;
    }
    return nullptr;
  }
  // A left click at the button's middle, an update at each move.
  void ClickOn(ZelGuiShape* button) {
    const Vector2 at = button->GetTopLeft();
    MoveMouse(at.x + button->size.x / 2, at.y + button->size.y / 2);
    Tick();
    Press(1);
    Tick();
    Release(1);
    Tick();
  }
  // A step the player never saved, in the stand-in workshop.
  void AddUnsavedStep() {
    auto& workshop = dynamic_cast<StandInWorkshop&>(*window->workshop);
    nlohmann::ordered_json design = *workshop.CurrentDesign();
    design.push_back("a fin");
    workshop.AddStep(design);
  }
  // After a YES to leave from a modal: the game ends at once when leaving
  // loses nothing; an unsaved design gets the game window's warning instead,
  // open in the modal's place. Logged lines count from the last clear.
  void ExpectLeftOrWarned(bool changed) {
    EXPECT_EQ(window->ending, !changed);
    EXPECT_EQ(Logged("asking: Return to the main menu? Your creature has changes that were never saved"),
              changed ? 1 : 0);
    if (changed) {
      EXPECT_EQ(window->activeModal, window->confirmModal.get());
    }
    window->activeModal = nullptr;
  }

  Options settings;
  NullServices nulls{TestServices::Objects()};
  ShellGuiServices gui;
  ShellServices services;
  std::unique_ptr<RoomGenerator> description;
  std::unique_ptr<GameWindow> window;
};

}  // namespace playtest
