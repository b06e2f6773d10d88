/*
 * Follows a GameMode through Start, Tick and RenderFrame, using a subclass that counts the hooks
 * the base class calls. Time comes from a hand-moved clock: Step advances it, ticks the shared
 * timekeeper and then the mode, so fades and endings run on exact milliseconds. Drawing goes to a
 * LayerListCanvas, which keeps what was drawn as text per layer, and the tests read fades and
 * clearing from there. Start has to come before any other use of a mode, since it makes the canvas
 * and its layers.
 */
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "app/GameMode.h"
#include "app/LayerListCanvas.h"
#include "app/services/NullServices.h"
#include "app/services/ShellServices.h"
#include "app/time/TimeKeeper.h"
#include "app/SharedObjects.h"
#include "platform/InputState.h"
#include "AppTestSupport.h"
#include "support/TestServices.h"

namespace {

using testing::ElementsAre;
using testing::ElementsAreArray;

// Render puts one rectangle on "main", which is cleared for each frame, and one on "static", which
// persists, so the number of items on each layer shows whether it was cleared.
class CountingMode : public GameMode {
 public:
  int builds = 0, updates = 0, ends = 0, renders = 0;
  bool endOnUpdate = false;
  void Build() override { ++builds; }
  void Update() override {
    ++updates;
    if (endOnUpdate) ending = true;
  }
  void End() override { ++ends; }
  void Render() override {
    ++renders;
    canvas->FillRect("main", ZelColor(), 0, 0, 1, 1);
    canvas->FillRect("static", ZelColor(), 0, 0, 1, 1);
  }
  // Call it after Start has made the canvas. The cast is unchecked and relies on that canvas being
  // a LayerListCanvas.
  LayerListCanvas& Layers() { return static_cast<LayerListCanvas&>(*canvas); }
  // The fade rectangles drawn on "hud" in the last frame, by alpha text.
  std::vector<std::string> Fades() {
    std::vector<std::string> fades;
    // An item reads like "rect 0.0 0.0 0.0 0.5 at ..."; cutting at " at" keeps the colour and
    // alpha and drops the place, so tests need not know the screen size.
    for (const std::string& item : Layers().Find("hud")->drawn) fades.push_back(item.substr(0, item.find(" at")));
    return fades;
  }
};

// A modal that counts its calls and can close itself from inside its own Update, handing back one
// answer.
class TestModal : public IModal {
 public:
  int updates = 0, opens = 0, draws = 0;
  bool closeOnUpdate = false;
  void Update(IModeCanvas&) override {
    ++updates;
    if (closeOnUpdate) Close({{"answer", "yes"}});
  }
  void OnOpen() override { ++opens; }
  void Draw(IModeCanvas&) override { ++draws; }
};

// A timekeeper over a hand-moved clock and the null services.
class GameModeTest : public testing::Test {
 protected:
  TestServices shared;  // the platform's and the game's shared state, fresh for each test
  void SetUp() override { shared.MakeTimeKeeper(clock); }
  // One update after ms of time.
  void Step(CountingMode& mode, int64_t ms) {
    // The order matters: the timekeeper reads the moved clock first, so the mode's timers see
    // these ms in the same step.
    clock.now += ms;
    Shared().timeKeeper->Tick();
    mode.Tick();
  }

