#pragma once
// The workshop headless: a game window over the real dish, level and
// creature (shipped limbs, cells and scripts in temporary data), with the
// real workshop window whose editors are stand-ins. A test edits the player
// creature through its own operations and raises the stand-in's changed
// flag, as an editor does in the update that made the edit; with
// `realBody` set before Edit the workshop gets the real body editor.
#include <gtest/gtest.h>

#include <filesystem>
#include <optional>
#include <memory>
#include <string>
#include <vector>

#include "app/FakeSoundChannels.h"
#include "app/sound/SoundAsset.h"
#include "app/sound/SoundGroup.h"
#include "bindings/LimbGenerator.h"
#include "gui/widgets/ZelGuiElement.h"
#include "body/Creature.h"
#include "world/levels/PlayFixture.h"
#include "workshop/body/WorkshopBodyWindow.h"
#include "support/StandInEditors.h"
#include "workshop/WorkshopWindow.h"

namespace workshoptest {

using playtest::LevelText;

// Sound channels that also keep the paths played, in order.
class SoundLog : public FakeSoundChannels {
 public:
  uint32_t LoadSample(const std::string& path) override {
    const uint32_t id = AddFile(path);
    paths[id] = path;
    return FakeSoundChannels::LoadSample(path);
  }
  void Play(int channel, uint32_t sample, bool loop) override {
    FakeSoundChannels::Play(channel, sample, loop);
    played.push_back(paths[sample]);
  }
  std::map<uint32_t, std::string> paths;
  std::vector<std::string> played;
};

class WorkshopTest : public playtest::PlayTest {
 protected:
  void SetUp() override {
    PlayTest::SetUp();
    // The menus' icons and sounds, the HUD's cursors and gauge icon, the
    // panels' art and the brain's synapse icons, as shipped.
    CopyShippedData(
        {"gfx/menus", "gfx/controls", "gfx/creatureinfo", "gfx/unsheeted/menupanels", "gfx/brain", "sfx/ui"});
    ClearSoundCache();  // every sound loads again through this test's channels
    CreateSoundGroups();
    SetGameWorkshopMaker([this](GameWindow& window) {
      WorkshopMakers makers = DefaultWorkshopMakers(shared.Objects());
      makers.body = [this](WorkshopWindow& owner) -> std::unique_ptr<IBodyWindow> {
        if (realBody) {
          auto made = std::make_unique<WorkshopBodyWindow>(owner);
          realBodyWindow = &made->Window();
          return made;
        }
        auto made = std::make_unique<StandInBodyWindow>(bodyLoadCalls);
        body = made.get();
        return made;
      };
      makers.circuit = [this](WorkshopWindow&) {
        auto made = std::make_unique<StandInCircuitWindow>(circuitLoadCalls);
        circuit = made.get();
        return made;
      };
      auto made = std::make_unique<WorkshopWindow>(window, std::move(makers));
      workshop = made.get();
      return made;
    });
  }

  void TearDown() override {
    if (realBody) LimbGenerators().Clear();
    PlayTest::TearDown();
  }

  // A loaded game window on the level in a room, its player creature spawned.
  GameWindow& Edit(const std::string& levelText = LevelText("")) {
    if (realBody) {
      // The body editor's limb menus from the shipped limbs.
      LimbGenerators().Clear();
      LimbGenerators().folder = "limbs";
      LimbGenerators().LoadAll();
    }
    PlayInRoom(levelText);
    Tick();
    return *window;
  }
  Creature* Player() const { return window->Player(); }

  bool realBody = false;
  int bodyLoadCalls = 1;
  int circuitLoadCalls = 1;
  WorkshopWindow* workshop = nullptr;
  StandInBodyWindow* body = nullptr;
  BodyWindow* realBodyWindow = nullptr;  // with realBody
  StandInCircuitWindow* circuit = nullptr;
  SoundLog sounds;
};

// The box a level query answers is the element's own box on screen.
inline void ExpectBoxOf(const std::optional<ScreenBox>& box, ZelGuiElement* element) {
  ASSERT_NE(element, nullptr);
  ASSERT_TRUE(box.has_value());
  EXPECT_EQ(box->topLeft.x, element->GetTopLeft().x);
  EXPECT_EQ(box->topLeft.y, element->GetTopLeft().y);
  EXPECT_EQ(box->size.x, element->size.x);
  EXPECT_EQ(box->size.y, element->size.y);
}

}  // namespace workshoptest
