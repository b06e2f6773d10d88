#include <gtest/gtest.h>

#include "GuiTestKit.h"
#include "app/GameMode.h"
#include "app/services/NullServices.h"
#include "gui/ModeCanvasOverZel.h"
#include "gui/ShellGuiServices.h"
#include "gui/modals/ShellConfirmModal.h"
#include "gui/widgets/ZelGuiLabel.h"

namespace {

class CountingMode : public GameMode {
 public:
  void Build() override {}
  void Update() override { ++updates; }
  void End() override {}
  void Render() override {}
  int updates = 0;
};

// A mode started over the game's GUI services, its yes/no question asked
// and activated the way the modes do it, the updates run through Tick.
class ServicesConfirmTest : public guitest::GuiTest {
 protected:
  void SetUp() override {
    GuiTest::SetUp();
    nulls.services.gui = &gui;
    mode.Start(nulls.services);
  }
  void Ask(const std::string& question, const std::string& key) {
    mode.confirmModal->Ask(question, key);
    mode.ActivateModal(mode.confirmModal.get());
  }
  void Tick() {
    Step([&] { mode.Tick(); });
  }
  // Past the 300 ms input delay (16 ms a frame).
  void Wait() {
    for (int i = 0; i < 20; ++i) Tick();
  }
  std::vector<std::string> HudModalTexts() {
    size_t before = rec.backend.Records().size();
    mode.confirmModal->Draw(*mode.canvas);
    std::vector<std::string> out;
    const auto& records = rec.backend.Records();
    for (size_t i = before; i < records.size(); ++i) {
      if (records[i].op == DrawOp::Text) out.push_back(records[i].text);
    }
    return out;
  }

  ShellGuiServices gui;
  NullServices nulls{TestServices::Objects()};
  CountingMode mode;
  static constexpr float kYesX = 400 - 270 + 125, kButtonY = 300;
};

TEST_F(ServicesConfirmTest, AsksAndAnswersEscapeAfterItsDelay) {
  auto* real = dynamic_cast<ShellConfirmModal*>(mode.confirmModal.get());
  ASSERT_NE(real, nullptr);
  IConfirmModal& modal = *mode.confirmModal;
  Ask("Return to the main menu?", "exit");
  EXPECT_TRUE(modal.open);
  EXPECT_TRUE(real->Zel().active);
  EXPECT_EQ(HudModalTexts(), (std::vector<std::string>{"Return to the main menu?", "YES", "NO"}));

  Press(27);
  Tick();
  EXPECT_TRUE(modal.open);  // too early
  EXPECT_EQ(mode.activeModal, &modal);
  EXPECT_EQ(mode.updates, 0);  // the modal holds the mode's update

  Wait();
  Press(27);
  Tick();
  EXPECT_FALSE(modal.open);
  EXPECT_EQ(mode.activeModal, nullptr);
  EXPECT_EQ(mode.updates, 1);
  EXPECT_EQ(modal.result, (std::map<std::string, std::string>{{"exit", "no"}}));
  EXPECT_TRUE(HudModalTexts().empty());

  EXPECT_FALSE(modal.TakeAnswer("delete"));  // another asker's key leaves it
  EXPECT_EQ(modal.result.size(), 1u);
  EXPECT_FALSE(modal.TakeAnswer("exit"));
  EXPECT_TRUE(modal.result.empty());
  EXPECT_FALSE(real->Zel().HasResultMap());
}

TEST_F(ServicesConfirmTest, YesButtonAnswersAndTheAnswerIsTakenOnce) {
  IConfirmModal& modal = *mode.confirmModal;
  Ask("Return to previous screen?", "exit");
  Wait();
  MoveMouse(kYesX, kButtonY);
  Press();
  Tick();
  Release();
  Tick();
  ASSERT_FALSE(modal.open);
  EXPECT_TRUE(modal.TakeAnswer("exit"));
  EXPECT_FALSE(modal.TakeAnswer("exit"));

  // Asked again, the old answer is gone until the new one comes.
  modal.Close({{"delete", "yes"}});
  Ask("Delete?", "delete");
  EXPECT_TRUE(modal.result.empty());
  EXPECT_FALSE(modal.TakeAnswer("delete"));
}

}  // namespace
