/*
 * Tests three widgets that hold a choice: a slider with notches, a checkbox and a two-way switch.
 * SliderTest puts the game's drawings into the shared state first, because the slider's track and
 * caps are made from them; then a value, a fraction, a drag, the wheel or CycleSelection picks a
 * notch, and tags, tooltips and art are checked. Checkbox and switch tests share a Click helper
 * that presses, steps and releases. Change flags such as SelectionChanged and toggled last for one
 * frame, so they are read before the next step.
 */
#include <gtest/gtest.h>

#include <fstream>
#include <map>
#include <sstream>

#include "GuiTestKit.h"
#include "app/AppState.h"
#include "geometry/svg/SVG.h"
#include "gui/widgets/ZelGuiButton.h"
#include "gui/widgets/ZelGuiCheckbox.h"
#include "gui/widgets/ZelGuiLabel.h"
#include "gui/widgets/ZelGuiSVG.h"
#include "gui/widgets/ZelGuiSlider.h"
#include "gui/widgets/ZelGuiSwitch.h"
#include "gui/widgets/ZelGuiTooltip.h"
#include "render/sprites/PolySprite.h"

namespace {

// The game's own slider drawings, read from the data folder of the source tree.
std::shared_ptr<SVG> GameDrawing(const std::string& name) {
  // A file that can't be opened gives empty text here rather than an error, which is why a test
  // below checks that the drawings have a width.
  std::ifstream in(SourceDir() + "/data/gfx/menus/" + name);
  std::stringstream text;
  text << in.rdbuf();
  auto svg = std::make_shared<SVG>();
  svg->Load(text.str(), 0.5f, 0.5f);
  return svg;
}

class SliderTest : public guitest::GuiTest {
 protected:
  void SetUp() override {
    GuiTest::SetUp();
    shared.State().sliderEmptySvg = GameDrawing("slider_empty.svg");
    shared.State().sliderFillSvg = GameDrawing("slider_fill.svg");
    shared.State().sliderEndSvg = GameDrawing("slider_end.svg");
  }
  std::vector<std::string> Tags(const ZelGuiSlider& s) {
    std::vector<std::string> out;
    for (ZelGuiShape* item : s.notchItems) out.push_back(item->tag);
    return out;
  }
  std::vector<std::string> Titles(const ZelGuiSlider& s) {
    std::vector<std::string> out;
    for (ZelGuiShape* item : s.notchItems) out.push_back(s.FindTooltipFor(item)->GetTitleText());
    return out;
  }
  ZelGuiSlider slider;
};

TEST_F(SliderTest, GameDrawingsGiveTrackAndCaps) {
  for (const auto& svg : {shared.State().sliderEmptySvg, shared.State().sliderFillSvg, shared.State().sliderEndSvg}) {
    EXPECT_GT(svg->width, 0);
  }
  slider.Init(100, 100, 200, 18);
  slider.BuildNotches(0, 0.5f, 1, "", true, true);
  // Two dots per notch, two track pieces from the second notch on, two caps.
  EXPECT_EQ(slider.notchArt.size(), 7u * 2 + 6u * 2);
  ASSERT_EQ(slider.endCaps.size(), 2u);
  EXPECT_EQ(slider.endCaps[0]->Parent(), slider.notchItems.back());
  EXPECT_FLOAT_EQ(slider.endCaps[0]->sprite->GetRotation(), 180);
  EXPECT_EQ(slider.endCaps[1]->Parent(), slider.notchItems.front());
}

TEST_F(SliderTest, NotchValuesAndTexts) {
  slider.Init(0, 0, 200, 18);
  slider.BuildNotches(0, 0.5f, 1, "", true, true);
  // Seven notches from 0 to 1 are 1/6 apart and held rounded to four decimals: EXPECT_FLOAT_EQ
  // would not accept 1/6 itself for 0.1667.
  const std::vector<float> expected{0, 0.1667f, 0.3333f, 0.5f, 0.6667f, 0.8333f, 1};
  ASSERT_EQ(slider.notchValues.size(), 7u);
  for (size_t i = 0; i < 7; ++i) EXPECT_FLOAT_EQ(slider.notchValues[i], expected[i]) << i;
  // The texts are the values cut to four characters, not rounded: 0.1667 gives "0.16" and 0.6667
  // gives "0.66".
  EXPECT_EQ(Tags(slider), (std::vector<std::string>{"0.0", "0.16", "0.33", "0.5", "0.66", "0.83", "1.0"}));
  EXPECT_EQ(Titles(slider), Tags(slider));
  EXPECT_EQ(slider.SelectedNotch(), 3);
  EXPECT_FLOAT_EQ(slider.GetValue(), 0.5f);
  // No caption: the first notch sits 2 pixels in.
  EXPECT_EQ(slider.label, nullptr);
  EXPECT_FLOAT_EQ(slider.notchItems[0]->GetTopLeft().x, 2);

  ZelGuiSlider wide;
  wide.Init(0, 0, 200, 18);
  // With the last argument false the first notch sits one step above the minimum: the step is 200
  // / 7 = 28.5714, and notch 3 is four steps, 114.2857. Cut to four characters that reads "114.".
  wide.BuildNotches(0, 100, 200, "", true, false);
  EXPECT_NEAR(wide.notchValues[0], 28.5714f, 1e-4);
  EXPECT_NEAR(wide.notchValues[3], 114.2857f, 1e-4);
  EXPECT_EQ(Tags(wide)[0], "28.5");
  EXPECT_EQ(Tags(wide)[3], "114.");
}

TEST_F(SliderTest, PercentCaption) {
  slider.Init(0, 0, 200, 18);
  // The trailing % acts as a switch: it is dropped from the caption and turns the tooltip titles
  // into percentages.
  slider.BuildNotches(0, 0.5f, 1, "Volume%", true, true);
  ASSERT_NE(slider.label, nullptr);
  EXPECT_EQ(slider.label->text, "Volume");
  EXPECT_TRUE(slider.percentLabels);
  EXPECT_EQ(Titles(slider)[3], "50%");
  EXPECT_EQ(Titles(slider)[6], "100%");
  EXPECT_EQ(Tags(slider)[3], "0.5");  // tags keep the number text
  for (ZelGuiShape* item : slider.notchItems) {
    ZelGuiTooltip* tip = slider.FindTooltipFor(item);
    EXPECT_EQ(tip->lines.size(), 1u);  // the caption is shown, so no tooltip text
    EXPECT_TRUE(tip->GetFirstLine()->colour.Equals(ZelColor::NewHex(0x7FDE74), true));
  }
  // The caption widens the leading space: max(82, 60 + 16).
  EXPECT_FLOAT_EQ(slider.notchItems[0]->GetTopLeft().x, 82);
}

TEST_F(SliderTest, SetValueSelectsEqualElseNearest) {
  slider.Init(0, 0, 200, 18);
  slider.BuildNotches(0, 0.5f, 1, "", true, true);
  Step([&] { slider.Update(canvas); });
  slider.SetValue(0.5f);
  EXPECT_FALSE(slider.SelectionChanged());
  struct Case {
    float value;
    int notch;
  };
  // Distance decides when no notch is equal: 0.73 is 0.0633 from notch 4 and 0.1033 from notch 5.
  // 0.75 lies midway between 0.6667 and 0.8333 and goes to the lower notch. Values beyond the
  // range, such as -4 and 9, select the end notches.
  for (const Case& c : std::vector<Case>{{0.73f, 4}, {0.8333f, 5}, {-4, 0}, {0.1f, 1}, {0.75f, 4}, {9, 6}}) {
    slider.SetValue(c.value);
    EXPECT_EQ(slider.SelectedNotch(), c.notch) << c.value;
  }
  slider.SetFraction(1);
  EXPECT_EQ(slider.SelectedNotch(), 6);
  slider.SetFraction(-3);
  EXPECT_EQ(slider.SelectedNotch(), 0);
  slider.SetFraction(0.5f);
  EXPECT_EQ(slider.SelectedNotch(), 3);
}

TEST_F(SliderTest, CycleStopsAtTheEnds) {
  slider.Init(0, 0, 200, 18);
  slider.BuildNotches(0, 0.5f, 1, "", true, true);
  slider.SetFraction(1);
  // SetFraction moved the selection from notch 3 to 6 and so set the change flag; with the flag
  // cleared, the next checks can show that a blocked cycle sets nothing.
  slider.ClearFrameFlags();
  EXPECT_FALSE(slider.CycleSelection(1));
  EXPECT_FALSE(slider.SelectionChanged());
  EXPECT_TRUE(slider.CycleSelection(-1));
  EXPECT_TRUE(slider.SelectionChanged());
  EXPECT_EQ(slider.SelectedNotch(), 5);
  slider.SetFraction(0);
  EXPECT_FALSE(slider.CycleSelection(-1));
  EXPECT_EQ(slider.SelectedNotch(), 0);
}

TEST_F(SliderTest, FillFollowsTheValueAndSelectedDotIsWhite) {
  slider.Init(0, 0, 200, 18);
  slider.BuildNotches(0, 0.5f, 1, "", true, true);
  slider.SetFraction(2.0f / 7.0f);  // notch 2
  StepList({&slider});
  for (ZelGuiElement* art : slider.notchArt) {
    // A piece of art belongs to a notch through its parent, so the parent's place in notchItems is
    // the notch number.
    const int notch = static_cast<int>(std::find(slider.notchItems.begin(), slider.notchItems.end(), art->Parent()) -
                                       slider.notchItems.begin());
    // flag marks the filled version of a piece. At notch 1 the filled version shows and the empty
    // one hides; at notch 5 it is the other way round.
    const bool filledPart = art->flag;
    EXPECT_EQ(art->IsShown(), filledPart == (notch <= 2)) << notch;
    if (auto* dot = dynamic_cast<ZelGuiShape*>(art)) {
      EXPECT_EQ(dot->tint.alpha, (dot->IsShown() && notch == 2) ? 1.0f : 0.0f) << notch;
    }
  }
}

TEST_F(SliderTest, DragAcrossNotchesAndWheel) {
  slider.Init(100, 100, 200, 18);
  slider.BuildNotches(0, 0.5f, 1, "", true, true);
  StepList({&slider});
  const Vector2 n1 = slider.notchItems[1]->GetTopLeft();
  MoveMouse(n1.x + 9, n1.y + 9);
  Press();
  StepList({&slider});
  EXPECT_TRUE(slider.SelectionChanged());
  EXPECT_EQ(slider.SelectedNotch(), 1);
  const Vector2 n2 = slider.notchItems[2]->GetTopLeft();
  // The button stays down while the pointer moves, so this is a drag onto the next notch, not a
  // second click.
  MoveMouse(n2.x + 9, n2.y + 9);
  StepList({&slider});
  EXPECT_TRUE(slider.SelectionChanged());
  EXPECT_EQ(slider.SelectedNotch(), 2);
  Release();
  StepList({&slider});
  EXPECT_FALSE(slider.SelectionChanged());

  GameInput().WheelMoved(1);
  StepList({&slider});
  EXPECT_EQ(slider.SelectedNotch(), 3);
  EXPECT_TRUE(slider.SelectionChanged());
  // Away from the slider the wheel does nothing.
  MoveMouse(700, 500);
  // The pointer leaves in a step of its own, so the wheel turn after it finds the slider no longer
  // under the mouse.
  StepList({&slider});
  GameInput().WheelMoved(1);
  StepList({&slider});
  EXPECT_EQ(slider.SelectedNotch(), 3);
}

TEST_F(SliderTest, VerticalSliderStacksUpward) {
  slider.Init(100, 100, 70, 170);
  slider.itemSize = Vector2{18, 18};
  slider.BuildNotches(0, 0.5f, 1, "Speed", false, true);
  ASSERT_EQ(slider.notchItems.size(), 7u);
  // y grows downward, so the higher notch has the smaller y.
  EXPECT_LT(slider.notchItems[1]->GetTopLeft().y, slider.notchItems[0]->GetTopLeft().y);
  EXPECT_FLOAT_EQ(slider.label->position.y, 20);
  EXPECT_FLOAT_EQ(slider.label->GetAnchorMode().x, 2);
}

class CheckboxTest : public guitest::GuiTest {
 protected:
  void Click(ZelGuiElement& e) {
    const Vector2 t = e.GetTopLeft();
    MoveMouse(t.x + 5, t.y + 5);
    Press();
    StepList({&e});
    // No step follows the release: toggled, set by the press, can still be read after Click, and
    // the next step sees the button up.
    Release();
  }
  ZelGuiCheckbox box;
};

TEST_F(CheckboxTest, ClicksToggleWithColours) {
  box.Init(100, 100);
  EXPECT_TRUE(box.size.EqualsXY(20, 20));
  // The mark is four fifths of the box: 20 gives 16, and 30 gives 24 further down.
  EXPECT_TRUE(box.mark->size.EqualsXY(16, 16));
  Click(box);
  EXPECT_TRUE(box.checked);
  EXPECT_TRUE(box.toggled);
  EXPECT_TRUE(box.colour.Equals(ZelColor::NewHex(0x9BC53D), true));
  EXPECT_TRUE(box.border.colour.Equals(box.markColour, true));
  Click(box);
  EXPECT_FALSE(box.checked);
  // toggled reports a change in either direction, so it is true here though the box is now
  // unchecked.
  EXPECT_TRUE(box.toggled);
  EXPECT_NEAR(box.border.colour.rgb.x, 0.32f, 1e-6);
  EXPECT_FLOAT_EQ(box.mark->colour.rgb.x, 0.05f);
  StepList({&box});
  EXPECT_FALSE(box.toggled);

  box.SetBoxSize(30);
  EXPECT_TRUE(box.size.EqualsXY(30, 30));
  EXPECT_TRUE(box.mark->size.EqualsXY(24, 24));
}

TEST_F(CheckboxTest, UnclickableAndDisabledBoxes) {
  box.Init(100, 100);
  box.clickable = false;
  Click(box);
  EXPECT_FALSE(box.checked);
  EXPECT_FALSE(box.toggled);

  box.clickable = true;
  box.checked = true;
  box.disabled = true;
  Click(box);
  // Disabling keeps the checked state but shows the box in its off colour.
  EXPECT_TRUE(box.checked);
  EXPECT_FALSE(box.Button()->enabled);
  EXPECT_TRUE(box.colour.Equals(box.offColour, true));
}

TEST_F(CheckboxTest, LockedSwitchKeepsItsHalf) {
  ZelGuiSwitch sw;
  sw.Build(100, "LOAD", "SAVE", "fake");
  sw.position.y = 100;
  StepList({&sw});
  EXPECT_FLOAT_EQ(sw.halves[1]->position.x, 190);
  EXPECT_TRUE(sw.halves[0]->colour.Equals(ZelColor(0.5f, 0.5f, 0.5f, 1), true));
  Click(sw);
  EXPECT_EQ(sw.activeHalf, 1);
  Click(sw);
  EXPECT_EQ(sw.activeHalf, 0);

  // The lock stops both ways to switch, the click and a direct Toggle call, and leaves half 0
  // active.
  sw.locked = true;
  Click(sw);
  EXPECT_EQ(sw.activeHalf, 0);
  sw.Toggle();
  EXPECT_EQ(sw.activeHalf, 0);
  EXPECT_TRUE(sw.labels[0]->IsShown());
  EXPECT_FALSE(sw.Button()->highlight);
  // Both captions are drawn: the reachable one as usual, the other greyed.
  const size_t before = rec.backend.Records().size();
  sw.Draw(Layer("hud"));
  std::map<std::string, ZelColor> drawn;
  const auto& records = rec.backend.Records();
  for (size_t i = before; i < records.size(); ++i) {
    const DrawRecord& r = records[i];
    if (r.op == DrawOp::Text) drawn[r.text] = ZelColor(r.r, r.g, r.b, r.alpha);
  }
  ASSERT_EQ(drawn.count("LOAD"), 1u);
  ASSERT_EQ(drawn.count("SAVE"), 1u) << "the locked half's caption is not drawn";
  // labelColours goes by state, not by half: entry 1 is the active colour, so LOAD takes it while
  // half 0 is active.
  EXPECT_TRUE(drawn["LOAD"].Equals(sw.labelColours[1], false));
  EXPECT_TRUE(drawn["SAVE"].Equals(sw.lockedLabelColour, false));
  EXPECT_FALSE(sw.lockedLabelColour.Equals(sw.labelColours[0], true)) << "locked reads like a free half";
  sw.locked = false;
  sw.Toggle();
  EXPECT_EQ(sw.activeHalf, 1);
}

}  // namespace
