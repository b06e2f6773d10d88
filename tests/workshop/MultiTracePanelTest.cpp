/*
 * Tests the panel that draws one trace per selected biobit, driven through a whole editor window.
 * The fixture places six somas and lets them get their traces. A test then changes the selection,
 * the mouse or the wheel, ticks the window, and reads the slots, graphs and stimulation strip that
 * result. Slots keep their place between selections, so the order of the selections within a test
 * matters.
 */
#include "workshop/panels/NeuronMultiTracePanel.h"

#include <gtest/gtest.h>

#include <vector>

#include "gui/GraphData.h"
#include "gui/widgets/ZelGuiGraph.h"
#include "gui/widgets/ZelGuiLabel.h"
#include "workshop/BrainEditorKit.h"
#include "workshop/panels/CircuitPanels.h"
#include "workshop/panels/ExpandButton.h"
#include "workshop/panels/NeuronGraphs.h"
#include "support/BiobitTestAccess.h"

namespace {

class MultiTracePanelTest : public braintest::BrainEditorTest {
 protected:
  void SetUp() override {
    BrainEditorTest::SetUp();
    // The coordinates of each tile sum to zero: i = 0 gives (-3, 3, 0) and i = 5 gives (2, -2, 0),
    // six different tiles in one line.
    for (int i = 0; i < 6; ++i) somas.push_back(Soma(T(i - 3, 3 - i, 0)));
    MoveMouse(5, 5);
    Tick();  // every biobit gets its trace
  }
  NeuronMultiTracePanel& Panel() { return *window->TracePanel(); }
  // Takes indexes into somas, not biobit ids.
  void Select(const std::vector<int>& which) {
    std::vector<int> ids;
    for (int i : which) ids.push_back(somas[i]->Id());
    window->SetSelection(ids);
    Tick();
  }
  std::vector<float> GraphHeights() {
    std::vector<float> out;
    for (ZelGuiGraph* g : Panel().slotGraphs) {
      if (g != nullptr) out.push_back(g->size.y);
    }
    return out;
  }

