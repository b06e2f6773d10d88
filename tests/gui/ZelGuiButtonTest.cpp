/*
 * Checks how a button on a GUI shape turns mouse state into hover, press, release and click flags,
 * and what follows from them: highlight, tint and sounds. The tests set the mouse with MoveMouse,
 * Press and Release, which the button sees only when StepList or Step runs an update. The flags
 * are then read as a five-character text, so a whole press can be followed frame by frame. The
 * sound tests read the channels of the "buttons" group instead.
 */
#include <gtest/gtest.h>

#include "GuiTestKit.h"
#include "app/sound/SoundGroup.h"
#include "gui/widgets/ZelGuiButton.h"
#include "gui/widgets/ZelGuiShape.h"

namespace {

class ButtonTest : public guitest::GuiTest {
 protected:
  void SetUp() override {
    GuiTest::SetUp();
    box.Init(100, 100, 50, 40, 0);
    box.AddButton(true);
    b = box.Button();
  }
  // Flags as a short text: hover, hit, held, released, clicked.
  std::string Flags() const {
    std::string s;
    s += b->pointer.hover ? 'v' : '-';
    s += b->pointer.hit ? 'h' : '-';
    s += b->pointer.held ? 'H' : '-';
    s += b->pointer.released ? 'r' : '-';
    s += b->pointer.clicked ? 'c' : '-';
    return s;
  }
  // One update; returns the flags after it.
  std::string Frame() {
    StepList({&box});
    return Flags();
  }
  ZelGuiShape box;
  // Points at the button that box holds, so it is of use only as long as box keeps that button.
  ZelGuiButton* b = nullptr;
};

// hit, released and clicked last a single frame, while held stays on as long as the mouse is down
// over the button. The repeated Frame calls tell the two sorts apart.
TEST_F(ButtonTest, PressAndReleaseInside) {
  MoveMouse(120, 120);
  EXPECT_EQ(Frame(), "v----");
  Press();
  EXPECT_EQ(Frame(), "vhH--");
  EXPECT_EQ(Frame(), "v-H--");
  Release();
  EXPECT_EQ(Frame(), "v--rc");
  EXPECT_EQ(Frame(), "v----");
}

// held only needs the mouse to be down over the button, so it comes back on re-entry. A click
// needs more: a press that began on the button and never left it.
TEST_F(ButtonTest, LeavingOrEnteringDuringAPressGivesNoClick) {
  MoveMouse(120, 120);
  Press();
  Frame();
  MoveMouse(300, 300);
  EXPECT_EQ(Frame(), "-----");
  MoveMouse(120, 120);
  EXPECT_EQ(Frame(), "v-H--");
  Release();
  EXPECT_EQ(Frame(), "v--r-");  // the press left the button: no click

  // Pressed outside, released inside: a release, no click.
  MoveMouse(10, 10);
  Press();
  Frame();
  MoveMouse(120, 120);
  EXPECT_EQ(Frame(), "v-H--");
  Release();
  EXPECT_EQ(Frame(), "v--r-");
}

TEST_F(ButtonTest, InactiveWhileFadingDisabledOrBusy) {
  MoveMouse(120, 120);
  box.SetAlpha(0.98f);
  // Fading this slowly leaves the alpha near 0.98 after the update, so the button is still tested
  // as not fully shown.
  box.fade.speed = 0.0001f;
  EXPECT_EQ(Frame(), "-----");
  box.SetAlpha(1);
  b->enabled = false;
  EXPECT_EQ(Frame(), "-----");
  b->enabled = true;
  // The busy mark has to be set inside the step and before the update that reads it, which
  // StepList leaves no room for.
  Step([&] {
    MarkGuiBusy();
    box.Update(canvas);
  });
  EXPECT_EQ(Flags(), "-----");
  b->respectBusy = false;
  Step([&] {
    MarkGuiBusy();
    box.Update(canvas);
  });
  EXPECT_EQ(Flags(), "v----");
}

// Scale grows the area about its centre (125, 120): doubled, it spans (75, 80) to (175, 160), so
// (76, 81) is inside and x = 75 is on the edge. A margin of 5 widens it to (95, 95) to (155, 145).
TEST_F(ButtonTest, HitRectangleEdgesScaleAndMargin) {
  struct Case {
    float scale, margin, x, y;
    bool inside;
  };
  // The box spans (100, 100) to (150, 140); edges are outside.
  const Case cases[] = {
      {1, 0, 100, 120, false}, {1, 0, 100.5f, 120, true}, {1, 0, 150, 120, false},
      {2, 0, 76, 81, true},    {2, 0, 75, 120, false},    {1, 5, 96, 96, true},
  };
  for (const Case& c : cases) {
    b->hitArea.scale = c.scale;
    b->hitArea.margin = c.margin;
    MoveMouse(c.x, c.y);
    Frame();
    EXPECT_EQ(b->pointer.hover, c.inside) << c.scale << " " << c.margin << " " << c.x << "," << c.y;
  }
}

TEST_F(ButtonTest, PassiveAndRightButtons) {
  MoveMouse(120, 120);
  b->passive = true;
  Press();
  EXPECT_EQ(Frame(), "v----");
  // Lets go and runs one update, so that no press is carried into the next part.
  Release();
  Frame();
  b->passive = false;
  b->leftButton = false;
  b->rightButton = true;
  Press(1);
  EXPECT_EQ(Frame(), "v----");
  Release(1);
  Frame();
  Press(2);
  EXPECT_EQ(Frame(), "vhH--");
  EXPECT_EQ(Frame(), "v--rc");  // still held down: the right press lasts one frame
}

TEST_F(ButtonTest, HighlightEasesAndTintsTheOwner) {
  MoveMouse(120, 120);
  Frame();
  EXPECT_NEAR(b->highlightColour.alpha, 0.05f, 1e-5);  // 0.25 x 0.4 x 0.5
  EXPECT_FLOAT_EQ(box.tint.alpha, b->highlightColour.alpha);
  // The flash sets the highlight to 1, and the next update takes it a fifth (0.4 x 0.5) of the way
  // back to the hover level 0.25: 1 - 0.75 x 0.2 = 0.85.
  b->FlashPress();
  Frame();
  EXPECT_NEAR(b->highlightColour.alpha, 1 - 0.75f * 0.2f, 1e-5);
  box.HideNow();
  // Read without another update: HideNow itself must clear the flags.
  EXPECT_EQ(Flags(), "-----");
}

TEST_F(ButtonTest, ShapeDrawsItsHighlightOnce) {
  MoveMouse(120, 120);
  // Five updates bring the highlight to about 0.25 x (1 - 0.8^5) = 0.17, enough to be drawn.
  for (int i = 0; i < 5; ++i) Frame();
  box.colour.alpha = 0;  // the shape itself is not drawn
  box.DrawAll(Layer("hud"));
  EXPECT_EQ(RecordsOf(DrawOp::Quads).size(), 1u);
}

TEST_F(ButtonTest, HoverAndPressSoundsPlayInTheButtonsGroup) {
  ClearSoundGroups();
  CreateSoundGroups();
  // Empty assets are enough, since the tests only compare which asset was played.
  auto hover = std::make_shared<SoundAsset>();
  auto press = std::make_shared<SoundAsset>();
  // The default sounds are in place before AddButton, so the button has them from the start.
  shared.State().buttonHoverSound = hover;
  shared.State().buttonSelectSound = press;
  ZelGuiShape sounding;
  sounding.Init(0, 0, 40, 40, 0);
  sounding.AddButton(false);
  EXPECT_EQ(sounding.Button()->sounds.hover, hover);
  auto played = [] {
    std::vector<SoundRef> out;
    for (auto& [channel, sound] : FindSoundGroup("buttons")->channelSounds) out.push_back(sound);
    return out;
  };
  MoveMouse(10, 10);
  StepList({&sounding});
  EXPECT_EQ(played(), std::vector<SoundRef>{hover});
  StepList({&sounding});  // still hovering: no second hover sound
  EXPECT_EQ(played().size(), 1u);
  Press();
  StepList({&sounding});
  EXPECT_EQ(played(), (std::vector<SoundRef>{hover, press}));
  ClearSoundGroups();
}

// The title screen, its options and the world map are built before the
// start-up loads the default sounds: their buttons must still sound, while
// a button whose sound was taken away stays silent.
TEST_F(ButtonTest, ButtonsMadeBeforeTheDefaultSoundsLoadTakeThemOnceLoaded) {
  ClearSoundGroups();
  CreateSoundGroups();
  shared.State().buttonHoverSound = nullptr;
  shared.State().buttonSelectSound = nullptr;
  ZelGuiShape early, silent;
  early.Init(0, 0, 40, 40, 0);
  early.AddButton(false);
  silent.Init(0, 0, 40, 40, 0);
  silent.AddButton(false);
  // A sound taken away must stay distinct from one not loaded yet. If both were just null, this
  // button would pick up the defaults as well.
  silent.Button()->sounds.ClearHover();
  silent.Button()->sounds.ClearPress();

  auto hover = std::make_shared<SoundAsset>();
  auto press = std::make_shared<SoundAsset>();
  shared.State().buttonHoverSound = hover;
  shared.State().buttonSelectSound = press;
  // Starts with an update away from the shape, so that moving in counts as a new hover, and ends
  // with a release, so that the next shape starts with the mouse up.
  auto playedBy = [this](ZelGuiShape& shape) {
    FindSoundGroup("buttons")->channelSounds.clear();
    MoveMouse(300, 300);
    StepList({&shape});
    MoveMouse(10, 10);
    Press();
    StepList({&shape});
    Release();
    StepList({&shape});
    std::vector<SoundRef> out;
    for (auto& [channel, sound] : FindSoundGroup("buttons")->channelSounds) out.push_back(sound);
    return out;
  };
  EXPECT_EQ(playedBy(early), (std::vector<SoundRef>{hover, press}));
  EXPECT_TRUE(playedBy(silent).empty());
  ClearSoundGroups();
}

}  // namespace