  FakeMilliClock clock;
  NullServices nulls{TestServices::Objects()};
};

TEST_F(GameModeTest, StartMakesTheLayersStopsTheFadesAndClearsInput) {
  // The key goes down before Start. Start forgets the press count but keeps the held state, so an
  // old press cannot trigger anything on the new screen while a held key still works.
  GameInput().KeyEvent(65, true);
  LogCapture log;
  CountingMode mode;
  mode.Start(nulls.services);
  EXPECT_EQ(GameInput().Hits(65), 0) << "the press that ended the last screen";
  EXPECT_TRUE(GameInput().Down(65)) << "a key held across the change";
  EXPECT_THAT(log.lines, ElementsAre("NEW ZELCANVAS"));
  EXPECT_EQ(mode.builds, 1);
  ASSERT_TRUE(mode.confirmModal);
  EXPECT_TRUE(mode.fadeFromBlack.done);
  EXPECT_TRUE(mode.fadeToBlack.done);
  EXPECT_FALSE(mode.fadeToBlack.repeat);

  struct Row {
    std::string name;
    int priority;
    bool persistent;
    float scale;
    bool screen;
  };
  std::vector<Row> rows;
  for (const auto& l : mode.Layers().layers) rows.push_back({l.name, l.priority, l.persistent, l.scale, l.screenSpace});
  // The list runs in ascending priority, from -100 to 60. Only bgcolor and the static layers
  // persist. Scale 20 goes with layers in world space; the screen layers and the two edit layers
  // have scale 1.
  const std::vector<Row> expected = {
      {"bgcolor", -100, true, 1, true},
      {"static_back", -3, true, 20, false},
      {"main_back", -2, false, 20, false},
      {"main", 0, false, 20, false},
      {"static", 1, true, 20, false},
      {"static_front", 2, true, 20, false},
      {"main_front", 3, false, 20, false},
      {"static_forefront", 4, true, 20, false},
      {"main_forefront", 5, false, 20, false},
      {"debug", 10, false, 20, false},
      {"edit_spiderweb", 41, false, 1, false},
      {"edit_main", 42, false, 1, false},
      {"brainhud", 45, false, 1, true},
      {"brainfx", 46, false, 1, true},
      {"hud", 50, false, 1, true},
      {"draggable_panel", 53, false, 1, true},
      {"tooltips", 55, false, 1, true},
      {"hudmodal", 60, false, 1, true},
  };
  // Has to stop the test on a mismatch, because the loop below indexes both lists with one
  // counter.
  ASSERT_EQ(rows.size(), expected.size());
  for (size_t i = 0; i < rows.size(); ++i) {
    SCOPED_TRACE(expected[i].name);
    EXPECT_EQ(rows[i].name, expected[i].name);
    EXPECT_EQ(rows[i].priority, expected[i].priority);
    EXPECT_EQ(rows[i].persistent, expected[i].persistent);
    EXPECT_EQ(rows[i].scale, expected[i].scale);
    EXPECT_EQ(rows[i].screen, expected[i].screen);
  }
}

TEST_F(GameModeTest, EndingFadesToBlackForThreeHundredMsThenEndsOnce) {
  CountingMode mode;
  mode.Start(nulls.services);
  mode.RenderFrame();
  EXPECT_TRUE(mode.Fades().empty()) << "the first frame shows no fade";

  mode.endOnUpdate = true;
  // The 16 ms of this step do not count towards the fade, which restarts at its full 300.
  Step(mode, 16);  // sets ending; the fade restarts in this tick
  EXPECT_TRUE(mode.ending);
  EXPECT_EQ(mode.fadeToBlack.remaining, 300);
  std::vector<std::string> alphas;
  for (int ms : {100, 100}) {
    Step(mode, ms);
    mode.RenderFrame();
    // The alpha is 1 - remaining / 300, so 200 left gives 0.333 and 100 left gives 0.667. The long
    // digits in the expected text are those of the float arithmetic. If no fade was drawn, at(0)
    // throws and the test fails.
    alphas.push_back(mode.Fades().at(0));
  }
  EXPECT_THAT(alphas, ElementsAre("rect 0.0 0.0 0.0 0.33333331346511841", "rect 0.0 0.0 0.0 0.66666662693023682"));
  EXPECT_EQ(mode.ends, 0);
  EXPECT_TRUE(mode.active);

  // The third 100 ms uses up the fade, and End runs in that same tick.
  Step(mode, 100);
  EXPECT_EQ(mode.ends, 1);
  EXPECT_FALSE(mode.active);
  EXPECT_FALSE(mode.fadeFromBlack.done) << "fades in when shown again";
}

TEST_F(GameModeTest, FadeFromBlackFallsFromOpaque) {
  CountingMode mode;
  mode.Start(nulls.services);
  // Start leaves this fade finished, so it is restarted by hand. Here the alpha is remaining /
  // 300: 1.0 at once, 0.5 after 150 ms, and no rectangle at all when nothing remains.
  mode.fadeFromBlack.Reset();
  mode.RenderFrame();
  EXPECT_THAT(mode.Fades(), ElementsAre("rect 0.0 0.0 0.0 1.0"));
  Step(mode, 150);
  mode.RenderFrame();
  EXPECT_THAT(mode.Fades(), ElementsAre("rect 0.0 0.0 0.0 0.5"));
  Step(mode, 150);
  mode.RenderFrame();
  EXPECT_TRUE(mode.Fades().empty());
}

TEST_F(GameModeTest, AnOpenModalPausesUpdateButNotFadesOrEnding) {
  CountingMode mode;
  mode.Start(nulls.services);
  TestModal modal;
  LogCapture log;
  // A leftover from an earlier opening; activating the modal has to empty the result before it is
  // shown.
  modal.result["old"] = "x";
  mode.ActivateModal(&modal);
  EXPECT_TRUE(modal.open);
  EXPECT_TRUE(modal.result.empty());
  EXPECT_EQ(modal.opens, 1);
  EXPECT_THAT(log.lines, ElementsAre("~ activating modal ~ "));

  mode.ending = true;
  // The 300 ms fade fits into these 500 ms with at least one tick to spare, so the count of one
  // below also shows that End is not repeated. The modal gets all five ticks, even those after the
  // mode has gone inactive.
  for (int i = 0; i < 5; ++i) Step(mode, 100);
  EXPECT_EQ(mode.updates, 0);
  EXPECT_EQ(modal.updates, 5);
  EXPECT_EQ(mode.ends, 1);
  EXPECT_FALSE(mode.active);

  mode.RenderFrame();
  EXPECT_EQ(modal.draws, 1);
}

TEST_F(GameModeTest, ModalThatClosesIsDroppedAndTheModeUpdatesInTheSameTick) {
  CountingMode mode;
  mode.Start(nulls.services);
  TestModal modal;
  mode.ActivateModal(&modal);
  mode.pauseUnderModal = false;
  Step(mode, 16);
  EXPECT_EQ(mode.updates, 1) << "not paused: updates under the modal";
  modal.closeOnUpdate = true;
  mode.pauseUnderModal = true;
  // The modal closes in its own update and is dropped before the mode decides whether it is
  // paused, so the count goes from 1 to 2 in this tick instead of one tick later.
  Step(mode, 16);
  EXPECT_EQ(mode.activeModal, nullptr);
  EXPECT_EQ(mode.updates, 2);
  EXPECT_EQ(modal.result.at("answer"), "yes");
}

TEST_F(GameModeTest, FramesClearOnlyTheLayersThatAreNotPersistentAndRenderInPriorityOrder) {
  CountingMode mode;
  mode.Start(nulls.services);
  mode.RenderFrame();
  mode.RenderFrame();
  LayerListCanvas& layers = mode.Layers();
  EXPECT_EQ(layers.Find("main")->drawn.size(), 1u);
  EXPECT_EQ(layers.Find("static")->drawn.size(), 2u) << "persistent: kept across frames";
  EXPECT_EQ(layers.Find("edit_main")->viewFrom, "main");
  EXPECT_EQ(layers.Find("brainfx")->viewFrom, "brainhud");
  // Two frames were rendered, yet the list holds 18 names and not 36: it is started afresh for
  // each frame.
  EXPECT_THAT(layers.rendered,
              ElementsAreArray({"bgcolor", "static_back", "main_back", "main", "static", "static_front", "main_front",
                                "static_forefront", "main_forefront", "debug", "edit_spiderweb", "edit_main",
                                "brainhud", "brainfx", "hud", "draggable_panel", "tooltips", "hudmodal"}));
  EXPECT_EQ(layers.renders, 2);
}

// A new canvas already has two layers, one of them "main" with priority 0, so this call is itself
// the second adding and its 7, true and 3 are ignored.
TEST(LayerListCanvas, AddingALayerTwiceKeepsTheFirst) {
  LayerListCanvas canvas;
  canvas.AddLayer("main", 7, true, 3);
  EXPECT_EQ(canvas.Find("main")->priority, 0);
  EXPECT_FALSE(canvas.Find("main")->persistent);
  EXPECT_EQ(canvas.layers.size(), 2u);
}

}  // namespace