  std::vector<Biobit*> somas;
};

TEST_F(MultiTracePanelTest, TracesShareTheAreaEvenly) {
  struct Case {
    std::vector<int> selected;
    bool tall;
    float each;
  };
  // The area is 162 px high when short and 372 when tall. Each trace gets a whole number of
  // pixels: 162 / 5 = 32.4 gives 32, 372 / 5 = 74.4 gives 74.
  for (const Case& c : std::vector<Case>{
           {{0, 1, 2}, false, 54}, {{0, 1, 2, 3, 4}, false, 32}, {{0, 1, 2}, true, 124}, {{0, 1, 2, 3, 4}, true, 74}}) {
    Panel().SetExpanded(c.tall);
    EXPECT_EQ(Panel().expandButton->expanded, c.tall);
    Select(c.selected);
    Tick();
    EXPECT_EQ(GraphHeights(), std::vector<float>(c.selected.size(), c.each)) << c.selected.size() << " " << c.tall;
    EXPECT_EQ(Panel().TraceArea().size.y, c.tall ? 372 : 162);
  }
  Panel().SetExpanded(false);
  EXPECT_FALSE(Panel().expandButton->expanded);
  Select({0, 1, 2, 3, 4, 5});
  // Six traces get 162 / 6 = 27 px each, stacked downwards from 24, while their labels run across
  // in one row.
  float y = 24;
  for (int i = 0; i < 6; ++i) {
    EXPECT_EQ(Panel().slotLabels[i]->position.x, 42 + 150 * i);
    EXPECT_EQ(Panel().slotGraphs[i]->position.y, y);
    y += 27;
  }
}

TEST_F(MultiTracePanelTest, SlotsKeepTheirColoursAndFreedOnesAreReused) {
  Select({0, 1, 2});
  const ZelColor second = Panel().slotGraphs[1]->lineColour;
  EXPECT_EQ(Panel().slotLabels[0]->colour.GetR(), 0xE8 / 255.0f);
  // Dropping the first biobit frees slot 0, marked by id 0 and a null graph. The others must not
  // move up, or their traces would change colour.
  Select({1, 2});
  EXPECT_EQ(Panel().slots[0].biobitId, 0);
  EXPECT_EQ(Panel().slotGraphs[0], nullptr);
  EXPECT_EQ(Panel().slots[1].biobitId, somas[1]->Id());
  EXPECT_EQ(Panel().slotGraphs[1]->lineColour.GetG(), second.GetG());
  EXPECT_EQ(Panel().CountTraces(), 2);
  Select({1, 2, 3});
  EXPECT_EQ(Panel().slots[0].biobitId, somas[3]->Id());
  EXPECT_EQ(Panel().slots[0].series, window->TraceOf(somas[3]->Id()));
  EXPECT_TRUE(somas[3]->Tile()->highlighted);

  // A biobit without a series takes no slot.
  NeuronMultiTracePanel bare;
  bare.Init(0, 0, 1024, 190, 0);
  bare.Build();
  bare.AddTrace(somas[0], nullptr);
  EXPECT_EQ(bare.CountTraces(), 0);
  EXPECT_EQ(logLines.back(), "ERROR: Trying to display biobit that has no graph data!");
}

TEST_F(MultiTracePanelTest, TheBandMarksWhenAnyShownBiobitWasDriven) {
  Select({0, 1, 2});
  StimulationGraph& strip = *Panel().stimulationStrip;
  EXPECT_EQ(strip.position.x, 4);
  EXPECT_EQ(strip.position.y, 24);
  EXPECT_EQ(strip.size.y, 162);
  // A new trace starts the band afresh, sweeping in step with it.
  EXPECT_EQ(strip.series.cursor, window->TraceOf(somas[2]->Id())->cursor);

  struct Case {
    int light;
    int stimulation;  // of the biobit in slot 1
    bool band;
    float flag;
  };
  // Light 1 or positive stimulation gives flag 0, light 2 or negative stimulation gives 2, and 0
  // wins when both hold, as in the last case.
  for (const Case& c : std::vector<Case>{
           {0, 0, false, -1}, {1, 0, true, 0}, {2, 0, true, 2}, {0, 2, true, 0}, {0, -2, true, 2}, {2, 2, true, 0}}) {
    brain.optogeneticsLight = c.light;
    somas[1]->stimulation = c.stimulation;
    // As many samples as the last slot's biobit has history entries.
    BiobitTestAccess::SetVoltageHistory(*somas[0], std::vector<float>(7, -70));
    BiobitTestAccess::SetVoltageHistory(*somas[2], std::vector<float>(3, -70));
    const int before = strip.series.cursor;
    Tick();
    // The cursor wraps at 800, so 800 is added before the remainder: from 799 to 2 is (2 - 799 +
    // 800) % 800 = 3.
    EXPECT_EQ((strip.series.cursor - before + 800) % 800, 3) << c.light << " " << c.stimulation;
    // The newest sample lies one behind the cursor; adding 799 steps back by one without going
    // negative at cursor 0.
    const Vector3& last = strip.series.samples[static_cast<size_t>((strip.series.cursor + 799) % 800)];
    EXPECT_EQ(last.x, c.band ? 162.0f : 1.0f) << c.light << " " << c.stimulation;
    EXPECT_EQ(last.z, c.flag) << c.light << " " << c.stimulation;
    EXPECT_EQ(last.y, -20);
  }
  EXPECT_EQ(strip.size.x, 1024 - 8);
  Panel().SetExpanded(true);
  EXPECT_EQ(strip.size.y, 372);
}

TEST_F(MultiTracePanelTest, TheHoverLineAndTheWheel) {
  Select({0, 1});
  const float top = 768 - 190;
  struct Case {
    float x, y;
    bool line;
  };
  // The line shows strictly inside the trace area, x from 4 to 1020 and y from 24 to 186 below the
  // panel's top. A point on an edge hides it.
  for (const Case& c : std::vector<Case>{{300, top + 100, true},
                                         {4, top + 100, false},
                                         {300, top + 24, false},
                                         {300, top + 186, false},
                                         {1020, top + 100, false},
                                         {1019, top + 185, true}}) {
    MoveMouse(c.x, c.y);
    Tick();
    EXPECT_EQ(Panel().hoverLine->IsShown(), c.line) << c.x << ", " << c.y - top;
    if (c.line) {
      EXPECT_EQ(Panel().hoverLine->position.x, c.x);
    }
  }
  MoveMouse(300, top + 100);
  Tick(30);  // faded in: its button answers
  const int before = window->GetTraceWindow();
  ASSERT_EQ(before, 800);
  GameInput().WheelMoved(1);
  Tick();
  EXPECT_EQ(window->GetTraceWindow(), 750);
  EXPECT_EQ(Panel().stimulationStrip->series.window, 750);
  // Each notch takes 50 off the window. Twenty more from 750 would pass below zero, so it stops at
  // 100, and the 30 notches back stop at 800.
  for (int i = 0; i < 20; ++i) {
    GameInput().WheelMoved(1);
    Tick();
  }
  EXPECT_EQ(window->GetTraceWindow(), 100);
  GameInput().WheelMoved(-30);
  Tick();
  EXPECT_EQ(window->GetTraceWindow(), 800);

  // Its expand button flips the tall traces, and its icon follows.
  MoveMouse(19, top + 15);
  Tick();
  Press(1);
  Tick();
  Release(1);
  Tick();
  EXPECT_TRUE(window->TracesExpanded());
  EXPECT_TRUE(Panel().expandButton->expanded);
}

}  // namespace
