// The level furniture of races: clock text, the objective box, the
// countdown, the results table, the contestant chooser and the beacons.
#include <gtest/gtest.h>

#include <algorithm>
#include <iterator>

#include "gui/modals/ConfirmModal.h"
#include "gui/widgets/ZelGuiButton.h"
#include "gui/widgets/ZelGuiLabel.h"
#include "gui/widgets/ZelGuiSVG.h"
#include "platform/KeyCodes.h"
#include "platform/gfx/Image.h"
#include "render/Camera.h"
#include "render/CameraAttractor.h"
#include "render/sprites/CircleSprite.h"
#include "render/sprites/SpriteBehavior.h"
#include "render/ZelLight.h"
#include "body/Creature.h"
#include "body/dish/DishEngine.h"
#include "world/levels/LevelBeacon.h"
#include "world/races/ContestantModal.h"
#include "world/races/Countdown.h"
#include "world/DishCamera.h"
#include "world/levels/LevelObjective.h"
#include "world/levels/PlayFixture.h"
#include "world/races/ContestantTimeTable.h"
#include "world/levels/ScriptedFileWindow.h"

namespace {

// Milliseconds are cut, not rounded: 9500 reads 0:09 and 59999 reads 0:59. From one minute on the
// minutes take two digits, but zero minutes after an hour stay a single 0, so 3600000 is 1:0:00
// while 3725000 is 1:02:05. A negative time reads as 0:00.
TEST(FormatMilliseconds, ClockText) {
  const struct {
    int32_t ms;
    const char* text;
  } cases[] = {
      {0, "0:00"},         {9500, "0:09"},       {59999, "0:59"},     {60000, "01:00"},     {65000, "01:05"},
      {600000, "10:00"},   {3599000, "59:59"},   {3600000, "1:0:00"}, {3725000, "1:02:05"}, {999, "0:00"},
      {7200000, "2:0:00"}, {7260000, "2:01:00"}, {-1, "0:00"},        {-61000, "0:00"},
  };
  for (const auto& c : cases) EXPECT_EQ(FormatMilliseconds(c.ms), c.text) << c.ms;
}

// Helpers for the furniture tests; the beacon tests further down build on this class too.
class RaceFurnitureTest : public playtest::PlayTest {
 protected:
  // Must run before Countdown::LoadImages, which reads these four files. A test that leaves it out
  // gets the countdown without pictures.
  void WriteCountdownArt() {
    const std::string svg =
        "<svg width=\"40\" height=\"40\"><rect x=\"0\" y=\"0\" width=\"40\" height=\"40\" fill=\"#e8ab31\"/></svg>";
    for (const char* name : {"countdown_3", "countdown_2", "countdown_1", "countdown_go"})
      roots.WriteData(std::string("gfx/menus/") + name + ".svg", svg);
  }
  // Updates of the countdown until its picture index changes, each change
  // as the number of updates since the start; stops when it finishes.
  std::vector<int> IndexChanges(Countdown& countdown, float speed, int limit = 2000) {
    std::vector<int> changes;
    int last = countdown.index;
    for (int n = 1; n <= limit && countdown.Running(); ++n) {
      // Step moves the test clock as well, so each call counts as one frame of 16 ms.
      Step([&] { countdown.Update(canvas, speed); });
      if (countdown.index != last) changes.push_back(n);
      last = countdown.index;
      if (!countdown.Running()) changes.push_back(-n);  // finished
    }
    return changes;
  }
  Vector2 Centre(ZelGuiElement* e) { return Vector2::Add(e->GetTopLeft(), e->size.HalfCopy()); }
  // The move, the press and the release each get an update of their own, so the element sees the
  // pointer arrive before the button goes down.
  void ClickAt(ZelGuiElement* e) {
    const Vector2 c = Centre(e);
    MoveMouse(c.x, c.y);
    Tick();
    Press();
    Tick();
    Release();
    Tick();
  }
  // Clicks the slot; its window answers at the next update, the slot takes
  // the answer at the one after.
  void ChooseIn(ZelGuiElement* slot) {
    ClickAt(slot);
    Tick(2);
  }
};

TEST_F(RaceFurnitureTest, ObjectiveBoxEasesToItsTextAndSlidesAway) {
  GuiList list;
  auto box = LevelObjective::Build(&list);
  ASSERT_EQ(list.size(), 1u);
  EXPECT_FALSE(box->IsShown());
  EXPECT_FLOAT_EQ(box->size.x, 166);
  // An empty text on a box that was never shown must not bring it up.
  box->SetText("");
  EXPECT_FALSE(box->IsShown());

  const struct {
    const char* text;
    float width;  // the fake font is 10 per character
  } cases[] = {{"Reach the goal", 140 + 56}, {"x", 10 + 56}};
  // The second text is shorter than the first, so the box is seen to grow from 166 to 14 x 10 + 56
  // = 196 and then to shrink to 66.
  for (const auto& c : cases) {
    box->SetText(c.text);
    EXPECT_TRUE(box->IsShown());
    EXPECT_EQ(box->label->text, c.text);
    StepList(list);
    EXPECT_GT(std::fabs(box->size.x - c.width), 1.0f) << "eases, does not jump";
    for (int i = 0; i < 80; ++i) StepList(list);
    // This comparison leaves room for rounding only, so the easing has to end on its target and
    // not merely come close.
    EXPECT_FLOAT_EQ(box->size.x, c.width) << c.text;
    // The slide is as long as the box is wide, so the hidden box is moved out by its full width,
    // and it has to follow each new text.
    EXPECT_FLOAT_EQ(box->fade.slide->x, -c.width);
    EXPECT_FLOAT_EQ(box->colour.alpha, 0.95f);
    EXPECT_FLOAT_EQ(box->label->colour.rgb.x, 0xE8 / 255.0f);
  }
  box->SetText("");
  EXPECT_FALSE(box->IsShown());
}

// Four pictures share the total, so 3000 ms gives 750 each, and the first is held 300 ms longer:
// 1050.
TEST_F(RaceFurnitureTest, CountdownShowsEachPictureForAQuarter) {
  WriteCountdownArt();
  Countdown countdown;
  countdown.LoadImages();
  ASSERT_EQ(countdown.images.size(), 4u);
  // A picture that failed to load would leave an empty place, and the checks below would then read
  // through null.
  for (auto& picture : countdown.images) ASSERT_TRUE(picture && picture->sprite);
  EXPECT_FALSE(countdown.Running());

  // 3000 ms: "3" for 1050 ms, then about 750 each, in 16 ms updates; one
  // more period after "go" has gone, then it stops.
  countdown.Start(3000, canvas);
  // Start shows the first picture at once, while the band behind it opens from a height of 1.
  EXPECT_TRUE(countdown.images[0]->IsShown());
  EXPECT_FALSE(countdown.images[1]->IsShown());
  EXPECT_FLOAT_EQ(countdown.bar->size.y, 1);
  EXPECT_FLOAT_EQ(countdown.images[0]->fade.slide->x, 800);
  std::vector<int> changes = IndexChanges(countdown, 1);
  // Four changes of picture, the last of them away from "go", and then the finish.
  ASSERT_EQ(changes.size(), 5u);
  // A change can only be seen on a whole update, hence the margin of one. The gaps below are
  // measured between two such updates and get two.
  EXPECT_NEAR(changes[0] * 16, 1050, 16);
  for (int i = 1; i < 4; ++i) EXPECT_NEAR((changes[i] - changes[i - 1]) * 16, 750, 32) << i;
  // The finish is stored negated, so its sign is turned back before the distance is taken.
  EXPECT_NEAR((-changes[4] - changes[3]) * 16, 750, 32);
  EXPECT_FALSE(countdown.images[3]->IsShown());
  // The slide stood at 800 before the picture came and stands at -800 after it went, so it enters
  // on one side and leaves on the other.
  EXPECT_FLOAT_EQ(countdown.images[3]->fade.slide->x, -800);

  // Twice the speed: twice as fast; speed 0: it stands still.
  countdown.Start(3000, canvas);
  changes = IndexChanges(countdown, 2);
  // At speed 2 each update counts as 32 ms, so the first change comes after about 33 updates
  // instead of 66.
  EXPECT_NEAR(changes[0] * 32, 1050, 32);
  countdown.Start(3000, canvas);
  changes = IndexChanges(countdown, 0, 300);
  EXPECT_TRUE(changes.empty());
  EXPECT_TRUE(countdown.Running());
  // The band still opens to its full 200 at speed 0: only the timing of the pictures follows the
  // speed.
  EXPECT_FLOAT_EQ(countdown.bar->size.y, 200);

  // 0 ms: the first picture waits its 300 ms, then one picture per update.
  countdown.Start(0, canvas);
  changes = IndexChanges(countdown, 1);
  // 300 / 16 is 18.75, so the first change falls on update 19; with periods of 0 the rest follow
  // one by one up to the finish on 23.
  EXPECT_EQ(changes, (std::vector<int>{19, 20, 21, 22, -23}));

  // A negative total counts as 0.
  countdown.Start(-5000, canvas);
  EXPECT_EQ(countdown.timer.duration, 0);
}

TEST_F(RaceFurnitureTest, CountdownWithoutItsPicturesStillTimes) {
  Countdown countdown;
  countdown.LoadImages();
  // One line for each missing file; loading goes on after the first failure.
  EXPECT_EQ(Logged("ERROR: countdown picture"), 4);
  countdown.Start(400, canvas);
  // The same five entries as with pictures, so the timing does not depend on any picture having
  // loaded.
  EXPECT_EQ(IndexChanges(countdown, 1).size(), 5u);
  countdown.Start(400, canvas);
  Step([&] { countdown.Update(canvas, 1); });
  countdown.Draw(Layer("hud"));  // the band alone
}

TEST_F(RaceFurnitureTest, ResultsFillThePlacesInOrder) {
  GuiList list;
  auto table = ContestantTimeTable::Build(200, &list);
  ASSERT_EQ(table->rows.size(), 4u);
  const ZelColor gold = ZelColor::NewHex(0xE8AB31);
  for (int i = 0; i < 4; ++i) {
    ContestantTimeRow& row = *table->rows[i];
    EXPECT_EQ(row.placeLabel->text, PlaceNames[i]);
    EXPECT_EQ(row.nameLabel->text, "---");
    EXPECT_EQ(row.timeLabel->text, "---");
    EXPECT_FLOAT_EQ(row.position.y, 50.0f * i);
    // The winner's row is a gold bar with black text; the others are gold
    // text on the table's dark background.
    EXPECT_FLOAT_EQ(row.colour.alpha, i == 0 ? 1 : 0) << i;
    // Red alone tells the two text colours apart: 0 for black, the gold's share for the other
    // rows.
    EXPECT_FLOAT_EQ(row.nameLabel->colour.rgb.x, i == 0 ? 0 : gold.rgb.x) << i;
  }
  EXPECT_FLOAT_EQ(table->colour.alpha, 0.95f);

  // Five results for four places: the fifth finds no free row and is dropped without disturbing
  // the others.
  for (const char* name : {"a", "b", "c", "d", "e"}) table->AddResult(name, std::string(name) + "time");
  for (int i = 0; i < 4; ++i) {
    EXPECT_TRUE(table->rows[i]->hasResult);
    EXPECT_EQ(table->rows[i]->nameLabel->text, std::string(1, static_cast<char>('a' + i)));
  }
  table->ClearRows();
  for (ContestantTimeRow* row : table->rows) {
    EXPECT_FALSE(row->hasResult);
    EXPECT_EQ(row->timeLabel->text, "---");
  }
  // After clearing, filling starts at the top again, so no position is left over from the earlier
  // results.
  table->AddResult("late", "0:09");
  EXPECT_EQ(table->rows[0]->nameLabel->text, "late");
}

TEST_F(RaceFurnitureTest, ChooserHandsTheSlotsToTheLevel) {
  // The size of this picture sets the size of the panel, which the slot positions below depend on.
  roots.WriteData("gfx/unsheeted/menupanels/save_panel.png", guitest::PngBytes(400, 300));
  roots.WriteData("creatures/a.json", "[1]");
  roots.WriteUser("creatures/mine.json", "[3]");
  // Made before the window, so that the file windows it creates are the scripted ones.
  playtest::ScriptedFiles files;
  PlayInRoom(playtest::LevelText(""));
  window->OpenContestantModal();
  ContestantModal& chooser = *window->contestantModal;
  EXPECT_TRUE(chooser.active);
  EXPECT_EQ(chooser.title->text, "Choose creatures to race");
  // Two rows of two about the panel's middle (the screen's, 400 x 300).
  const Vector2 slots[] = {{224, 290}, {576, 290}, {224, 350}, {576, 350}};
  for (int i = 0; i < 4; ++i) EXPECT_TRUE(Centre(chooser.selectButtons[i]).Equals(slots[i])) << i;

  // Slot 0 from disc; slot 2 twice, the second time from the server.
  files.answers = {{{"load", "mine"}}, {{"load", "a"}}, {{"load", "srv"}, {"remote", "yes"}}};
  ChooseIn(chooser.selectButtons[0]);
  // One creature is not enough for a race; Go! opens up once two are ready.
  EXPECT_FALSE(chooser.leftButton->Button()->enabled);
  ChooseIn(chooser.selectButtons[2]);
  // Choosing again in a filled slot replaces its creature: srv takes the place of a.
  ChooseIn(chooser.selectButtons[2]);
  const std::vector<std::string> opened(3, "creatures/ load only");
  EXPECT_EQ(dynamic_cast<playtest::ScriptedFileWindow&>(*chooser.fileWindow).opened, opened);
  EXPECT_EQ(chooser.selectButtons[0]->chosenName, "mine");
  EXPECT_EQ(chooser.selectButtons[2]->chosenName, "srv");
  // Only the answer marked remote goes to the server; the two from disc leave no fetch behind.
  EXPECT_EQ(files.fetched, std::vector<std::string>{settings.GetString("pool") + "-srv"});

  // A slot still waiting for its creature holds Go! back; Enter then does nothing.
  EXPECT_EQ(chooser.CountReady(), 0);
  Hit(KeyCode::kEnter);
  EXPECT_TRUE(chooser.active);
  EXPECT_FALSE(chooser.leftButton->Button()->enabled);
  // Ends the download with a success and the creature's text; the slot takes it in at the next
  // update.
  files.downloads.back()->End(200, "[1]");
  Tick();
  EXPECT_EQ(chooser.CountReady(), 2);
  EXPECT_TRUE(chooser.leftButton->Button()->enabled);

  Hit(KeyCode::kEnter);
  EXPECT_FALSE(chooser.active);
  ASSERT_TRUE(chooser.result);
  // A name and a text for each of the four slots. Slots left empty are handed over too, as empty
  // strings, so the script can ask for any of them.
  EXPECT_EQ(chooser.result->size(), 8u);
  const std::pair<const char*, const char*> expected[] = {
      {"contestant0", "mine"}, {"contestantjson0", "[3]"}, {"contestant1", ""}, {"contestantjson1", ""},
      {"contestant2", "srv"},  {"contestantjson2", "[1]"}, {"contestant3", ""}, {"contestantjson3", ""}};
  // Asked through the window, as a level would ask, to show that the result really arrived there.
  for (const auto& [key, value] : expected) EXPECT_EQ(window->ContestantChoice(key), value) << key;
  EXPECT_EQ(Logged(" set contestant mine json of len 3"), 1);
  EXPECT_EQ(Logged("Level script event: 'contestants_chosen'"), 1);
}

TEST_F(RaceFurnitureTest, LeavingTheChooserAsksFirst) {
  roots.WriteData("creatures/a.json", "[1]");
  playtest::ScriptedFiles files;
  files.answers = {{{"load", "a"}}};
  PlayInRoom(playtest::LevelText(""));
  window->OpenContestantModal();
  ContestantModal& chooser = *window->contestantModal;
  ChooseIn(chooser.selectButtons[1]);

  Hit(KeyCode::kEscape);
  ASSERT_TRUE(chooser.confirmModal->active);
  EXPECT_EQ(chooser.confirmModal->question->text, "Return to the main menu?");
  // Gives the question about half a second on screen before it is answered.
  Tick(30);
  // The same key that raised the question now answers it, so Escape twice must bring the player
  // back to the chooser and not out of the game.
  Hit(KeyCode::kEscape);  // no
  EXPECT_FALSE(chooser.confirmModal->active);
  EXPECT_TRUE(chooser.active);
  EXPECT_FALSE(window->ending);

  ClickAt(chooser.rightButton);  // Cancel
  ASSERT_TRUE(chooser.confirmModal->active);
  Tick(30);
  ClickAt(chooser.confirmModal->yesButton);
  EXPECT_TRUE(window->ending);
  // The choices reach the window even when the player leaves, but the script is not told of them,
  // so no race can start from them.
  EXPECT_EQ(window->ContestantChoice("contestant1"), "a");
  EXPECT_EQ(Logged("contestants_chosen"), 0);
}

// YES leaves through the game window's own leave: a design that leaving
// would lose (the autosave is emptied) is warned of before the game ends.
TEST_F(RaceFurnitureTest, LeavingTheChooserWarnsOfAnUnsavedDesign) {
  for (const bool changed : {false, true}) {
    SCOPED_TRACE(changed ? "unsaved design" : "nothing to lose");
    PlayInRoom(playtest::LevelText(""));
    // Marks the present design as having nothing to lose. The step has to be added after this, or
    // it would count as kept as well.
    window->MarkDesignKept();
    if (changed) AddUnsavedStep();
    window->OpenContestantModal();
    ContestantModal& chooser = *window->contestantModal;
    // ExpectLeftOrWarned counts warnings from the last clear, so each case needs an empty log.
    logLines.clear();
    Hit(KeyCode::kEscape);
    ASSERT_TRUE(chooser.confirmModal->active);
    Tick(30);
    ClickAt(chooser.confirmModal->yesButton);
    // The chooser closes in both cases; when there is something to lose, the warning takes its
    // place.
    EXPECT_FALSE(chooser.active);
    ExpectLeftOrWarned(changed);
  }
}

}  // namespace

