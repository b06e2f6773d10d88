/*
 * Drives a brain editor window with simulated mouse, keys and ticks, and checks what it shows,
 * selects and traces. The tests share a fixture that supplies the window, its brain and a host
 * object whose mode, flags and brain pointer the tests change to play the rest of the workshop.
 * Input is set first and read by the ticks that follow, so a click is a press, a tick, a release
 * and at least one more tick. Anything that eases, such as the view, the palette or the recorder's
 * fade, needs many ticks before its final value can be checked. Tests that use the recorder first
 * put their own settings into the shared services and take them out again at the end.
 */
#include <algorithm>
#include <string>
#include <vector>

#include "BrainEditorKit.h"
#include "app/Cursor.h"
#include "app/Options.h"
#include "app/SharedObjects.h"
#include "gui/widgets/ZelGuiTooltip.h"
#include "gui/GraphData.h"
#include "gui/widgets/ZelGuiButton.h"
#include "gui/widgets/ZelGuiGraphic.h"
#include "gui/widgets/ZelGuiLabel.h"
#include "gui/widgets/ZelGuiMenubar.h"
#include "platform/KeyCodes.h"
#include "workshop/brain/BrainToolPaint.h"
#include "workshop/brain/BrainToolsAction.h"
#include "workshop/brain/BrainToolsGrid.h"
#include "workshop/brain/CellPaletteItem.h"
#include "workshop/panels/CircuitPanels.h"
#include "workshop/panels/NeuronRecordingPanel.h"
#include "support/BiobitTestAccess.h"

namespace braintest {
namespace {

using CircuitWindowTest = BrainEditorTest;

// The settings turn the recorder on while this lives.
class RecorderEnabled {
 public:
  // The services are given the address of a member, so this object has to stay in scope for as
  // long as the window may read the options.
  explicit RecorderEnabled(TestServices& services) : services_(services) {
    settings_.SetDefaults(1024, 768);
    settings_.SetBool("enable_recorder", true, false);
    services_.SetOptions(&settings_);
  }
  // The destructor body runs before settings_ is destroyed, so the services let go of the pointer
  // while it is still valid.
  ~RecorderEnabled() { services_.SetOptions(nullptr); }
  // A copy would hold settings the services do not point to, and its destructor would switch the
  // options off for the original too.
  RecorderEnabled(const RecorderEnabled&) = delete;
  RecorderEnabled& operator=(const RecorderEnabled&) = delete;

