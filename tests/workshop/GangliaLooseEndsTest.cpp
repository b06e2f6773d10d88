#include "BrainEditorKit.h"
#include "app/Cursor.h"
#include "gui/widgets/ZelGuiButton.h"
#include "gui/widgets/ZelGuiGraphic.h"
#include "gui/widgets/ZelGuiLabel.h"
#include "gui/widgets/ZelGuiMenubar.h"
#include "gui/widgets/ZelGuiShape.h"
#include "platform/KeyCodes.h"
#include "workshop/brain/BrainGangliaMenu.h"
#include "workshop/brain/BrainToolLooseEnds.h"
#include "workshop/panels/NeuronDetailPanel.h"

namespace braintest {
namespace {

class GangliaLooseEndsTest : public BrainEditorTest {
 protected:
  void SetUp() override {
    BrainEditorTest::SetUp();
    window->DeactivateAll();
    window->SetCurrentTool(nullptr);
    MoveMouse(5, 5);
    Tick();
  }
  BrainGangliaMenu& Menu() { return *window->GangliaMenu(); }
  BrainToolLooseEnds& Ends() { return *window->LooseEndsTool(); }
  Vector2 IconScreen(const GanglionIcon& icon) const { return window->BrainToScreen(icon.place); }
  void ClickAt(Vector2 at, int button = 1) {
    MoveMouse(at.x, at.y);
    Tick();
    Press(button);
    Tick();
    Release(button);
    Tick();
  }
  void DragIcon(const GanglionIcon& from, Vector2 to) {
    const Vector2 start = IconScreen(from);
    MoveMouse(start.x, start.y);
    Tick();
    Press(1);
    Tick();
    MoveMouse((start.x + to.x) / 2, (start.y + to.y) / 2);
    Tick();
    MoveMouse(to.x, to.y);
    Tick(2);
    Release(1);
    Tick();
  }
  Ganglion* G(size_t i) { return brain.Ganglia()[i].get(); }
};

TEST_F(GangliaLooseEndsTest, IconsStandOnTheRingWithAnAddIconWhileEditing) {
  while (brain.Ganglia().size() < 8) brain.AddGanglion();
  Tick();
  const std::vector<Vector3> cubes = {{6, 2, -8},  {4, 4, -8},  {2, 6, -8}, {-2, 8, -6},
                                      {-4, 8, -4}, {-6, 8, -2}, {-8, 6, 2}};
  ASSERT_EQ(Menu().icons.size(), 9u);
  for (size_t i = 0; i < cubes.size(); ++i) {
    const Vector2 p = Ganglion::CubeToPosition(cubes[i]);
    EXPECT_EQ(Menu().icons[i]->place.x, std::floor(p.x)) << i;
    EXPECT_EQ(Menu().icons[i]->place.y, std::floor(p.y)) << i;
  }
  EXPECT_EQ(Menu().icons.back()->ganglion, nullptr);

  while (brain.Ganglia().size() < 14) brain.AddGanglion();
  Tick();
  EXPECT_EQ(Menu().icons.size(), 15u) << "the add icon is the 15th";
  brain.AddGanglion();
  Tick();
  EXPECT_EQ(Menu().AddIcon(), nullptr);
  // More ganglia than the ring holds (only documents make them) still draw.
  for (int i = 0; i < 5; ++i) brain.AddGanglion();
  Tick();
  window->Render(canvas);
  EXPECT_EQ(Menu().icons.size(), 20u);

  host.flags["edit_brain"] = false;
  while (brain.Ganglia().size() > 2) brain.DestroyGanglion(brain.Ganglia().back().get(), true);
  Tick(2);
  EXPECT_EQ(Menu().AddIcon(), nullptr) << "no add icon without editing";
}

TEST_F(GangliaLooseEndsTest, IconsSelectAddSwapCopyAndDestroy) {
  Biobit* a = Soma(T(0, 0, 0));
  Tick();
  // Select.
  ClickAt(IconScreen(*Menu().icons[1]));
  EXPECT_EQ(brain.CurrentGanglion(), G(1));
  // Add: a new current ganglion, recorded.
  bool changed = false;
  ClickAt(IconScreen(*Menu().AddIcon()));
  EXPECT_EQ(brain.Ganglia().size(), 3u);
  EXPECT_EQ(brain.CurrentGanglion(), G(2));

  // Swap the first two: renumbered, and the icons slide home.
  Ganglion* first = G(0);
  Ganglion* second = G(1);
  DragIcon(*Menu().icons[0], IconScreen(*Menu().icons[1]));
  EXPECT_EQ(G(0), second);
  EXPECT_EQ(G(1), first);
  EXPECT_EQ(first->id, 1);
  GanglionIcon* moved = Menu().IconOf(first);
  const float before = std::fabs(moved->offset.x) + std::fabs(moved->offset.y);
  EXPECT_GT(before, 10);
  Tick();
  EXPECT_NEAR(std::fabs(moved->offset.x) + std::fabs(moved->offset.y), before * 0.85f, 0.01);

  // Copy onto the add icon: a fresh ganglion with fresh ids.
  Tick(60);
  DragIcon(*Menu().IconOf(first), IconScreen(*Menu().AddIcon()));
  ASSERT_EQ(brain.Ganglia().size(), 4u);
  Biobit* copy = nullptr;
  for (const auto& b : brain.Biobits()) {
    if (!b->IsDeleted() && b->Tile() && b->Tile()->ganglion == G(3)) copy = b.get();
  }
  ASSERT_NE(copy, nullptr);
  EXPECT_NE(copy->Id(), a->Id());
  EXPECT_NE(copy->GetCell(), a->GetCell());
  (void)changed;

  // A drop on the icon it started from changes nothing.
  DragIcon(*Menu().icons[2], IconScreen(*Menu().icons[2]));
  EXPECT_EQ(brain.Ganglia().size(), 4u);

  // Destroy with a right click; the last ganglion stays.
  Tick(60);
  ClickAt(IconScreen(*Menu().icons[3]), 2);
  EXPECT_EQ(brain.Ganglia().size(), 3u);
  while (brain.Ganglia().size() > 1) brain.DestroyGanglion(brain.Ganglia().back().get(), true);
  Tick();
  ClickAt(IconScreen(*Menu().icons[0]), 2);
  EXPECT_EQ(brain.Ganglia().size(), 1u);
}

// Every icon's clickable part lies between the workshop's bars (60 px at the
// top and the bottom, the File row dropped below the top one, or a neuron's
// panel over the bottom), and every icon takes its clicks: at the smallest
// window the settings open, at a window dragged smaller still, and at
// 1024 x 768, where the view keeps its place. Beside the tall strip at
// 800 x 600 the view stays big enough to point at: the strip is lowered.
// No icon covers a tool's tab beside the grid.
TEST_F(GangliaLooseEndsTest, TheRingFitsBetweenTheBarsAndEveryIconTakesClicks) {
  Biobit* a = Soma(T(0, 0, 0));
  while (brain.Ganglia().size() < 14) brain.AddGanglion();
  struct Case {
    int w, h;
    bool panel;
    float row = 0;  // the File row dropped below the top bar
    bool tall = false;
  };
  for (Case c : std::vector<Case>{{800, 600, false},
                                  {800, 600, true},
                                  {800, 600, false, 48},
                                  {640, 480, false},
                                  {1024, 768, true},
                                  {800, 600, true, 0, true}}) {
    SCOPED_TRACE(testing::Message() << c.w << "x" << c.h << (c.panel ? " with a panel" : "") << " row " << c.row
                                    << (c.tall ? " tall" : ""));
    host.droppedRow = c.row;
    Gfx::SetDeviceSize(c.w, c.h);
    canvas.Resize(static_cast<float>(c.w), static_cast<float>(c.h));
    auto settle = [&] {
      window->SetSelection(c.panel ? std::vector<int>{a->Id()} : std::vector<int>{});
      MoveMouse(5, 5);
      Tick();
      if (window->TracesExpanded() != c.tall) Tap(KeyCode::kBacktick);
      Tick(150);
    };
    settle();
    if (c.w == 1024) {
      EXPECT_NEAR(window->ViewCentre().y, 0.415f * 768, 0.01);
      EXPECT_FLOAT_EQ(window->Openness(), 1);
    }
    ASSERT_EQ(Menu().icons.size(), 15u);
    const float strip = c.tall ? window->DetailPanel()->panelShape->size.y : 190.0f;
    const float bottom = static_cast<float>(c.h) - (c.panel ? strip : 60.0f);
    if (c.tall) {
      EXPECT_GE(strip, 190);
      EXPECT_GE(window->Openness(), 0.5f);
    }
    for (size_t i = 0; i < Menu().icons.size(); ++i) {
      const Vector2 at = IconScreen(*Menu().icons[i]);
      const float half = 68 * 0.8f / 2 * window->Openness();
      EXPECT_GE(at.y - half, 60 + c.row - 0.01f) << "icon " << i;  // float rounding at the edge
      EXPECT_LE(at.y + half, bottom) << "icon " << i;
      EXPECT_GE(at.x - half, 0) << "icon " << i;
      EXPECT_LE(at.x + half, static_cast<float>(c.w)) << "icon " << i;
      // Nor does any icon, its selection frame included, cover a tool's tab.
      const Vector2 p = Menu().icons[i]->place;
      for (const auto& tool : window->Tools()) {
        if (!tool->tab) continue;
        const ZelGuiGraphic& tab = *tool->tab->graphic;
        EXPECT_TRUE(p.x + 40 <= tab.position.x || tab.position.x + tab.size.x <= p.x - 40 ||
                    p.y + 40 <= tab.position.y || tab.position.y + tab.size.y <= p.y - 40)
            << "icon " << i << " and the " << tool->name << " tab";
      }
    }
    for (size_t i = 0; i < 14; ++i) {
      ClickAt(IconScreen(*Menu().icons[i]));
      EXPECT_EQ(brain.CurrentGanglion(), G(i)) << "icon " << i;
    }
    ClickAt(IconScreen(*Menu().AddIcon()));
    ASSERT_EQ(brain.Ganglia().size(), 15u);
    settle();  // the add empties the selection
    ClickAt(IconScreen(*Menu().icons[14]), 2);
    EXPECT_EQ(brain.Ganglia().size(), 14u);
  }
}

TEST_F(GangliaLooseEndsTest, LooseEndSlotsListPreviewAndPull) {
  Ganglion& home = *G(0);
  Ganglion& far = *G(1);
  // A loose end in the far ganglion and one in the current one.
  Biobit* farSoma = Soma(far.GetTileAt(5, -5, 0));
  Biobit* farTip = Axon(Axon(farSoma, far.GetTileAt(6, -6, 0)), far.GetTileAt(7, -7, 0));
  Biobit* homeSoma = Soma(home.GetTileAt(5, 0, -5));
  Axon(Axon(homeSoma, home.GetTileAt(6, 0, -6)), home.GetTileAt(7, 0, -7));
  Tick();
  ASSERT_EQ(Ends().slots.size(), 6u);
  EXPECT_EQ(Ends().slots[0]->size.x, 36);

  // The slot of port 2 (empty) opens the list to its left.
  ZelGuiShape& slot = *Ends().slots[2];
  const Vector2 at = slot.ComputeScreenPosition();
  ClickAt(at);
  ZelGuiMenubar& list = *Ends().looseEndList;
  ASSERT_TRUE(list.IsShown());
  EXPECT_EQ(Ends().pickSlot, 2);
  EXPECT_FLOAT_EQ(list.position.x, at.x - list.size.x - 20);
  EXPECT_GE(list.position.y, 62);
  ASSERT_EQ(list.Items().size(), 2u);
  EXPECT_FALSE(list.Items()[0]->Button()->enabled) << "one in the current ganglion is greyed";
  EXPECT_TRUE(list.Items()[1]->Button()->enabled) << "the far loose end can be picked";

  // Hovering the far item previews its ganglion; leaving restores.
  const Vector2 item = list.Items()[1]->GetTopLeft();
  MoveMouse(item.x + 40, item.y + 10);
  Tick(2);
  EXPECT_EQ(brain.CurrentGanglion(), &far);
  MoveMouse(list.GetTopLeft().x + 5, list.GetTopLeft().y + 3);
  Tick();
  EXPECT_EQ(brain.CurrentGanglion(), &home);

  // Picking it grows a neurite on the port, joined to the loose end.
  MoveMouse(item.x + 40, item.y + 10);
  Tick(2);
  Press(1);
  Tick();
  Release(1);
  Tick();
  EXPECT_EQ(brain.CurrentGanglion(), &home);
  HexTile* port = home.Ports()[2];
  ASSERT_EQ(port->biobits.size(), 1u);
  Biobit* pulled = port->biobits.front();
  EXPECT_EQ(pulled->GetCell(), farTip->GetCell());
  EXPECT_EQ(pulled->GetParent(), farTip);
  EXPECT_FALSE(list.IsShown());

  // The occupied slot now jumps to its source.
  MoveMouse(5, 5);
  Tick();
  ClickAt(Ends().slots[2]->ComputeScreenPosition());
  EXPECT_EQ(brain.CurrentGanglion(), &far);
  EXPECT_EQ(window->Selection(), std::vector<int>{farSoma->Id()});
}

TEST_F(GangliaLooseEndsTest, WithoutLooseEndsTheListOffersNothing) {
  ClickAt(Ends().slots[0]->ComputeScreenPosition());
  ZelGuiMenubar& list = *Ends().looseEndList;
  ASSERT_EQ(list.Items().size(), 1u);
  EXPECT_EQ(static_cast<ZelGuiShape*>(list.Items()[0])->label->text, "< no loose ends available >");
  EXPECT_FALSE(list.Items()[0]->Button()->enabled);
  ClickAt({5, 5});
  EXPECT_FALSE(list.IsShown());
}

}  // namespace
}  // namespace braintest