namespace {

class BeaconTest : public RaceFurnitureTest {
 protected:
  // The dish takes ownership, so the plain pointer is fetched before the move and is good only as
  // long as the dish keeps the creature.
  Creature* AddCreatureAt(const Vector2& at) {
    std::unique_ptr<Creature> made = Creature::CreateDefault(window->dish.get());
    made->SetPosition(at, 0);
    Creature* creature = made.get();
    window->dish->AddCreature(std::move(made));
    return creature;
  }
  // Beam updates at the dish's speed until the condition holds; how many it took.
  template <class F>
  int UpdateUntil(LevelBeacon& beacon, F done, int limit = 600) {
    for (int n = 1; n <= limit; ++n) {
      Step([&] { beacon.UpdateBeams(); });
      if (done()) return n;
    }
    return -1;
  }
  // The same with the beams given a speed of their own, past the dish's range
  // (a slow frame scales the step as a higher speed would).
  template <class F>
  int UpdateUntilAtSpeed(LevelBeacon& beacon, float speed, F done, int limit) {
    for (int n = 1; n <= limit; ++n) {
      Step([&] {
        for (auto& beam : beacon.beams) beam->Update(beacon.position, speed);
      });
      if (done()) return n;
    }
    return -1;
  }
};

TEST_F(BeaconTest, SetupMakesTheRingsTheCameraPullAndTheLight) {
  PlayInRoom(playtest::LevelText(""));
  LevelBeacon beacon(shared.Objects());
  beacon.Setup("goal", {250, 300}, window->dish.get());
  const ZelColor gold = ZelColor::NewHex(0xE8AB31);
  const struct {
    float radius, shade, alpha, width;
    int segments;
    bool white;
  } rings[] = {
      {10, 1, 1, 0, 20, false},    {20, 1, 0.5f, 0, 20, false},    {5, 1, 1, 0, 20, true},
      {25, 1, 1, 0.5f, 20, false}, {100, 0.9f, 1, 1.1f, 6, false}, {200, 0.7f, 1, 3, 6, false},
      {400, 0.5f, 1, 6, 6, false}, {410, 0.9f, 1, 1.1f, 6, false},
  };
  // Checked first, because the loop indexes the sprites by the expected table.
  ASSERT_EQ(beacon.sprites.size(), std::size(rings));
  for (size_t k = 0; k < std::size(rings); ++k) {
    SCOPED_TRACE(k);
    const CircleSprite& ring = *beacon.sprites[k];
    EXPECT_FLOAT_EQ(ring.radius, rings[k].radius);
    EXPECT_FLOAT_EQ(ring.size.x, 2 * rings[k].radius);
    EXPECT_FLOAT_EQ(ring.size.y, 2 * rings[k].radius);
    EXPECT_TRUE(ring.x == 250 && ring.y == 300);
    // Shade scales the gold's colour and leaves alpha alone; the white ring ignores it.
    EXPECT_FLOAT_EQ(ring.color.GetR(), rings[k].white ? 1 : gold.GetR() * rings[k].shade);
    EXPECT_FLOAT_EQ(ring.color.GetB(), rings[k].white ? 1 : gold.GetB() * rings[k].shade);
    EXPECT_FLOAT_EQ(ring.color.alpha, rings[k].alpha);
    EXPECT_FLOAT_EQ(ring.arcThickness, rings[k].width);
    EXPECT_EQ(ring.arcSegments, rings[k].segments);
    EXPECT_FLOAT_EQ(ring.arcStart, 0);
    EXPECT_EQ(ring.layerName, "main_back");
    ASSERT_EQ(ring.Behaviors().size(), 1u);
    // Each ring starts 15 further on than the one before, so the eighth has a phase of 105 and the
    // rings do not pulse together.
    EXPECT_FLOAT_EQ(ring.Behaviors()[0]->phase, 15.0f * static_cast<float>(k));
    EXPECT_FLOAT_EQ(ring.Behaviors()[0]->speed, 3);
  }
  ASSERT_TRUE(beacon.light);
  EXPECT_TRUE(beacon.light->position.Equals(Vector2(250, 300)));

  // The camera pulls toward it while the followed creature is near.
  ASSERT_TRUE(beacon.attractor);
  auto* camera = dynamic_cast<DishCamera*>(window->dish->camera.get());
  ASSERT_NE(camera, nullptr);
  const auto& pulls = camera->camera.attractors;
  // Exactly one entry: a second one would make the camera count the same pull twice.
  ASSERT_EQ(std::count(pulls.begin(), pulls.end(), beacon.attractor.get()), 1);
  EXPECT_TRUE(beacon.attractor->position.Equals(Vector2(250, 300)));
  // Still off, since no creature is being followed; the camera's own update switches it on below,
  // with the creature 500 away.
  EXPECT_FALSE(beacon.attractor->active);
  Creature* followed = AddCreatureAt({250 + 500, 300});
  camera->FollowCreature(followed->id);
  Step([&] { camera->Update(); });
  EXPECT_TRUE(beacon.attractor->active);
}

TEST_F(BeaconTest, TheTipCapturesOnTheFirstUpdateWithinTen) {
  PlayInRoom(playtest::LevelText(""));
  // At 60 updates a second the tip closes 0.3 x 0.5 x speed of the gap each
  // update; a share of 1 or more lands on the creature.
  const struct {
    float gap, speed;
    int capturesAt;  // -1: not within 20 updates
  } cases[] = {{11, 1, 1}, {12.5f, 1, 2}, {11, 0, -1}, {1000, 7, 1}};
  for (const auto& c : cases) {
    SCOPED_TRACE(testing::Message() << c.gap << " at speed " << c.speed);
    LevelBeacon beacon(shared.Objects());
    beacon.Setup("goal", {100, 100}, window->dish.get());
    Creature* creature = AddCreatureAt({600, 300});
    // Read back from the creature rather than assumed, since the gap is measured from where it
    // really is.
    const Vector2 p = creature->GetPosition();
    BeaconBeam& beam = beacon.GetBeam(*creature);
    // Places the tip by hand, so the first update starts from a known gap and not from the beacon.
    beam.end = Vector2(p.x - c.gap, p.y);
    EXPECT_EQ(UpdateUntilAtSpeed(
                  beacon, c.speed, [&] { return beam.capturing; }, 20),
              c.capturesAt);
    if (c.capturesAt < 0) {
      EXPECT_FLOAT_EQ(beam.end->x, p.x - c.gap);  // nothing moved
    }
    if (c.gap > 100) {
      EXPECT_TRUE(beam.end->Equals(p));  // jumped onto it
    }
    // Takes the creature out before the next case adds its own at the same spot.
    window->dish->RemoveCreature(creature);
  }
}

TEST_F(BeaconTest, ACaptureReachesSwallowsAndRetracts) {
  PlayInRoom(playtest::LevelText(""));
  LevelBeacon beacon(shared.Objects());
  beacon.Setup("Goal", {100, 100}, window->dish.get());
  EXPECT_EQ(beacon.sprites.size(), 8u);
  Creature* creature = AddCreatureAt({400, 100});
  BeaconBeam& beam = beacon.GetBeam(*creature);
  // A second request must find the existing beam; otherwise asking every frame would pile up beams
  // on one creature.
  EXPECT_EQ(&beacon.GetBeam(*creature), &beam);  // one beam per creature

  window->dish->SetSpeed(0);  // nothing moves at speed 0
  // Waits for the tip to leave the beacon and expects that it never does within 30 updates.
  EXPECT_EQ(UpdateUntil(
                beacon, [&] { return beam.end && !beam.end->Equals(Vector2(100, 100)); }, 30),
            -1);
  window->dish->SetSpeed(1);
  EXPECT_GT(UpdateUntil(beacon, [&] { return beam.capturing; }), 1);
  EXPECT_GE(beam.points.size(), 2u);
  const int capture = UpdateUntil(beacon, [&] { return beam.Target() == nullptr; });
  // Measured from the update that began the capture; two updates of margin cover the rounding at
  // either end.
  EXPECT_NEAR(capture * 16, BeaconBeam::kCaptureMs, 32);
  // The creature is marked as captured as well as destroyed, which sets this end apart from other
  // deaths.
  EXPECT_TRUE(creature->IsDestroyed() && creature->captured);
  // Once the list is empty the beam is freed, so the reference to it must not be used after this
  // line.
  EXPECT_GT(UpdateUntil(beacon, [&] { return beacon.beams.empty(); }), 0);  // retracted and dropped
}

TEST_F(BeaconTest, ATargetGoneElsewhereLeavesTheBeamToRetract) {
  PlayInRoom(playtest::LevelText(""));
  LevelBeacon beacon(shared.Objects());
  beacon.Setup("goal", {100, 100}, window->dish.get());
  Creature* creature = AddCreatureAt({900, 100});
  BeaconBeam& beam = beacon.GetBeam(*creature);
  // The condition never holds, so this simply runs five updates to send the tip on its way.
  UpdateUntil(
      beacon, [] { return false; }, 5);
  window->dish->RemoveCreature(creature);  // freed
  // The beam must notice that its creature is gone instead of handing out a pointer to freed
  // memory.
  EXPECT_EQ(beam.Target(), nullptr);
  EXPECT_GT(UpdateUntil(beacon, [&] { return beacon.beams.empty(); }), 0);

  // The path of a far tip stays bounded.
  BeaconBeam far;
  far.end = Vector2(1e9f, 0);
  far.RebuildPath({0, 0});
  // At 22 a step this distance would need over 45 million points; the path stops at 1000.
  EXPECT_EQ(far.points.size(), 1000u);
  std::vector<std::unique_ptr<LevelBeacon>> list;
  list.push_back(std::make_unique<LevelBeacon>(shared.Objects()));
  list.back()->name = "goal";
  // Names are matched without regard to case; a name that is not in the list gives null.
  EXPECT_EQ(FindBeacon(list, "GOAL"), list.back().get());
  EXPECT_EQ(FindBeacon(list, "other"), nullptr);
}

// One point at the beacon and one more for each full 22 of length: 21.9 still gives 1, 30 gives 2
// and 44 gives 3.
TEST_F(BeaconTest, ThePathStepsTwentyTwoAtATimeAndStopsShortOfTheTip) {
  const struct {
    float length;
    size_t points;
  } cases[] = {{0, 1}, {21.9f, 1}, {30, 2}, {44, 3}};
  for (const auto& c : cases) {
    BeaconBeam beam;
    beam.end = Vector2(10 + c.length, 20);
    beam.RebuildPath({10, 20});
    ASSERT_EQ(beam.points.size(), c.points) << c.length;
    EXPECT_TRUE(beam.points[0].Equals(Vector2(10, 20)));
    // Each step is 17.6 to 26.4 along, jittered by at most 8.
    for (size_t i = 1; i < beam.points.size(); ++i) {
      const float along = beam.points[i].x - 10;
      // The bounds widen with each step because the step lengths add up: the third point lies
      // between 35.2 - 8.01 = 27.19 and 52.8 + 8.01 = 60.81. The extra 0.01 allows for rounding.
      EXPECT_GT(along, 17.6f * static_cast<float>(i) - 8.01f) << i;
      EXPECT_LT(along, 26.4f * static_cast<float>(i) + 8.01f) << i;
    }
  }
}

TEST_F(BeaconTest, TheEndLightIsDrawnOncePerWholeWidthAndOnceFractionally) {
  uint8_t pixels[4 * 4 * 4] = {};
  // The light pictures are shared by the whole program, so they are replaced by three small blank
  // ones here and cleared again at the end.
  lightImage().clear();
  for (int i = 0; i < 3; ++i) lightImage().push_back(Image::FromPixels(4, 4, pixels, 0.5f, 0.5f));
  const struct {
    float width;
    std::vector<float> alphas;
  } cases[] = {{1.5f, {1, 1, 0.5f}}, {1, {1, 1}}, {0.5f, {1, 0.5f}}, {3, {1, 1, 1, 1}}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.width);
    BeaconBeam beam;
    beam.light = std::make_unique<ZelLight>();
    beam.light->SetDefaults();
    beam.end = Vector2(300, 200);
    beam.width = c.width;
    // Clears the earlier records, so the count below covers this case's draw alone.
    rec.backend.Forget();
    beam.Draw(nullptr, &Layer("hud"));
    // A light draw is six images (glow and core, three channels each); the
    // first carries the light's alpha times its red share.
    const std::vector<DrawRecord> images = RecordsOf(DrawOp::Image);
    ASSERT_EQ(images.size(), 6 * c.alphas.size());
    // Dividing by the first image cancels the light's own alpha and red share and leaves only the
    // strength of each draw.
    for (size_t i = 0; i < c.alphas.size(); ++i)
      EXPECT_FLOAT_EQ(images[6 * i].alpha / images[0].alpha, c.alphas[i]) << i;
    // The light's scale reads 1 after the draw, whatever the beam's width.
    EXPECT_FLOAT_EQ(beam.light->Param("scale"), 1);
  }
  lightImage().clear();
}

TEST_F(BeaconTest, ARetractingTipIsDroppedWithinTwoOfTheBeacon) {
  PlayInRoom(playtest::LevelText(""));
  // Without a target the tip closes 0.25 x 0.5 of the gap each update.
  const struct {
    float gap;
    int goneAt;
  } cases[] = {{2.2f, 1}, {2.4f, 2}, {40, 23}};
  for (const auto& c : cases) {
    LevelBeacon beacon(shared.Objects());
    beacon.Setup("goal", {100, 100}, window->dish.get());
    // A bare beam that never had a target, so it retracts from its first update.
    beacon.beams.push_back(std::make_unique<BeaconBeam>());
    beacon.beams.back()->end = Vector2(100 + c.gap, 100);
    EXPECT_EQ(UpdateUntil(
                  beacon, [&] { return beacon.beams.empty(); }, 60),
              c.goneAt)
        << c.gap;
  }
}

}  // namespace
