// The creature file window, its pool chooser and its panels, on disc in
// temporary roots and against an in-memory store behind the fake HTTP
// client.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <filesystem>
#include <string>
#include <utility>
#include <vector>

#include "gui/widgets/ZelGuiGraphic.h"
#include "gui/widgets/ZelGuiLabel.h"
#include "gui/widgets/ZelGuiSwitch.h"
#include "gui/widgets/ZelGuiTextBox.h"
#include "gui/widgets/ZelGuiTextColumn.h"
#include "gui/widgets/ZelGuiTooltip.h"
#include "platform/KeyCodes.h"
#include "render/Vocabulary.h"
#include "sharing/BucketModal.h"
#include "sharing/FileModal.h"
#include "sharing/FileWindowTestKit.h"
#include "sharing/NameFilter.h"

namespace {

// 0xRRGGBB of a colour, each channel rounded.
int Hex(const ZelColor& c) {
  auto channel = [](float v) { return static_cast<int>(std::lround(v * 255)); };
  return channel(c.rgb.x) << 16 | channel(c.rgb.y) << 8 | channel(c.rgb.z);
}

// A banned name the name entry can take.
std::string TypableBannedName() {
  for (const std::string& word : BannedNameList()) {
    if (word.empty() || word.size() > 19) continue;
    if (std::all_of(word.begin(), word.end(),
                    [](char c) { return (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9'); })) {
      return word;
    }
  }
  return "";
}

class FileModalTest : public filetest::FileWindowTest {
 protected:
  void SetUp() override {
    FileWindowTest::SetUp();
    window.Build();
    window.saveLoad = [this] { return &saveLoad; };
    window.endProgram = [this] { ++ended; };
  }
  void Run(int frames = 1) {
    for (int i = 0; i < frames; ++i) Frame([&] { window.Update(canvas); });
  }
  void OpenOn(bool loadOnly = false) { window.Open("creatures/", "", loadOnly, ".json", FileListSource::kBoth); }
  void Type(const std::string& text) {
    for (char c : text) {
      GameInput().TypedChar(static_cast<unsigned char>(c));
      Run();
    }
  }
  void Hit(int code) {
    Press(code);
    Run();
    Release(code);
    Run();
  }
  // Press and release over the element; the window reads the click at the
  // update after.
  void Click(ZelGuiElement* e) {
    const Vector2 c = Centre(e);
    MoveMouse(c.x, c.y);
    Run();
    Press();
    Run();
    Release();
    Run(2);
  }
  void Online(bool on) {
    window.selector.targetSwitch->activeHalf = on ? 1 : 0;
    Run(3);
  }
  ZelGuiShape* Left() { return window.selector.leftButton; }
  std::vector<std::string> Tags() {
    std::vector<std::string> tags;
    for (const ZelGuiLabel* e : window.selector.list->ShownEntries()) tags.push_back(e->tag);
    return tags;
  }

  FileModal window{shared.Objects()};
  filetest::StoreSaveLoad saveLoad;
  int ended = 0;
};

TEST_F(FileModalTest, PoolChooserClosesWithAPoolTheServerKnows) {
  BucketModal chooser;
  chooser.Build();
  auto run = [&](int n = 1) {
    for (int i = 0; i < n; ++i) Frame([&] { chooser.Update(canvas); });
  };
  auto open = [&](const std::string& pool) {
    chooser.Setup(pool);
    chooser.Open();
  };
  auto hit = [&](int code) {
    Press(code);
    run();
    Release(code);
    run();
  };
  store.pools["reef-2.x"];

  open("reef");
  EXPECT_EQ(chooser.nameBox->Text(), "REEF");
  guitest::ExpectTitleInTheBand(*chooser.title, *chooser.panel);
  guitest::ExpectLegible(*chooser.message);
  open("");
  EXPECT_EQ(chooser.nameBox->placeholder, "server name");
  for (char c : std::string("ab-.9_ !xyz0123456789abcdefgh")) {
    GameInput().TypedChar(c);
    run();
  }
  EXPECT_EQ(chooser.nameBox->Text(), "AB-.9XYZ0123456789AB");

  // Nothing typed: the public pool, without asking the server.
  chooser.nameBox->SetText("", true);
  hit(KeyCode::kEnter);
  EXPECT_FALSE(chooser.active);
  EXPECT_EQ(chooser.result, (ModalResult{{"bucket", "tarninals"}}));
  EXPECT_EQ(PoolChecks(), 0);

  open("reef-2.X");
  hit(KeyCode::kEnter);
  run();
  EXPECT_FALSE(chooser.active);
  EXPECT_EQ(chooser.result, (ModalResult{{"bucket", "reef-2.x"}}));

  // A missing bucket, and no reply in time (a later one changes nothing):
  // the message, and no address to write to.
  open("nowhere");
  hit(KeyCode::kEnter);
  run();
  EXPECT_EQ(chooser.state, BucketModal::kError);
  EXPECT_EQ(chooser.message->text.find("Something went wrong"), 0u);
  EXPECT_EQ(chooser.message->text.find('@'), std::string::npos);
  store.hold = true;
  hit(KeyCode::kEnter);
  ASSERT_EQ(chooser.state, BucketModal::kWaiting);
  const int sent = PoolChecks();
  hit(KeyCode::kEnter);  // the left button is disabled while waiting
  EXPECT_EQ(PoolChecks(), sent);
  run(BucketModal::kTimeOutMs / 16 + 1);
  EXPECT_EQ(chooser.state, BucketModal::kError);
  fake->Finish(fake->Sent().back(), 200, "{\"kind\":\"storage#bucket\"}");
  run(2);
  EXPECT_TRUE(chooser.active);
  EXPECT_EQ(chooser.state, BucketModal::kError);

  settings.SetString("pool", "old", false);
  hit(KeyCode::kEscape);
  EXPECT_FALSE(chooser.active);
  EXPECT_EQ(chooser.result, ModalResult{});
  EXPECT_EQ(settings.GetString("pool"), "old");
}

// Files the player copied into their folder under names the name entry
// cannot type: listed and chosen when the game can read them, otherwise
// left out with an ERROR line saying why.
TEST_F(FileModalTest, CopiedInFilesAreListedWhenTheirNamesAreSafe) {
  const struct {
    std::string name;
    bool listed;
  } cases[] = {
      {"MyFish", true}, {"my_fish", true}, {"My Fish", false}, {"fish!", false}, {"fish(2)", false},
  };
  for (const auto& c : cases) roots.WriteUser("creatures/" + c.name + ".json", "[1]");
  OpenOn(true);
  Run(2);
  const std::vector<std::string> tags = Tags();
  for (const auto& c : cases) {
    EXPECT_EQ(std::count(tags.begin(), tags.end(), c.name), c.listed ? 1 : 0) << c.name;
    EXPECT_EQ(Logged("ERROR: refused unsafe file name '" + c.name + ".json' under '" + roots.User() + "creatures/'"),
              c.listed ? 0 : 1)
        << c.name;
  }
  for (ZelGuiLabel* e : window.selector.list->ShownEntries()) {
    if (e->tag == "MyFish") Click(e);
  }
  EXPECT_EQ(window.selector.Name(), "MyFish");
  EXPECT_TRUE(window.selector.LeftEnabled());
  Hit(KeyCode::kEnter);
  EXPECT_FALSE(window.active);
  EXPECT_EQ(window.result, (ModalResult{{"load", "MyFish"}}));
}

TEST_F(FileModalTest, LeftButtonFollowsStateTargetAndName) {
  roots.WriteUser("creatures/fish.json", "[1]");
  store.pools["tarninals"]["shark.json"] = "[2]";
  OpenOn();
  Run(2);
  const int kOrange = 0xE8AB31, kRed = 0xA71E39;
  const struct {
    bool load, online;
    const char* name;
    const char* caption;
    int colour;  // -1: disabled
  } cases[] = {
      {false, false, "", "SAVE to DISC", -1},
      {false, false, "newfish", "SAVE to DISC", kOrange},
      {false, false, "fish", "OVERWRITE", kRed},
      {false, true, "shark", "Name not available", -1},
      {false, true, "whale", "SAVE to SERVER", kOrange},
      {true, false, "fish", "LOAD from DISC", kOrange},
      {true, false, "nope", "LOAD from DISC", -1},
      {true, true, "shark", "LOAD from SERVER", kOrange},
      {true, true, "fish", "LOAD from SERVER", -1},
  };
  for (const auto& c : cases) {
    window.selector.modeSwitch->activeHalf = c.load ? 1 : 0;
    window.selector.nameBox->SetText(c.name, true);
    Online(c.online);
    SCOPED_TRACE(c.name);
    EXPECT_EQ(window.GetState(), c.load ? FileModal::kLoad : FileModal::kSave);
    EXPECT_EQ(window.selector.title->text,
              std::string(c.load ? "LOAD from " : "SAVE to ") + (c.online ? "SERVER" : "DISC"));
    EXPECT_EQ(Left()->label->text, c.caption);
    EXPECT_EQ(window.selector.LeftEnabled(), c.colour != -1);
    if (c.colour != -1) {
      EXPECT_EQ(Hex(Left()->colour), c.colour);
    }
  }
  guitest::ExpectTitleInTheBand(*window.selector.title, *window.selector.panel);
}

TEST_F(FileModalTest, ListShortensFiltersAndChoosesByFullName) {
  for (int i = 0; i < 40; ++i) roots.WriteUser("creatures/n" + std::to_string(10 + i) + ".json", "[1]");
  const std::string longName = "abcdefghijklmnopqrstuvw";  // 23 characters
  roots.WriteUser("creatures/" + longName + ".json", "[1]");
  roots.WriteUser("creatures/Up per.json", "[1]");  // breaks the name rule
  roots.WriteUser("creatures/notes.txt", "");       // another extension
  roots.WriteData("creatures/drifter.json", "[1]");
  OpenOn(true);
  Run(2);
  std::vector<std::string> tags = Tags();
  ASSERT_EQ(tags.size(), 42u);
  EXPECT_EQ(tags.front(), "drifter");  // game data first, then the player's
  EXPECT_EQ(std::count(tags.begin(), tags.end(), "Up per"), 0);
  ZelGuiTextColumn& list = *window.selector.list;
  ZelGuiLabel* longEntry = list.ShownEntries()[1];
  ASSERT_EQ(longEntry->tag, longName);
  EXPECT_EQ(longEntry->text, "..." + longName.substr(4));

  // A prefix narrows the list; emptying the entry returns to the page shown before.
  ASSERT_GT(list.PageCount(), 1);
  // The page count stands below the light list, on the panel's dark middle.
  EXPECT_EQ(list.pageLabel->text, std::to_string(list.CurrentPage() + 1) + "/" + std::to_string(list.PageCount()));
  EXPECT_GE(list.pageLabel->GetTopLeft().y, list.GetTopLeft().y + list.size.y);
  guitest::ExpectLegible(*list.pageLabel);
  list.SetPage(1);
  Type("n1");
  EXPECT_EQ(Tags().size(), 10u);
  // The print follows what is shown: counts and the first eight names.
  EXPECT_EQ(Logged("file window lists 42 of 42 names from disc: drifter, " + longName + ", "), 1);
  EXPECT_EQ(Logged("file window lists 10 of 42 names from disc: n10, n11, n12, n13, n14, n15, n16, n17, ..."), 1);
  // And what the name box holds, after each character it takes.
  EXPECT_EQ(Logged("file window name: 'n'"), 1);
  EXPECT_EQ(Logged("file window name: 'n1'"), 1);
  Type("\b\b");
  EXPECT_EQ(Logged("file window name: 'n'"), 2);
  EXPECT_EQ(Logged("file window name: ''"), 1);
  EXPECT_EQ(Tags().size(), 42u);
  EXPECT_EQ(list.CurrentPage(), 1);
  // The filter compares with the shown text.
  Type("abc");
  EXPECT_TRUE(Tags().empty());
  EXPECT_FALSE(window.selector.LeftEnabled());
  Type("\b\b\b");

  // A click fills in the full name; a second press on it chooses it.
  list.SetPage(0);
  Run();
  Click(longEntry);
  EXPECT_EQ(window.selector.Name(), longName);
  EXPECT_TRUE(window.active);
  Press();
  Run(2);
  Release();
  EXPECT_FALSE(window.active);
  EXPECT_EQ(window.result, (ModalResult{{"load", longName}}));
}

TEST_F(FileModalTest, DiscSaveAsksBeforeOverwriting) {
  roots.WriteUser("creatures/fish.json", "[1]");
  OpenOn();
  Type("newfish");
  Hit(KeyCode::kEnter);
  EXPECT_FALSE(window.active);
  EXPECT_EQ(window.result, (ModalResult{{"save", "newfish"}}));

  OpenOn();
  Type("fish");
  Hit(KeyCode::kEnter);
  ASSERT_TRUE(window.confirmation.active);
  EXPECT_EQ(window.confirmation.question->text, "Overwrite 'fish' on disc?");
  Hit(KeyCode::kEscape);  // no
  EXPECT_TRUE(window.active);
  EXPECT_EQ(window.GetState(), FileModal::kSave);
  Hit(KeyCode::kEnter);
  window.confirmation.Answer(true);
  Run();
  EXPECT_FALSE(window.active);
  EXPECT_EQ(window.result, (ModalResult{{"save", "fish"}}));
  EXPECT_TRUE(saveLoad.saves.empty());  // the owner writes disc saves
}

TEST_F(FileModalTest, ServerSavesUploadAndShowTheOutcome) {
  store.pools["tarninals"]["shark.json"] = "[2]";
  OpenOn();
  Online(true);
  Type("whale");
  Hit(KeyCode::kEnter);
  Run();
  EXPECT_EQ(window.GetState(), FileModal::kSaved);
  EXPECT_EQ(window.results.lines[0]->text, "Saved ONLINE as 'whale'!");
  EXPECT_EQ(window.results.lines[3]->text, "Press any key to continue.");
  EXPECT_EQ(Logged("file window: Saved ONLINE as 'whale'!"), 1);  // once, though shown every update
  EXPECT_EQ(Logged("file window: LOAD from"), 0);                 // it saved throughout
  EXPECT_EQ(store.pools["tarninals"]["whale.json"], "[\"design\"]");
  Type("x");
  EXPECT_FALSE(window.active);
  EXPECT_EQ(window.result, (ModalResult{{"remote", "yes"}}));

  // A listed name only through the overwrite question, which logs and uploads anyway.
  settings.SetString("pool", "reef", false);
  store.pools["reef"]["shark.json"] = "[2]";
  OpenOn();
  Run(2);
  Type("shark");
  EXPECT_EQ(Left()->label->text, "Name not available");
  Hit(KeyCode::kEnter);  // the left button is disabled
  EXPECT_FALSE(window.confirmation.active);
  ASSERT_EQ(window.selector.list->ShownEntries().size(), 1u);
  Click(window.selector.list->ShownEntries()[0]);  // pressing the listed name asks
  ASSERT_TRUE(window.confirmation.active);
  EXPECT_EQ(window.confirmation.question->text, "Overwrite 'shark' on server 'REEF'?");
  window.confirmation.Answer(true);
  Run();
  EXPECT_EQ(Logged("ERROR: Cannot directly overwrite server creatures!"), 1);
  EXPECT_EQ(window.GetState(), FileModal::kWaiting);
  Run(2);
  EXPECT_EQ(window.GetState(), FileModal::kSaved);
  EXPECT_EQ(store.pools["reef"]["shark.json"], "[\"design\"]");
  Type("x");

  // A refused upload fails; any key returns to saving with the name kept.
  OpenOn();
  Run(2);
  store.pools.erase("reef");
  Type("orca");
  Hit(KeyCode::kEnter);
  Run();
  ASSERT_EQ(window.GetState(), FileModal::kFailed);
  EXPECT_EQ(window.results.lines[0]->text, "Failed to save as 'orca'.");
  EXPECT_EQ(window.results.lines[2]->text, "name was unavailable.");
  EXPECT_EQ(Logged("file window: Failed to save as 'orca'."), 1);
  Type("x");
  EXPECT_EQ(window.GetState(), FileModal::kSave);
  EXPECT_EQ(window.selector.Name(), "orca");
}

TEST_F(FileModalTest, CancelAndEscapeCloseEvenWhileWaitingAndAClickTakesTheResult) {
  store.pools["tarninals"];
  OpenOn();
  Run(2);
  Click(window.selector.rightButton);
  EXPECT_FALSE(window.active);
  EXPECT_EQ(window.result, ModalResult{});

  // An upload left waiting: Escape closes, and its late reply shows no result.
  OpenOn();
  Online(true);
  Type("whale");
  store.hold = true;
  Hit(KeyCode::kEnter);
  ASSERT_EQ(window.GetState(), FileModal::kWaiting);
  Hit(KeyCode::kEscape);
  EXPECT_FALSE(window.active);
  EXPECT_EQ(window.result, (ModalResult{{"remote", "yes"}}));
  fake->Finish(fake->Sent().back(), 200, "{}");
  OpenOn();
  Run(2);
  EXPECT_EQ(window.GetState(), FileModal::kSave);

  // A mouse click is the key that leaves the saved result.
  store.hold = false;
  Type("orca");
  Hit(KeyCode::kEnter);
  Run();
  ASSERT_EQ(window.GetState(), FileModal::kSaved);
  Press();
  Run();
  EXPECT_TRUE(window.active);
  Release();
  Run();
  EXPECT_FALSE(window.active);
}

// A server save or deletion left waiting by Escape ends without a result
// screen, whatever its late reply and whatever the next opening does.
TEST_F(FileModalTest, ARequestLeftWaitingNeverBecomesALaterOpeningsResult) {
  settings.SetString("pool", "reef", false);
  auto last = [&](HttpMethod method) {
    std::shared_ptr<HttpRequest> found;
    for (const auto& r : fake->Sent()) found = r->Method() == method ? r : found;
    return found;
  };
  const struct {
    const char* what;
    bool upload;     // left waiting: an upload, else a deletion from the private pool
    int lateStatus;  // its reply, after the window was left
  } cases[] = {
      {"saved late, then a disc deletion", true, 200},
      {"failed late, then a disc deletion", true, 500},
      {"deleted late, then a server save", false, 204},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    store.pools["reef"] = {{"eel.json", "[3]"}};
    roots.WriteUser("creatures/fish.json", "[1]");
    OpenOn();
    window.selector.modeSwitch->activeHalf = 0;
    Online(true);
    store.hold = true;
    if (c.upload) {
      Type("whale");
      Hit(KeyCode::kEnter);
    } else {
      window.selector.nameBox->SetText("eel", true);
      Run();
      Click(window.selector.trashButton);
      window.confirmation.Answer(true);
      Run();
    }
    ASSERT_EQ(window.GetState(), FileModal::kWaiting);
    Hit(KeyCode::kEscape);
    ASSERT_FALSE(window.active);
    store.hold = false;
    fake->Finish(last(c.upload ? HttpMethod::Post : HttpMethod::Delete), c.lateStatus, "");

    OpenOn();
    if (c.upload) {
      // A disc deletion returns to the list.
      Online(false);
      window.selector.nameBox->SetText("fish", true);
      Run();
      Click(window.selector.trashButton);
      window.confirmation.Answer(true);
      Run();
      EXPECT_EQ(window.GetState(), FileModal::kWaiting);
      Run(FileModal::kDeletePauseMs / 16 + 2);
      EXPECT_EQ(window.GetState(), FileModal::kSave);
      EXPECT_FALSE(Files::LoadText(Files::UserRoot() + "creatures/fish.json"));
      EXPECT_EQ(Logged("as 'whale'"), 0);
      Hit(KeyCode::kEscape);
    } else {
      // A server save waits for its own reply, and shows it.
      Online(true);
      store.hold = true;
      Type("orca");
      Hit(KeyCode::kEnter);
      Run(FileModal::kDeletePauseMs / 16 + 2);
      EXPECT_EQ(window.GetState(), FileModal::kWaiting);
      fake->Finish(last(HttpMethod::Post), 200, "{}");
      Run(2);
      EXPECT_EQ(window.GetState(), FileModal::kSaved);
      Type("x");
    }
    EXPECT_FALSE(window.active);
    if (window.active) window.Finish();
  }
}

TEST_F(FileModalTest, DeletesOnDiscAndFromAPrivatePool) {
  roots.WriteUser("creatures/fish.json", "[1]");
  roots.WriteUser("creatures/cod.json", "[2]");
  OpenOn();
  Type("fis");
  EXPECT_FALSE(window.selector.trashButton->IsShown()) << "no creature has that name";
  Type("h");
  ASSERT_TRUE(window.selector.trashButton->IsShown());
  Click(window.selector.trashButton);
  ASSERT_TRUE(window.confirmation.active);
  EXPECT_EQ(window.confirmation.question->text, "Delete creature fish from the disc?");
  window.confirmation.Answer(true);
  Run();
  EXPECT_EQ(window.GetState(), FileModal::kWaiting);
  EXPECT_FALSE(Files::LoadText(Files::UserRoot() + "creatures/fish.json"));
  Run(FileModal::kDeletePauseMs / 16 - 2);
  EXPECT_EQ(window.GetState(), FileModal::kWaiting);
  Run(3);
  EXPECT_EQ(window.GetState(), FileModal::kSave);
  // The list follows at once: the name goes from it and from the entry.
  Run();
  EXPECT_EQ(Tags(), std::vector<std::string>{"cod"});
  EXPECT_EQ(window.selector.Name(), "");
  EXPECT_FALSE(window.selector.trashButton->IsShown());
  Hit(KeyCode::kEscape);
  OpenOn();
  Run(2);
  EXPECT_FALSE(window.selector.Listed("fish"));

  // The public pool offers no deletion; a private one does.
  store.pools["tarninals"]["eel.json"] = "[3]";
  Online(true);
  window.selector.nameBox->SetText("eel", true);
  Run();
  EXPECT_FALSE(window.selector.trashButton->IsShown());
  store.pools["reef"]["eel.json"] = "[3]";
  settings.SetString("pool", "reef", false);
  window.selector.refreshButton->ShowNow();
  Click(window.selector.refreshButton);
  Run(2);
  ASSERT_TRUE(window.selector.Listed("eel"));
  EXPECT_TRUE(window.selector.trashButton->IsShown());
  Click(window.selector.trashButton);
  EXPECT_EQ(window.confirmation.question->text, "Delete creature eel from the server?");
  window.confirmation.Answer(true);
  Run(FileModal::kDeletePauseMs / 16 + 8);
  EXPECT_EQ(window.GetState(), FileModal::kSave);
  EXPECT_EQ(store.pools["reef"].count("eel.json"), 0u);
  EXPECT_EQ(store.pools["tarninals"].count("eel.json"), 1u);
  EXPECT_FALSE(window.selector.Listed("eel"));
}

TEST_F(FileModalTest, OnDiscOnlyThePlayersOwnFilesOfferDeletion) {
  roots.WriteData("creatures/bobber.json", "[1]");
  roots.WriteData("creatures/eel.json", "[1]");
  roots.WriteUser("creatures/eel.json", "[2]");
  roots.WriteUser("creatures/fish.json", "[3]");
  OpenOn();
  Run(2);
  const std::vector<std::string> tags = Tags();
  EXPECT_EQ(std::count(tags.begin(), tags.end(), "eel"), 1);  // the player's file in the game's place
  for (const auto& [name, offered] :
       std::vector<std::pair<std::string, bool>>{{"bobber", false},  // the game's alone: a YES would change nothing
                                                 {"eel", true},      // the player's file beside the game's
                                                 {"fish", true}}) {
    window.selector.nameBox->SetText(name, true);
    Run();
    ASSERT_TRUE(window.selector.Listed(name)) << name;
    EXPECT_EQ(window.selector.trashButton->IsShown(), offered) << name;
  }
}

TEST_F(FileModalTest, RefusedServerNamesWarnThenEndTheGame) {
  const std::string banned = TypableBannedName();
  ASSERT_FALSE(banned.empty());
  while (NameRefusals() < 6) {
    const int before = NameRefusals();
    OpenOn();
    Run();
    // From the third refusal on, the warning waits at the next opening.
    EXPECT_EQ(window.confirmation.active, before > 2) << before;
    if (window.confirmation.active) {
      EXPECT_EQ(window.confirmation.question->text, "Hey, could you please cool it? Thanks.");
      Run(20);  // the question takes keys after a short delay
      Hit(KeyCode::kEscape);
    }
    Online(true);
    Type(banned);
    Hit(KeyCode::kEnter);
    EXPECT_FALSE(window.active);
    EXPECT_EQ(window.result, (ModalResult{{"remote", "yes"}}));
    EXPECT_EQ(NameRefusals(), before + 1);
    EXPECT_EQ(ended, NameRefusals() > 5 ? 1 : 0);
  }
  EXPECT_EQ(ended, 1);
  EXPECT_TRUE(saveLoad.saves.empty());
}

TEST_F(FileModalTest, LoadOnlyAsksBeforeLeavingAndSwitchesCarryOver) {
  roots.WriteUser("creatures/fish.json", "[1]");
  OpenOn(true);
  Run();
  EXPECT_FALSE(window.selector.rightButton->IsShown());
  EXPECT_EQ(window.GetState(), FileModal::kLoad);
  Type("fish");
  EXPECT_TRUE(window.selector.LeftEnabled());
  EXPECT_FALSE(window.selector.trashButton->IsShown());  // nothing is deleted from a load-only window
  Hit(KeyCode::kTab);                                    // the switch is held on LOAD
  EXPECT_EQ(window.GetState(), FileModal::kLoad);
  Hit(KeyCode::kEscape);
  ASSERT_TRUE(window.confirmation.active);
  EXPECT_EQ(window.confirmation.question->text, "Return to the main menu?");
  Run(20);
  Hit(KeyCode::kEscape);  // no
  EXPECT_TRUE(window.active);
  Online(true);
  Hit(KeyCode::kEscape);
  window.confirmation.Answer(true);
  Run();
  EXPECT_FALSE(window.active);

  // Reopened for saving: the switches stand where they were left.
  window.Open("creatures/", "", false, ".json", FileListSource::kBoth);
  Run(2);
  EXPECT_TRUE(window.selector.Online());
  EXPECT_EQ(window.GetState(), FileModal::kLoad);
  EXPECT_EQ(Logged("file window: LOAD from SERVER"), 2);  // printed at each opening and change
  Hit(KeyCode::kTab);
  EXPECT_EQ(window.GetState(), FileModal::kSave);
  Hit(KeyCode::kEscape);
  EXPECT_FALSE(window.active);
}

// The save key turns a window left on LOAD to SAVE; a load-only one stays.
TEST_F(FileModalTest, TurnedToSaveUnlessItOnlyLoads) {
  for (const bool loadOnly : {false, true}) {
    SCOPED_TRACE(loadOnly ? "load only" : "save and load");
    OpenOn(loadOnly);
    window.selector.modeSwitch->activeHalf = 1;
    Run();
    window.TurnToSave();
    Run();
    EXPECT_EQ(window.GetState(), loadOnly ? FileModal::kLoad : FileModal::kSave);
    Hit(KeyCode::kEscape);
    if (window.confirmation.active) window.confirmation.Answer(true);
    Run();
  }
}

TEST_F(FileModalTest, ChosenPoolIsStoredAndItsListShown) {
  store.pools["tarninals"]["shark.json"] = "[1]";
  store.pools["reef"]["moray.json"] = "[2]";
  OpenOn();
  Online(true);
  EXPECT_EQ(Tags(), std::vector<std::string>{"shark"});
  EXPECT_EQ(Logged("file window lists 1 of 1 names from the server: shark"), 1);
  EXPECT_EQ(window.selector.poolButton->label->text, "Public server");
  Click(window.selector.poolButton);
  ASSERT_TRUE(window.poolChooser.active);
  EXPECT_EQ(window.poolChooser.nameBox->Text(), "");
  window.poolChooser.nameBox->SetText("REEF", true);
  Hit(KeyCode::kEnter);
  Run(3);
  EXPECT_FALSE(window.poolChooser.active);
  EXPECT_EQ(settings.GetString("pool"), "reef");
  EXPECT_TRUE(window.selector.Online());
  // A list of the same length is the new pool's.
  EXPECT_EQ(Tags(), std::vector<std::string>{"moray"});
  EXPECT_EQ(window.selector.poolButton->label->text, "REEF");
  // A private pool's creatures stay out of the print, as its name does.
  EXPECT_EQ(Logged("file window lists 1 of 1 names from the server (private pool)"), 1);
  Type("x");
  EXPECT_EQ(Logged("file window lists 0 of 1 names from the server (private pool)"), 1);
  EXPECT_EQ(Logged("moray"), 0);
}

TEST_F(FileModalTest, FailedFetchHoldsDiscAndTheRefreshButtonSpins) {
  store.pools.erase("tarninals");
  OpenOn();
  Online(true);
  EXPECT_TRUE(TheCreatureEntryHelper()->Failed());
  EXPECT_FALSE(window.selector.Online());
  EXPECT_TRUE(window.selector.targetSwitch->locked);
  ASSERT_TRUE(window.selector.refreshButton->IsShown());
  store.hold = true;
  Click(window.selector.refreshButton);
  Run();
  EXPECT_TRUE(TheCreatureEntryHelper()->Waiting());
  const float angle = window.selector.refreshAngle;
  Run();
  EXPECT_FLOAT_EQ(window.selector.refreshAngle, angle - 5);
  EXPECT_FLOAT_EQ(window.selector.refreshIcon->rotation, angle - 5);  // the icon turns with it
  EXPECT_FALSE(window.selector.refreshButton->Button()->enabled);
  fake->Finish(fake->Sent().back(), 200, "{\"items\":[]}");
  Run(2);
  EXPECT_TRUE(window.selector.Online());
  EXPECT_FLOAT_EQ(window.selector.refreshAngle, (angle - 5) * 0.8f * 0.8f);
  EXPECT_FLOAT_EQ(window.selector.refreshIcon->rotation, window.selector.refreshAngle);
}

// With no creature server set up, the greyed ONLINE half and the pool
// chooser say so on screen; with one that fails they say nothing of it.
TEST_F(FileModalTest, NoServerSetUpIsSaidOnScreen) {
  const struct {
    const char* endpoint;
    bool said;
  } cases[] = {{"", true}, {"ftp://store.test", true}, {"https://store.test", false}};
  store.pools.clear();  // every fetch and pool check fails
  for (const auto& c : cases) {
    SCOPED_TRACE(c.endpoint);
    settings.SetString("server_endpoint", c.endpoint, false);
    OpenOn();
    Online(true);
    ASSERT_TRUE(window.selector.targetSwitch->locked);
    EXPECT_FALSE(window.selector.noServerTip->IsShown());
    const Vector2 online = Centre(window.selector.targetSwitch->halves[1]);
    MoveMouse(online.x, online.y);
    Run(2);
    EXPECT_EQ(window.selector.noServerTip->IsShown(), c.said);
    ASSERT_GE(window.selector.noServerTip->lines.size(), 2u);
    EXPECT_EQ(window.selector.noServerTip->lines[1]->text.find("No creature server is set up."), 0u);

    Click(window.selector.poolButton);
    ASSERT_TRUE(window.poolChooser.active);
    window.poolChooser.nameBox->SetText("REEF", true);
    Hit(KeyCode::kEnter);
    Run(2);
    ASSERT_EQ(window.poolChooser.state, BucketModal::kError);
    const std::string& answer = window.poolChooser.message->text;
    EXPECT_EQ(answer.find(c.said ? "No creature server is set up." : "Something went wrong."), 0u) << answer;
    Hit(KeyCode::kEscape);
    ASSERT_FALSE(window.poolChooser.active);
    Hit(KeyCode::kEscape);
    ASSERT_FALSE(window.active);
  }
}

TEST_F(FileModalTest, WaitingFaceBlinks) {
  for (bool on : {true, false}) {
    shared.State().pulses.blinkOn = on;
    window.results.ShowState(FileModal::kWaiting, "x", true, canvas);
    EXPECT_EQ(window.results.lines[0]->text, on ? ">_-" : "-_<");
  }
  window.results.ShowState(FileModal::kSaved, "fish", false, canvas);
  EXPECT_EQ(window.results.lines[0]->text, "Saved LOCALLY as 'fish'!");
}

TEST_F(FileModalTest, AnOwnersNameRulesHoldForItsWindowOnly) {
  // The room editor's window admits level folder names; a creature window
  // keeps "-" and "." and its 19 characters.
  FileWindowOnMode levels{shared.Objects()};
  levels.SetNameRules("-_", 32);
  levels.Open("levels/", "", false, "/", FileListSource::kUserData);
  OpenOn();
  const struct {
    std::string typed, level, creature;
  } cases[] = {
      {"my-room_2", "my-room_2", "my-room2"},
      {"../x", "x", "..x"},
      {"a/b", "ab", "ab"},
      {"Reef Two!", "reeftwo", "reeftwo"},
      {std::string(40, 'w'), std::string(32, 'w'), std::string(19, 'w')},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.typed);
    for (FileModal* w : {&levels.window, &window}) {
      w->selector.nameBox->SetText("", true);
      for (char ch : c.typed) {
        GameInput().TypedChar(static_cast<unsigned char>(ch));
        Frame([&] { w == &window ? window.Update(canvas) : levels.UpdateInside(canvas); });
      }
    }
    EXPECT_EQ(levels.window.selector.Name(), c.level);
    EXPECT_EQ(window.selector.Name(), c.creature);
  }
  // The longer names scroll inside the box, which stays within its bar.
  const ZelGuiTextBox& box = *levels.window.selector.nameBox;
  EXPECT_TRUE(box.size.EqualsXY(window.selector.nameBox->size.x, window.selector.nameBox->size.y));
  EXPECT_LE(box.size.x, levels.window.selector.nameBar->size.x);
}

TEST_F(FileModalTest, LettersTypedAsShortcutsBeforeTheWindowOpenedAreNotItsName) {
  const struct {
    const char* initial;  // the name the owner proposes
    const char* typed;    // after the window opened
    const char* name;
  } cases[] = {{"", "", ""}, {"", "eel", "eel"}, {"reef", "", "reef"}, {"reef", "2", "reef2"}};
  for (const auto& c : cases) {
    SCOPED_TRACE(std::string(c.initial) + "+" + c.typed);
    // H twice for the pattern book, then Ctrl+S: the letters wait in the queue.
    GameInput().TypedChar('h');
    GameInput().TypedChar('h');
    window.Open("creatures/", c.initial, false, ".json", FileListSource::kBoth);
    Run(3);
    Type(c.typed);
    Run(3);
    EXPECT_EQ(window.selector.Name(), c.name);
    Hit(KeyCode::kEscape);
    ASSERT_FALSE(window.active);
  }
}

TEST_F(FileModalTest, AWindowWithNameRulesListsOnlyNamesItsOwnerTakes) {
  const struct {
    std::string folder;
    bool listed;
  } cases[] = {
      {"reef_2", true},
      {"cave-1", true},
      {"Reef", true},
      {"DEEP_Cave", true},
      {std::string(32, 'r'), true},
      {std::string(33, 's'), false},
  };
  for (const auto& c : cases) roots.WriteUser("levels/" + c.folder + "/map.json", "{}");
  FileWindowOnMode levels{shared.Objects()};
  levels.SetNameRules("-_", 32);
  levels.Open("levels/", "", false, "/", FileListSource::kUserData);
  for (int i = 0; i < 2; ++i) Frame([&] { levels.UpdateInside(canvas); });
  std::vector<std::string> shown;
  for (const ZelGuiLabel* e : levels.window.selector.list->ShownEntries()) shown.push_back(e->tag);
  for (const auto& c : cases) {
    EXPECT_EQ(std::count(shown.begin(), shown.end(), c.folder), c.listed ? 1 : 0) << c.folder;
  }
  // The one left out is said, not dropped silently.
  EXPECT_EQ(Logged("ERROR: left out '" + std::string(33, 's') + "' under '"), 1);
  EXPECT_EQ(Logged("ERROR: left out"), 1);
}

TEST_F(FileModalTest, MapEditorPicksItsOwnLevelFolders) {
  roots.WriteUser("levels/reef/map.json", "{}");
  roots.WriteUser("levels/cave/map.json", "{}");
  roots.WriteUser("levels/notes.txt", "");
  roots.WriteUser("levels/bad name/map.json", "{}");
  roots.WriteData("levels/shipped/map.json", "{}");
  window.Open("levels/", "reef", false, "/", FileListSource::kUserData);
  Run(2);
  EXPECT_FALSE(window.selector.targetSwitch->IsShown());
  EXPECT_EQ(Tags(), (std::vector<std::string>{"cave", "reef"}));
  EXPECT_EQ(window.selector.Name(), "reef");
  EXPECT_FALSE(window.selector.trashButton->IsShown());  // a level folder is not deleted from here
  Hit(KeyCode::kEnter);
  window.confirmation.Answer(true);
  Run();
  EXPECT_EQ(window.result, (ModalResult{{"save", "reef"}}));
}

// A level folder of the player's named as one of the game's would hide the
// game's level: no save under it, but an old one still loads.
TEST_F(FileModalTest, MapEditorKeepsTheGamesLevelNames) {
  roots.WriteData("levels/sandbox/level.mc", "");
  roots.WriteData("levels/scripts.txt", "sandbox/level.mc");
  roots.WriteUser("levels/sandbox/map.json", "{}");
  roots.WriteUser("levels/reef/map.json", "{}");
  window.Open("levels/", "", false, "/", FileListSource::kUserData);
  Run(2);
  EXPECT_EQ(Tags(), (std::vector<std::string>{"reef", "sandbox"}));
  const struct {
    const char* name;
    const char* caption;
    bool enabled;
  } cases[] = {
      {"sandbox", "Name not available", false},
      {"sandbox2", "SAVE to DISC", true},
      {"reef", "OVERWRITE", true},
  };
  for (const auto& c : cases) {
    window.selector.nameBox->SetText(c.name, true);
    Run();
    EXPECT_EQ(Left()->label->text, c.caption) << c.name;
    EXPECT_EQ(window.selector.LeftEnabled(), c.enabled) << c.name;
  }
  // Neither Enter nor a press on its entry saves under the game's name.
  window.selector.nameBox->SetText("sandbox", true);
  Hit(KeyCode::kEnter);
  for (ZelGuiLabel* e : window.selector.list->ShownEntries()) {
    if (e->tag == "sandbox") Click(e);
  }
  Press();
  Run(2);
  Release();
  Run();
  EXPECT_TRUE(window.active);
  EXPECT_FALSE(window.confirmation.active);
  window.selector.modeSwitch->activeHalf = 1;
  Run();
  Hit(KeyCode::kEnter);
  EXPECT_FALSE(window.active);
  EXPECT_EQ(window.result, (ModalResult{{"load", "sandbox"}}));

  // The creature window lists both folders: a creature of the game's name is
  // the player's to overwrite there.
  roots.WriteData("creatures/drifter.json", "[1]");
  OpenOn();
  window.selector.modeSwitch->activeHalf = 0;
  Run(2);
  window.selector.nameBox->SetText("drifter", true);
  Run();
  EXPECT_EQ(Left()->label->text, "OVERWRITE");
}

// The player's entries that a link leads out of their folder are not
// offered, and no save goes under their names (the save would be refused
// once the window had closed, told only to the log); one that stays inside
// is offered.
TEST_F(FileModalTest, LinksLeadingOutOfThePlayersFolderAreNotListed) {
  TempDir outside;
  namespace fs = std::filesystem;
  roots.WriteUser("creatures/fish.json", "[1]");
  ASSERT_TRUE(Files::SaveAtomic(outside / "secret.json", "[1]"));
  fs::create_directories(outside / "elsewhere");
  fs::create_symlink(outside / "secret.json", roots.User() + "creatures/secret.json");
  fs::create_symlink("fish.json", roots.User() + "creatures/alias.json");
  fs::create_directories(roots.User() + "levels/reef");
  fs::create_symlink(outside / "elsewhere", roots.User() + "levels/away");
  OpenOn(true);
  Run(2);
  EXPECT_EQ(Tags(), (std::vector<std::string>{"alias", "fish"}));
  EXPECT_EQ(Logged("ERROR: refused '" + roots.User() + "creatures/secret.json': it leads outside '" + roots.User() +
                   "creatures/'"),
            1);
  window.Finish();
  window.Open("levels/", "", false, "/", FileListSource::kUserData);
  Run(2);
  EXPECT_EQ(Tags(), (std::vector<std::string>{"reef"}));
  EXPECT_EQ(Logged("levels/away': it leads outside"), 1);
  window.Finish();

  const struct {
    const char* folder;
    const char* extension;
    FileListSource source;
    const char* name;
  } saves[] = {
      {"levels/", "/", FileListSource::kUserData, "away"},
      {"creatures/", ".json", FileListSource::kBoth, "secret"},
  };
  for (const auto& c : saves) {
    SCOPED_TRACE(c.name);
    window.Open(c.folder, c.name, false, c.extension, c.source);
    window.selector.modeSwitch->activeHalf = 0;
    Run(2);
    EXPECT_EQ(Left()->label->text, "Name not available");
    EXPECT_FALSE(window.selector.LeftEnabled());
    Hit(KeyCode::kEnter);
    EXPECT_TRUE(window.active);
    window.selector.nameBox->SetText("other", true);
    Run();
    EXPECT_TRUE(window.selector.LeftEnabled());
    window.Finish();
  }
}

}  // namespace