 private:
  TestServices& services_;
  Options settings_;
};

// Calls Load until the window reports it is loaded and returns how many calls that took. The cap
// of 1000 turns a load that never finishes into a wrong count instead of a hang.
int LoadFresh(CircuitWindow& w) {
  int calls = 0;
  while (!w.Loaded() && calls < 1000) {
    w.Load();
    ++calls;
  }
  return calls;
}

// The expected counts are 15 plus the number of listed cells: 15 + 5 = 20 for the shipped set, 15
// + 2 = 17 for two cells, and 15 for none.
TEST_F(CircuitWindowTest, LoadingTakesFifteenCallsPlusOnePerPaintableCellInNameOrder) {
  // Left to right, whatever the order of the list of paintable cells.
  auto leftToRight = [](CircuitWindow& w) {
    std::vector<CellPaletteItem*> items;
    // The cast relies on the palette holding nothing but cell items.
    for (ZelGuiElement* e : w.CellPalette()->Items()) items.push_back(static_cast<CellPaletteItem*>(e));
    // Sorting by screen position tests the layout itself, not the order in which the items are
    // stored.
    std::sort(items.begin(), items.end(), [](auto* a, auto* b) { return a->GetTopLeft().x < b->GetTopLeft().x; });
    return items;
  };
  EXPECT_EQ(loadCalls, 20);  // the five shipped paintable cells
  std::vector<std::string> shipped;
  for (CellPaletteItem* item : leftToRight(*window)) shipped.push_back(item->cellName);
  EXPECT_EQ(shipped, (std::vector<std::string>{"arrow key", "inhibitory", "neuron", "pacemaker", "trigger key"}));

  // Two listed cells; a neurite generator made on demand stays off the palette.
  roots.WriteData("cells/scripts.txt", "soma_default.mc\ntest_anchor.mc\n");
  // The file lists the neuron's script first, yet the palette has to put "anchor" to its left, so
  // the order comes from the names.
  LoadCellTypes();
  // This lookup makes the axon generator before the window loads. If it counted as paintable,
  // loading would take 18 calls and the palette would hold three items.
  ASSERT_NE(FindCellGenerator(NeuriteScriptName(kAxon, false)), nullptr);
  CircuitWindow two(host, shared.Objects());
  EXPECT_EQ(LoadFresh(two), 17);
  std::vector<CellPaletteItem*> items = leftToRight(two);
  ASSERT_EQ(items.size(), 2u);
  EXPECT_EQ(items[0]->cellName, "anchor");
  EXPECT_EQ(items[1]->cellName, "neuron");
  EXPECT_EQ(two.CellPalette()->FindTooltipFor(items[1])->GetTitleText(), "neuron Neuron");

  CellGenerators().Clear();
  CircuitWindow none(host, shared.Objects());
  EXPECT_EQ(LoadFresh(none), 15);
  EXPECT_TRUE(none.CellPalette()->Items().empty());
  EXPECT_EQ(none.CellPalette()->size.x, 2000);
  // The tools do not depend on the cell list, so all twelve exist even when nothing can be
  // painted.
  EXPECT_EQ(none.Tools().size(), 12u);
}

// Three clicks on the same button give three results: from body mode (1) it opens brain mode (0)
// with the paint tool; in brain mode without an active tool it only brings paint back; with paint
// active it returns to body mode. The host's counters add up over the whole test.
TEST_F(CircuitWindowTest, BrainButtonOpensBrainModeReselectsPaintAndClosesAgain) {
  host.SetMode(1, false);
  window->DeactivateAll();
  auto clickButton = [&] {
    // The button is hit 30 pixels in from the bottom right corner of the 1024 x 768 window.
    MoveMouse(1024 - 30, 768 - 30);
    Press(1);
    Tick();
    Release(1);
    Tick(2);
  };
  clickButton();
  EXPECT_EQ(host.mode, 0);
  EXPECT_TRUE(window->PaintTool()->active);
  EXPECT_EQ(host.categoryClears, 1);

  window->DeactivateAll();
  clickButton();
  EXPECT_EQ(host.mode, 0);
  EXPECT_TRUE(window->PaintTool()->active);
  EXPECT_EQ(host.bodyDeactivations, 1);

  clickButton();
  EXPECT_EQ(host.mode, 1);
  EXPECT_FALSE(window->PaintTool()->active);
  EXPECT_EQ(host.bodyToolSelections, 1);
}

// A hidden biobit does not count as hovered, but its tile does, and the grid still claims the
// mouse there. Off the grid both the tile and the claim are gone.
TEST_F(CircuitWindowTest, HoverFindsTheFirstVisibleBiobitAndTakesTheMouse) {
  Biobit* hidden = Soma(T(1, -1, 0));
  hidden->look.hidden = true;
  Biobit* shown = Soma(T(2, -2, 0));
  Over(T(1, -1, 0));
  Tick();
  EXPECT_EQ(window->HoveredTile(), T(1, -1, 0));
  EXPECT_EQ(window->HoveredBiobit(), nullptr);
  EXPECT_TRUE(Shared().cursor->IsUsed());
  Over(T(2, -2, 0));
  Tick();
  EXPECT_EQ(window->HoveredBiobit(), shown);
  EXPECT_TRUE(T(2, -2, 0)->highlighted);
  MoveMouse(5, 5);
  Tick();
  EXPECT_EQ(window->HoveredTile(), nullptr);
  EXPECT_FALSE(Shared().cursor->IsUsed());
}

TEST_F(CircuitWindowTest, TabsStandBesideTheGridShowKeyHintsAndTakeTheMouse) {
  Tick();
  // A tab's position is relative to the centre of the view. An updated tab stands at 196, while
  // one that is never updated keeps its initial 0, so the number also tells which tabs are in use.
  auto x = [](const BrainTool* tool) { return tool->tab->graphic->position.x; };
  EXPECT_EQ(x(window->ConnectTool()), 196);
  EXPECT_EQ(x(window->MoveTool()), 196);
  EXPECT_EQ(x(window->StimulateTool()), 196);
  EXPECT_EQ(x(window->SelectTool()), 0) << "the select tab only acts without brain editing";
  EXPECT_EQ(x(window->AblateTool()), 0) << "the ablate tab is never updated";
  ZelGuiTooltip& tip = *window->StimulateTool()->tab->tooltip;
  ASSERT_EQ(tip.lines.size(), 3u);
  EXPECT_EQ(tip.lines[2]->text, "[ Z ]");
  EXPECT_EQ(window->MoveTool()->tab->tooltip->lines[2]->text, "[ Hold Ctrl ]");

  // Over the move tab the grid ignores the mouse and the tooltip shows.
  ZelGuiGraphic& tab = *window->MoveTool()->tab->graphic;
  const Vector2 corner = tab.GetTopLeft();
  // The tab's corner is added to the view centre unscaled, which is right only while the openness
  // is 1; the narrow window test below scales it.
  MoveMouse(window->ViewCentre().x + corner.x + 5, window->ViewCentre().y + corner.y + tab.size.y / 2);
  Tick(2);
  EXPECT_TRUE(window->MoveTool()->tab->Hovered());
  EXPECT_TRUE(window->MoveTool()->tab->tooltip->IsShown());
  EXPECT_EQ(window->HoveredTile(), nullptr);

  host.flags["edit_brain"] = false;
  BrainEditorTest::Tick();
  // The old window's connect and move tabs already stand at 196, so only a new window can show
  // that they are left at 0 when brain editing is off.
  auto fresh = std::make_unique<CircuitWindow>(host, shared.Objects());
  fresh->New();
  while (!fresh->Loaded()) fresh->Load();
  fresh->SetActive(true);
  MoveMouse(5, 5);
  // The fixture's tick belongs to its own window, so the new one is updated explicitly here.
  Step([&] { fresh->Update(canvas); });
  EXPECT_EQ(x(fresh->SelectTool()), 196);
  EXPECT_EQ(x(fresh->StimulateTool()), 196);
  EXPECT_EQ(x(fresh->ConnectTool()), 0);
  EXPECT_EQ(x(fresh->MoveTool()), 0);
}

// The tabs beside the grid stand inside the window and take a click at the
// smallest window the settings open (800 x 600), at a window dragged smaller
// still, and at 1024 x 768, where the view keeps its place; with the traces
// tall too, where the view shrinks.
TEST_F(CircuitWindowTest, TabsStayInReachInNarrowWindows) {
  Biobit* a = Soma(T(-3, 3, 0));
  struct Case {
    int w, h;
    bool tall;
  };
  for (Case c : std::vector<Case>{{800, 600, false}, {640, 480, false}, {1024, 768, false}, {800, 600, true}}) {
    SCOPED_TRACE(testing::Message() << c.w << "x" << c.h << (c.tall ? " tall" : ""));
    Gfx::SetDeviceSize(c.w, c.h);
    canvas.Resize(static_cast<float>(c.w), static_cast<float>(c.h));
    window->SetSelection(c.tall ? std::vector<int>{a->Id()} : std::vector<int>{});
    // The key flips the height, so it is pressed only when the present state differs from the one
    // the case wants.
    if (window->TracesExpanded() != c.tall) Tap(KeyCode::kBacktick);
    MoveMouse(5, 5);
    // Gives the view time to settle at the new window size, since the tab positions below are
    // worked out from its centre and openness.
    Tick(150);
    if (c.w == 1024) {
      EXPECT_NEAR(window->ViewCentre().x, 0.75f * 1024, 0.01);
    }
    for (BrainTool* tool :
         std::vector<BrainTool*>{window->ConnectTool(), window->MoveTool(), window->StimulateTool()}) {
      SCOPED_TRACE(tool->name);
      ZelGuiGraphic& tab = *tool->tab->graphic;
      const float zoom = window->Openness();
      // Tab coordinates are scaled about the view centre: at an openness of 0.58, an offset of 100
      // lies 58 pixels from the centre. The tab's size shrinks by the same factor.
      const Vector2 topLeft{window->ViewCentre().x + tab.GetTopLeft().x * zoom,
                            window->ViewCentre().y + tab.GetTopLeft().y * zoom};
      EXPECT_GE(topLeft.x, 0);
      EXPECT_LE(topLeft.x + tab.size.x * zoom, c.w);
      MoveMouse(topLeft.x + tab.size.x * zoom / 2, topLeft.y + tab.size.y * zoom / 2);
      Tick();
      Press(1);
      Tick();
      Release(1);
      Tick(2);  // the tool reads its tab's click an update later
      EXPECT_EQ(window->CurrentTool(), tool);
      // Going back to paint means the next tab's click has to change the tool for its check to
      // pass.
      window->SelectPaintTool();
    }
  }
}

TEST_F(CircuitWindowTest, SelectionRules) {
  std::vector<Biobit*> somas;
  // The seven somas lie on one line across the grid, from (-3, 3, 0) to (3, -3, 0); the ghost's
  // tile is off that line.
  for (int i = 0; i < 7; ++i) somas.push_back(Soma(T(i - 3, 3 - i, 0)));
  Biobit* ghost = Soma(T(0, -3, 3));
  ghost->GetCell()->ghost = true;

  window->ToggleSelection(somas[0]);
  window->ToggleSelection(somas[1]);
  EXPECT_EQ(window->Selection(), std::vector<int>{somas[1]->Id()}) << "a plain toggle replaces";
  GameInput().KeyEvent(KeyCode::kShift, true);
  // somas[1] is still selected from the plain toggle, so this pass removes it and adds the other
  // six, which gives the count of six.
  for (Biobit* b : somas) window->ToggleSelection(b);
  EXPECT_EQ(window->Selection().size(), 6u) << "Shift adds up to six";
  window->ToggleSelection(somas[2]);
  EXPECT_FALSE(window->IsSelected(somas[2])) << "Shift removes a selected one";
  window->ToggleSelection(ghost);
  EXPECT_FALSE(window->IsSelected(ghost)) << "ghosts are refused";
  GameInput().KeyEvent(KeyCode::kShift, false);

  // A selected biobit whose cell turns ghost, or that is deleted, is dropped.
  somas[3]->GetCell()->ghost = true;
  somas[4]->Delete();
  MoveMouse(5, 5);
  // Dropping happens in the window's update. After somas[2] was removed five were left; without
  // the ghost and the deleted one, somas 0, 5 and 6 remain.
  Tick();
  EXPECT_FALSE(window->IsSelected(somas[3]));
  EXPECT_EQ(window->SelectedBiobits().size(), 3u);
  // The stored ids are checked as well as the resolved biobits, so stale ids must really be
  // removed and not merely skipped on lookup.
  EXPECT_EQ(window->Selection().size(), 3u);
}

// No selection shows neither panel, one biobit shows the detail panel, and two show the traces
// instead.
TEST_F(CircuitWindowTest, PanelsFollowTheSelectionCountAndBacktickFlipsTheTraceHeight) {
  Biobit* a = Soma(T(0, 0, 0));
  Biobit* b = Soma(T(2, -2, 0));
  MoveMouse(5, 5);
  struct Case {
    std::vector<Biobit*> selected;
    bool detail, traces;
  };
  for (const Case& c : std::vector<Case>{{{}, false, false}, {{a}, true, false}, {{a, b}, false, true}}) {
    std::vector<int> ids;
    for (Biobit* s : c.selected) ids.push_back(s->Id());
    window->SetSelection(ids);
    Tick();
    EXPECT_EQ(window->DetailPanel()->visible, c.detail) << c.selected.size();
    EXPECT_EQ(window->TracePanel()->IsShown(), c.traces) << c.selected.size();
  }
  EXPECT_EQ(window->TracePanel()->slots[0].biobitId, a->Id());
  // The slot holds the very series the window records into, not a copy, and slots follow the order
  // of the selection.
  EXPECT_EQ(window->TracePanel()->slots[1].series, window->TraceOf(b->Id()));

  Tap(KeyCode::kBacktick);
  EXPECT_TRUE(window->TracesExpanded());
  // Both panels take the new height, even the detail panel, which is hidden while two biobits are
  // selected.
  EXPECT_TRUE(window->DetailPanel()->tall);
  EXPECT_EQ(window->TracePanel()->height, 400);
  // The graph is 28 less than the panel, 400 - 28 = 372, and the offset is the panel's height
  // negated.
  EXPECT_EQ(window->TracePanel()->graphHeight, 372);
  EXPECT_EQ(window->TracePanel()->verticalOffset, -400);
  Tick();
  Tap(KeyCode::kBacktick);
  EXPECT_EQ(window->TracePanel()->height, 190);
}

// The recorder stands at the same place over the strip whatever its height;
// a tall panel reaches up behind it and must not swallow its clicks.
TEST_F(CircuitWindowTest, TheRecorderTakesClicksOverATallPanel) {
  const RecorderEnabled recorderOn(shared);
  Biobit* a = Soma(T(0, 0, 0));
  Biobit* b = Soma(T(2, -2, 0));
  Tap(KeyCode::kBacktick);
  ASSERT_TRUE(window->TracesExpanded());
  NeuronRecordingPanel& recorder = *window->Recorder();
  // One selected biobit puts the detail panel behind the recorder, two put the trace panel there.
  for (const std::vector<int>& ids : {std::vector<int>{a->Id()}, std::vector<int>{a->Id(), b->Id()}}) {
    window->SetSelection(ids);
    // The button is at y = 558. A panel of the normal height, 190, would begin at 578 and leave it
    // free; the tall one begins at 368 and covers it.
    MoveMouse(45, 768 - 210);  // the record button, inside the 400 px panel
    Tick(40);                  // the recorder fades in
    ASSERT_TRUE(recorder.IsVisible()) << ids.size() << " selected";
    Press(1);
    Tick();
    Release(1);
    Tick();
    EXPECT_EQ(recorder.GetState(), NeuronRecordingPanel::kReady) << ids.size() << " selected";
    // Clearing the selection closes the recorder, so the second pass starts from the same closed
    // state.
    window->SetSelection({});
    Tick();
    EXPECT_EQ(recorder.GetState(), NeuronRecordingPanel::kClosed);
  }
}

// The record button answers the right button too (open, close); that click
// is the button's alone and must not cancel the selection that shows it.
TEST_F(CircuitWindowTest, ARightClickOnTheRecordButtonKeepsTheSelection) {
  const RecorderEnabled recorderOn(shared);
  Biobit* a = Soma(T(0, 0, 0));
  window->SetSelection({a->Id()});
  NeuronRecordingPanel& recorder = *window->Recorder();
  MoveMouse(45, 768 - 210);  // the record button
  Tick(40);                  // the recorder fades in
  ASSERT_TRUE(recorder.IsVisible());
  // The first right click opens the recorder and the second closes it; the selection has to
  // survive both.
  for (int want : {NeuronRecordingPanel::kReady, NeuronRecordingPanel::kClosed}) {
    Press(2);
    Tick();
    Release(2);
    Tick();
    EXPECT_EQ(window->Selection(), std::vector<int>{a->Id()}) << want;
    EXPECT_EQ(recorder.GetState(), want);
  }
  // Elsewhere the right button still cancels.
  Click(T(3, -3, 0), 2);
  EXPECT_TRUE(window->Selection().empty());
}

TEST_F(CircuitWindowTest, PaletteSlidesInWhilePaintingAndTheViewEasesToItsTargets) {
  const float hiddenX = window->CellPalette()->size.x * 2;
  ASSERT_GT(hiddenX, 0);
  window->CellPalette()->position.x = hiddenX;
  MoveMouse(5, 5);
  Tick();
  // One update covers 22.5% of the way to 0, so a palette at 1000 moves to 775.
  EXPECT_NEAR(window->CellPalette()->position.x, hiddenX * 0.775f, 1e-3);
  window->DeactivateAll();
  Tick();
  // Hiding is not eased: a single update puts the palette back at its full hidden offset.
  EXPECT_EQ(window->CellPalette()->position.x, hiddenX);

  struct Case {
    bool brainMode, expanded;
    Vector2 centre;
    float openness;
  };
  Biobit* a = Soma(T(0, 0, 0));
  window->SetSelection({a->Id()});
  // On the 1024 x 768 window the normal centre is 0.75 of the width and 0.415 of the height (768,
  // 318.72), and the tall one 0.83 and 0.28 (849.92, 215.04). The zero centre of the body mode
  // case is only filled in below, because it follows the creature.
  for (Case c : std::vector<Case>{
           {true, false, {768, 318.72f}, 1}, {true, true, {849.92f, 215.04f}, 0.58f}, {false, false, {0, 0}, 0.03f}}) {
    host.SetMode(c.brainMode ? 0 : 1, false);
    window->SetTracesExpanded(c.expanded);
    Tick(150);
    if (!c.brainMode) {
      // The creature's place on the world layer, on the screen.
      const Vec2f s = canvas.LayerToScreen(Vec2f{host.position.x, host.position.y}, *canvas.FindLayer("main"));
      c.centre = {s.x, s.y};
    }
    EXPECT_NEAR(window->ViewCentre().x, c.centre.x, 0.01) << c.brainMode << c.expanded;
    EXPECT_NEAR(window->ViewCentre().y, c.centre.y, 0.01) << c.brainMode << c.expanded;
    EXPECT_FLOAT_EQ(window->Openness(), c.openness);
  }
}

TEST_F(CircuitWindowTest, EveryBiobitIsTracedEachUpdate) {
  Biobit* soma = Soma(T(0, 0, 0));
  Biobit* axon1 = Axon(soma, T(1, -1, 0));
  Biobit* axon2 = Axon(axon1, T(2, -2, 0));
  axon2->Mirror(axon1);
  Biobit* other = Soma(T(-2, 2, 0));
  MoveMouse(5, 5);
  Tick(3);
  BiobitTestAccess::SetVoltageHistory(*soma, {-70, -50});
  BiobitTestAccess::SetVoltageHistory(*axon1, {-60, -55});
  BiobitTestAccess::SetVoltageHistory(*other, {-65, -64});
  Tick();
  // The cursor is one past the newest sample, so 1 back is the last value of the history set above
  // and 2 back is the one before it.
  auto sample = [&](const Biobit* b, int back) {
    const GraphDataSweep& s = *window->TraceOf(b->Id());
    return s.samples[static_cast<size_t>(s.cursor - back)];
  };
  // The maximum is taken sample by sample and includes the soma's own value: max(-70, -60) = -60,
  // then max(-50, -55) = -50.
  EXPECT_EQ(sample(soma, 2).y, -60) << "a soma takes its neighbours' maximum";
  EXPECT_EQ(sample(soma, 1).y, -50);
  EXPECT_EQ(sample(soma, 1).x, 1.5f);
  EXPECT_EQ(sample(soma, 1).z, 0);
  // A biobit that mirrors another shares its series instead of recording its own.
  EXPECT_EQ(window->TraceOf(axon2->Id()), window->TraceOf(axon1->Id()));
  // All sweeps keep the same cursor, which lets graphs of different biobits line up in time.
  EXPECT_EQ(window->TraceOf(soma->Id())->cursor, window->TraceOf(other->Id())->cursor);
  EXPECT_EQ(window->TraceOf(axon1->Id())->cursor, window->TraceOf(other->Id())->cursor);

  // A biobit made later sweeps in step; a deleted one loses its trace, but a
  // graph still holding the series keeps it.
  Biobit* late = Soma(T(-3, 3, 0));
  // This shared pointer stands for a graph that still shows the series after the window has
  // dropped it.
  std::shared_ptr<GraphDataSweep> held = window->TraceOf(other->Id());
  // The id is read before the deletion, so the later lookup need not go through the deleted
  // biobit.
  const int otherId = other->Id();
  other->Delete();
  // With every history emptied, the new biobit and the older soma enter the update on equal terms,
  // and their cursors can be compared.
  for (const auto& b : brain.Biobits()) b->ClearVoltageHistory();
  Tick();
  EXPECT_EQ(window->TraceOf(late->Id())->cursor, window->TraceOf(soma->Id())->cursor);
  EXPECT_EQ(window->TraceOf(otherId), nullptr);
  EXPECT_EQ(held->capacity, 800);
}

TEST_F(CircuitWindowTest, AReplacedBrainDropsSelectionGesturesAndTraces) {
  Biobit* a = Soma(T(0, 0, 0));
  window->SetSelection({a->Id()});
  MoveMouse(5, 5);
  Tick();
  ASSERT_NE(window->TraceOf(a->Id()), nullptr);
  Brain replacement;
  replacement.Init();
  Biobit* b = FindCellGenerator("neuron")->MakeCell(replacement, replacement.Ganglia()[0]->GetTileAt(0, 0, 0), nullptr);
  // With the same id in both brains, a lookup by id would still succeed, so the selection can only
  // be emptied by noticing that the brain itself changed.
  BiobitTestAccess::SetId(*b, a->Id());  // an id the old brain used
  host.brain = &replacement;
  Tick();
  EXPECT_TRUE(window->Selection().empty());
  EXPECT_EQ(window->TraceCount(), 1u);
  // The cursor at the start of the window shows a fresh sweep, not the old biobit's trace carried
  // on under the reused id.
  EXPECT_EQ(window->TraceOf(b->Id())->cursor, window->TraceOf(b->Id())->GetWindowStart());
  // The host gets its own brain back before the replacement is emptied and goes out of scope, so
  // it is not left pointing at a destroyed local.
  host.brain = &brain;
  replacement.DestroyAllBiobits();
}

}  // namespace
}  // namespace braintest
