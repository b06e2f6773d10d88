// The creature select button over scripted file windows, downloading
// through the creature server client from the in-memory store.
#include <gtest/gtest.h>

#include "gui/widgets/ZelGuiLabel.h"
#include "sharing/FileWindowTestKit.h"
#include "sharing/ShellSharingServices.h"
#include "world/CreatureSelectButton.h"
#include "world/levels/ScriptedFileWindow.h"

namespace {

using playtest::FileAnswer;
using playtest::ScriptedFileWindow;

class SelectButtonTest : public filetest::FileWindowTest {
 protected:
  void SetUp() override {
    FileWindowTest::SetUp();
    InstallFileWindows(shared.Objects());
    for (int i = 0; i < 2; ++i) {
      buttons[i] = CreatureSelectButton::Build(200, 100 + 60 * i, 300, &gui, shared.Objects());
      buttons[i]->SetFileWindow(&window);
    }
    store.pools["tarninals"]["shark.json"] = "[\"shark\"]";
    roots.WriteUser("creatures/fish.json", "[\"fish\"]");
  }
  void TearDown() override {
    SetFileWindowMaker(nullptr);
    SetCreatureDownloads({});
    FileWindowTest::TearDown();
  }
  void Run(int frames = 1) {
    for (int i = 0; i < frames; ++i) {
      Frame([&] {
        if (window.open) window.UpdateInside(canvas);
        UpdateGuiList(canvas, gui);
      });
    }
  }
  // The button opens the window, which answers at the next update.
  void Choose(CreatureSelectButton& button, FileAnswer answer) {
    answers.push_back(std::move(answer));
    button.OpenFileWindow();
    Run(2);
  }
  int Fetches() const {
    int n = 0;
    for (const auto& r : fake->Sent()) n += r->Url().find("alt=media") != std::string::npos ? 1 : 0;
    return n;
  }

  std::deque<FileAnswer> answers;
  ScriptedFileWindow window{answers};
  GuiList gui;
  std::unique_ptr<CreatureSelectButton> buttons[2];
};

TEST_F(SelectButtonTest, EachButtonTakesOnlyItsOwnAnswers) {
  CreatureSelectButton& a = *buttons[0];
  CreatureSelectButton& b = *buttons[1];
  Run();
  EXPECT_EQ(a.label->text, CreatureSelectButton::kPlaceholder);
  EXPECT_EQ(a.GetCreatureJson(), "");

  Choose(a, {{"load", "fish"}});
  EXPECT_EQ(window.opened, std::vector<std::string>{"creatures/ load only"});
  EXPECT_EQ(a.chosenName, "fish");
  EXPECT_EQ(a.GetCreatureJson(), "[\"fish\"]");
  EXPECT_EQ(a.colour.rgb.y, ZelColor::NewHex(0x9BC53D).rgb.y);
  EXPECT_TRUE(b.chosenName.empty());

  Choose(b, {{"load", "shark"}, {"remote", "yes"}});
  EXPECT_EQ(a.chosenName, "fish");
  EXPECT_EQ(b.chosenName, "shark");
  EXPECT_TRUE(b.HasCreature());
  EXPECT_EQ(b.GetCreatureJson(), "[\"shark\"]");

  // A window closed without a choice, or with "remote" alone, keeps it.
  Choose(a, {});
  Choose(a, {{"remote", "yes"}});
  EXPECT_EQ(a.chosenName, "fish");
  EXPECT_EQ(a.request, nullptr);
}

TEST_F(SelectButtonTest, DownloadsBlinkAreSharedAndFailuresClear) {
  CreatureSelectButton& a = *buttons[0];
  store.hold = true;
  Choose(a, {{"load", "shark"}, {"remote", "yes"}});
  EXPECT_FALSE(a.HasCreature());
  EXPECT_EQ(a.GetCreatureJson(), "");
  for (bool on : {true, false}) {
    shared.State().pulses.blinkOn = on;
    Run();
    EXPECT_EQ(a.label->text, on ? ">_-" : "-_<");
    EXPECT_EQ(a.colour.rgb.y, ZelColor::NewHex(0xE4E4E4).rgb.y);
  }
  fake->Finish(fake->Sent().back(), 200, "[\"shark\"]");
  Run();
  EXPECT_EQ(a.label->text, "shark");
  store.hold = false;

  // The same creature again, on the other button: no second download.
  Choose(*buttons[1], {{"load", "shark"}, {"remote", "yes"}});
  EXPECT_EQ(Fetches(), 1);
  EXPECT_EQ(buttons[1]->GetCreatureJson(), "[\"shark\"]");

  // A download that fails is no creature: the choice goes, with an ERROR line.
  Choose(a, {{"load", "ghost"}, {"remote", "yes"}});
  Run();
  EXPECT_TRUE(a.chosenName.empty());
  EXPECT_EQ(a.label->text, CreatureSelectButton::kPlaceholder);
  EXPECT_EQ(Logged("ERROR: could not download creature 'ghost' (status 404)"), 1);
}

// A download that got no reply at all says which way it failed, not
// "status 0": refused before sending, never answered (in the HTTP client's
// words, the address, the key and the private pool taken out), or too large.
TEST_F(SelectButtonTest, ADownloadWithoutAReplySaysWhy) {
  CreatureSelectButton& a = *buttons[0];
  store.hold = true;
  settings.SetString("pool", sharingtest::kPrivatePool, false);
  const std::string words = "Could not resolve host: " + sharingtest::kPrivatePool +
                            ".pools.test; https://store.test/o?key=" + sharingtest::kKey;
  const struct {
    const char* name;
    std::optional<HttpFailure> failure;  // how a sent request ends
    std::string why;
  } cases[] = {
      {"lost", HttpFailure::NoReply,
       "no reply from the creature server: Could not resolve host: (private pool).pools.test; the server/o?key=(key)"},
      {"huge", HttpFailure::ReplyTooLarge, "the reply is larger than the 8388608 bytes a creature may have"},
      {"Not A Name", std::nullopt, "refused creature name"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    logLines.clear();
    Choose(a, {{"load", c.name}, {"remote", "yes"}});
    if (c.failure) fake->Fail(fake->Sent().back(), *c.failure, words);
    Run(2);
    EXPECT_TRUE(a.chosenName.empty());
    EXPECT_EQ(Logged(std::string("ERROR: could not download creature '") + c.name + "': " + c.why), 1);
    EXPECT_EQ(Logged("(status 0)"), 0);
  }
}

TEST_F(SelectButtonTest, ClearButtonEmptiesWithoutOpeningTheWindow) {
  CreatureSelectButton& a = *buttons[0];
  Choose(a, {{"load", "fish"}});
  ASSERT_TRUE(a.clearButton->IsShown());
  const Vector2 c = Centre(a.clearButton);
  MoveMouse(c.x, c.y);
  Run(2);
  EXPECT_FALSE(a.Button()->enabled);
  Press();
  Run();
  Release();
  Run(2);
  EXPECT_FALSE(a.Clicked());
  EXPECT_TRUE(a.chosenName.empty());
  EXPECT_FALSE(a.clearButton->IsShown());
  EXPECT_EQ(window.opened.size(), 1u);
}

}  // namespace
