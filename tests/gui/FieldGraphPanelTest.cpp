/*
 * Tests three parts of the GUI against simulated input and recorded drawing: an editable field
 * with its table, a sweeping graph with its sample store, and a draggable panel. Field edits run
 * from a click, which takes the keyboard, through typed characters to a commit that releases it.
 * Graph samples go into a ring of 800 that the graph turns into line segments and ovals. The panel
 * tests move the mouse between updates and check the resulting position, visibility and draw
 * layer.
 */
#include <gtest/gtest.h>

#include "GuiTestKit.h"
#include "app/Key.h"
#include "gui/modals/DraggablePanel.h"
#include "gui/GraphData.h"
#include "gui/widgets/ZelGuiButton.h"
#include "gui/widgets/ZelGuiField.h"
#include "gui/widgets/ZelGuiGraph.h"
#include "gui/widgets/ZelGuiTextBox.h"

namespace {

class FieldTest : public guitest::GuiTest {
 protected:
  void SetUp() override {
    GuiTest::SetUp();
    field.Build(100, 100, 120, 30, "fake", 8, true);
    field.valueText = "50";
  }
  // Press and release each get an update, so the field sees both edges of the click.
  void ClickAt(float x, float y) {
    MoveMouse(x, y);
    Press();
    StepList({&field});
    Release();
    StepList({&field});
  }
  void ClickField() { ClickAt(110, 110); }
  void Type(const std::string& text) {
    // A step after each character lets the box consume it before the next one is queued.
    for (char c : text) {
      GameInput().TypedChar(c);
      StepList({&field});
    }
  }
  void Hit(int code) {
    Press(code);
    StepList({&field});
    Release(code);
  }
  ZelGuiField field;
};

TEST_F(FieldTest, EditsCommitAndClampWithRange) {
  field.range = Vector2{0, 100};
  struct Case {
    const char* typed;
    const char* value;
  };
  // The first two cases clamp to the ends of the range; 42.7 shows that the fraction is cut off,
  // since rounding would give 43.
  for (const Case& c : std::vector<Case>{{"250", "100"}, {"-5", "0"}, {"42.7", "42"}}) {
    ClickField();
    EXPECT_TRUE(field.textBox->active);
    EXPECT_EQ(Key::Owner(), field.textBox->ownerName);
    Type(c.typed);
    bool changedSeen = false;
    Press(13);
    // The flag is read inside the step, straight after the update that commits, so the check does
    // not depend on it outlasting the frame.
    Step([&] {
      UpdateGuiList(canvas, {&field});
      changedSeen = field.changed;
    });
    Release(13);
    EXPECT_EQ(field.valueText, c.value) << c.typed;
    EXPECT_TRUE(changedSeen);
    EXPECT_FALSE(field.textBox->active);
    EXPECT_EQ(Key::Owner(), "");
  }
}

TEST_F(FieldTest, EmptyEditKeepsValueAndUnitsShow) {
  ClickField();
  // Starting an edit empties the box but leaves valueText at 50, which is what an empty edit falls
  // back to.
  EXPECT_EQ(field.textBox->Text(), "");
  ClickAt(700, 500);  // a click elsewhere ends the edit
  EXPECT_EQ(field.valueText, "50");
  EXPECT_FALSE(field.changed);
  // A percent sign joins the number directly; a unit such as mV is set off by a space.
  field.SetUnit("%");
  EXPECT_EQ(field.textBox->Text(), "50%");
  field.SetUnit("mV");
  EXPECT_EQ(field.textBox->Text(), "50 mV");

  // A second click while editing neither empties the box again nor moves the keyboard.
  ClickField();
  Type("7");
  ClickField();
  EXPECT_EQ(field.textBox->Text(), "7");
  Hit(27);  // Escape commits like Enter
  EXPECT_EQ(field.valueText, "7");
}

TEST_F(FieldTest, EnterForAnotherOwnerIsIgnored) {
  ClickField();
  Type("9");
  // Taking the keyboard away in mid-edit leaves the box active but deaf to Enter.
  Key::SetOwner("someone else");
  Hit(13);
  EXPECT_TRUE(field.textBox->active);
  // The owner outlives the field, so it is cleared to keep it out of later tests.
  Key::ClearOwner();
}

TEST_F(FieldTest, TableCellsFollowTheGrid) {
  ZelGuiTable table;
  // Four columns of 300 / 4 = 75 and three rows of 100 / 3 = 33.33. Column 2, row 1 therefore
  // starts at (150, 33.33) inside the table, and the table's own y of 20 makes the top 53.33 on
  // screen.
  table.Build(10, 20, 300, 100, 4, 3);
  ZelGuiShape cell;
  table.SetCell(2, 1, &cell);
  EXPECT_EQ(table.GetCell(2, 1), &cell);
  // Columns run from 0 to 3, so 4 is out of range and gives null.
  EXPECT_EQ(table.GetCell(4, 0), nullptr);
  EXPECT_FLOAT_EQ(cell.position.x, 150);
  EXPECT_NEAR(cell.position.y, 33.33f, 0.01f);
  EXPECT_FLOAT_EQ(cell.size.x, 75);
  EXPECT_NEAR(cell.size.y, 33.33f, 0.01f);
  EXPECT_NEAR(cell.GetTopLeft().y, 53.33f, 0.01f);
  // Cells that were not set by hand exist as well.
  EXPECT_NE(table.GetCell(0, 0), nullptr);
}

class GraphTest : public guitest::GuiTest {
 protected:
  void SetUp() override {
    GuiTest::SetUp();
    sweep.Init();
    graph.Init(0, 0, 800, 100, -100, 50, &sweep);
  }
  int Lines() { return static_cast<int>(RecordsOf(DrawOp::Lines).size()); }
  GraphDataSweep sweep;
  ZelGuiGraph graph;
};

TEST_F(GraphTest, SweepWindowCursorAndMarks) {
  // The window is held between 100 and 800 samples and occupies the end of the ring, so its first
  // index is 800 minus its size: 700 here.
  sweep.SetWindow(50);
  EXPECT_EQ(sweep.GetWindow(), 100);
  EXPECT_EQ(sweep.GetCursor(), 700);
  sweep.SetWindow(5000);
  EXPECT_EQ(sweep.GetWindow(), 800);
  sweep.SetWindow(200);
  // The sample goes into the last slot, 799. The cursor then wraps to the window's start, 800 -
  // 200 = 600, and the slot there becomes a gap with z = -1.
  sweep.SetCursor(799);
  sweep.AddSample(1, 5, 0);
  EXPECT_EQ(sweep.GetCursor(), 600);
  EXPECT_FLOAT_EQ(sweep.samples[600].z, -1);
  EXPECT_FLOAT_EQ(sweep.samples[799].y, 5);

  sweep.samples[2].z = 2;
  // Passing true clears the other marks, so the 2 in sample 2 becomes 0, but a gap must keep its
  // -1 or lines would be drawn across it.
  Vector3* marked = sweep.MarkSample(3, true);
  ASSERT_NE(marked, nullptr);
  EXPECT_FLOAT_EQ(sweep.samples[3].z, 1);
  EXPECT_FLOAT_EQ(sweep.samples[2].z, 0);
  EXPECT_FLOAT_EQ(sweep.samples[600].z, -1);  // gaps stay
  EXPECT_EQ(sweep.MarkSample(800, false), nullptr);
}

TEST_F(GraphTest, FlatRunsMergeIntoLongSegments) {
  for (int i = 0; i < 800; ++i) sweep.AddSample(1.5f, 0, 0);
  graph.DrawAll(Layer("hud"));
  // Two short one-pixel segments while the width is still 0, then one
  // segment per 120 samples and the last.
  EXPECT_EQ(Lines(), 2);
  // Six runs of 120 cover 720 of the 800 samples; the final 1 is the shorter rest.
  EXPECT_EQ(graph.segmentsDrawn, 2 + 6 + 1);
  // The range runs from -100 to 50 with 50 at the top, so zero lies a third of the way down the
  // 100 pixels.
  EXPECT_FLOAT_EQ(graph.ValueToY(0), 50 * 100.0f / 150);
}

TEST_F(GraphTest, GapsSplitAndMarkersShow) {
  for (int i = 0; i < 800; ++i) sweep.AddSample(1, 0, 0);
  sweep.samples[400].z = -1;
  sweep.samples[200].z = 1;
  graph.DrawAll(Layer("hud"));
  const float dx = 1;  // 800 pixels for 800 samples
  for (const DrawRecord& r : RecordsOf(DrawOp::Lines)) {
    ASSERT_EQ(r.vertices.size(), 2u);
    // No line crosses from sample 399 (x 398) to sample 400 (x 399).
    EXPECT_FALSE(r.vertices[0].x < 398.5f + dx * 0.5f && r.vertices[1].x > 399.5f) << r.vertices[0].x;
  }
  const auto ovals = RecordsOf(DrawOp::Oval);
  // A single marked sample accounts for two ovals.
  ASSERT_EQ(ovals.size(), 2u);
  EXPECT_FLOAT_EQ(ovals[0].rect[2], 8);
}

TEST_F(GraphTest, WideSegmentsLightenAndEmptyRangeIsSafe) {
  for (int i = 0; i < 800; ++i) sweep.AddSample(100, 0, 0);
  graph.lightenWide = true;
  graph.DrawAll(Layer("hud"));
  // Wide segments go halfway to white: 0.3 becomes 0.65 and 0.6 becomes 0.8.
  EXPECT_FLOAT_EQ(graph.workColour.rgb.x, 0.5f * 0.3f + 0.5f);
  EXPECT_FLOAT_EQ(graph.workColour.rgb.y, 0.5f * 0.6f + 0.5f);

  ZelGuiGraph flat;
  // Equal limits make a range of zero. The scale must become 0, as dividing the height by the
  // range would put infinite or undefined values into the vertices.
  flat.Init(0, 0, 800, 100, 5, 5, &sweep);
  flat.DrawAll(Layer("hud"));
  EXPECT_FLOAT_EQ(flat.yScale, 0);
  for (const DrawRecord& r : rec.backend.Records()) {
    for (const auto& v : r.vertices) EXPECT_TRUE(std::isfinite(v.y));
  }
}

class PanelTest : public guitest::GuiTest {
 protected:
  void SetUp() override {
    GuiTest::SetUp();
    roots.WriteData("gfx/menus/icon_close.png", guitest::PngBytes(16, 16));
    roots.WriteData("gfx/menus/icon_cell.png", guitest::PngBytes(16, 16));
    panel.Init(100, 100, 300, 400, 0);
    panel.BuildHeader("Cell", "icon_cell.png", 0.5f);
    panel.AddBody(200);
    // Canvas and device take the same size, which the drag limits below are computed from.
    canvas.Resize(1024, 768);
    Gfx::SetDeviceSize(1024, 768);
  }
  DraggablePanel panel;
};

TEST_F(PanelTest, DragIsClampedOnScreen) {
  StepList({&panel});
  // The strip is grabbed 50 pixels right of and 10 below the panel's corner.
  MoveMouse(150, 110);
  Press();
  StepList({&panel});
  MoveMouse(-450, 110);
  StepList({&panel});
  // Unclamped, x would be -500. The limit is 60 - 300 = -240, which leaves 60 pixels of the panel
  // within reach.
  EXPECT_FLOAT_EQ(panel.position.x, -240);
  MoveMouse(5000, 5000);
  StepList({&panel});
  EXPECT_FLOAT_EQ(panel.position.x, 1024 - 60);
  // The lower limit also takes off the 24 pixels of the header strip, giving 684.
  EXPECT_FLOAT_EQ(panel.position.y, 768 - 60 - 24);
  MoveMouse(500, -900);
  StepList({&panel});
  EXPECT_FLOAT_EQ(panel.position.y, 60);
  Release();
}

TEST_F(PanelTest, CloseHidesAndBodyTakesTheMouse) {
  panel.position = {100, 100};
  StepList({&panel});
  MoveMouse(200, 200);  // over the body
  StepList({&panel});
  EXPECT_TRUE(GuiBusy());
  // The panel spans x 100 to 400, so the button covers 376 to 400.
  MoveMouse(390, 110);  // the close button: the last 24 pixels of the strip
  Press();
  StepList({&panel});
  Release();
  EXPECT_FALSE(panel.IsShown());
}

TEST_F(PanelTest, DrawsInItsOwnLayer) {
  StepList({&panel});
  panel.DrawAll(Layer("hud"));
  EXPECT_EQ(panel.layerName, "draggable_panel");
  EXPECT_EQ(panel.body->layerName, "draggable_panel");
  // A record keeps the address of the layer it was drawn into, so comparing addresses shows that
  // nothing landed in the "hud" layer passed to DrawAll.
  const void* own = &Layer("draggable_panel");
  int drawn = 0;
  for (const DrawRecord& r : rec.backend.Records()) {
    EXPECT_EQ(r.list, own);
    ++drawn;
  }
  // Without this count the loop would also pass when nothing was drawn.
  EXPECT_GT(drawn, 3);
}

}  // namespace
