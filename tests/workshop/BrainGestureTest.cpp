// One table of gestures over the real tool order: each case builds a small
// brain, presses, drags, releases and types as a player would, then checks
// the brain, the editor's `changed` and the click sounds.
#include <functional>

#include "BrainEditorKit.h"
#include "app/Cursor.h"
#include "brain/channels/IonChannel.h"
#include "brain/Choice.h"
#include "gui/widgets/ZelGuiButton.h"
#include "gui/widgets/ZelGuiGraphic.h"
#include "gui/widgets/ZelGuiMenubar.h"
#include "gui/widgets/ZelGuiTooltip.h"
#include "platform/KeyCodes.h"
#include "workshop/brain/BrainToolPaint.h"
#include "workshop/brain/BrainToolsAction.h"
#include "workshop/brain/BrainToolsGrid.h"
#include "workshop/brain/BrainToolsModify.h"
#include "workshop/panels/CircuitPanels.h"

namespace braintest {
namespace {

// The forward declaration breaks a circle: `Gesture` holds a function that takes the fixture,
// while the fixture derives from `WithParamInterface<Gesture>` and so needs `Gesture` complete.
class BrainGestureTest;
// One row of the table. `name` becomes the last part of the test's name, so it must be unique and
// hold only letters, digits and underscores; `run` gets a fixture whose SetUp has already
// finished.
struct Gesture {
  const char* name;
  std::function<void(BrainGestureTest&)> run;
};

// Googletest builds a new fixture for each row, so no brain, tool or sound count carries over from
// one gesture to the next. The members are public because the rows are free lambdas, not methods
// of the fixture.
class BrainGestureTest : public BrainEditorTest, public testing::WithParamInterface<Gesture> {
 public:
  void SetUp() override {
    BrainEditorTest::SetUp();
    // The pacer hands its selected `beat` to its leak channel, so the channel's option shows which
    // value the script last ran with. The variants are slow, medium, fast, and a new pacer starts
    // at medium.
    roots.WriteData("cells/test_pacer.mc",
                    "var cell = registercell();\n"
                    "initialize = func() { cell.name = 'pacer'; cell.type = soma; cell.graphic = 'cell_basic.svg';\n"
                    " cell.add_variants('beat', 'slow', 'medium', 'fast'); cell.set_default_option('beat', 'medium');\n"
                    " cell.add_channel('leak', cell.get_selected_option('beat')); };\n");
    // The mouse is parked off the grid for one update and the flag cleared after it, so a case
    // sees only edits reported from here on.
    MoveMouse(5, 5);
    Tick();
    changedSeen = false;
  }
  // Taps a key with an optional modifier, where 0 means none. The modifier goes down before the
  // key and stays down for the update that sees the press; both are up before the second update,
  // which lets the editor see the release.
  void Key(int code, int modifier = 0) {
    if (modifier) GameInput().KeyEvent(modifier, true);
    Press(code);
    Tick();
    Release(code);
    if (modifier) GameInput().KeyEvent(modifier, false);
    Tick();
  }
  // Sets the paint tool's type directly, without a click on the palette, so no mouse movement or
  // extra update comes with it.
  void Arm(const std::string& type = "neuron") { window->PaintTool()->SetCellPaint(type); }
  // The connect tool has the mouse, as after any cancel.
  void Unarm() {
    // With no current tool left, the next update chooses one from the situation: connect as a
    // rule, move over a soma that cannot connect, select where editing is forbidden.
    window->DeactivateTools();
    window->SetCurrentTool(nullptr);
  }
  // A click on the tool's tab beside the grid.
  void ClickTab(const BrainTool* tool) {
    // The tab's position is relative to the view's centre and scales with the zoom, just as
    // ScreenOf treats a tile. With the centre at x = 768, a zoom of 1, and a tab 20 wide whose
    // left edge is at 100, the click lands at x = 768 + 110 = 878.
    ZelGuiGraphic& tab = *tool->tab->graphic;
    const float zoom = window->Openness();
    MoveMouse(window->ViewCentre().x + (tab.GetTopLeft().x + tab.size.x / 2) * zoom,
              window->ViewCentre().y + (tab.GetTopLeft().y + tab.size.y / 2) * zoom);
    // One update with the mouse already on the tab comes before the press, so that the tab is
    // hovered when the button goes down.
    Tick();
    Press(1);
    Tick();
    Release(1);
    Tick(2);  // the tool reads its tab's click an update later
  }
  // A biobit deleted by a gesture is freed by the editor in that update:
  // tests look it up by id.
  bool Gone(int id) const { return window->FindLive(id) == nullptr; }
  // Gives the first biobit on the tile, or null for an empty one, so cases can test for "nothing
  // here" without touching the list.
  Biobit* On(const HexTile* tile) const { return tile->biobits.empty() ? nullptr : tile->biobits.front(); }
  // Counts axon and dendrite pieces alike: every live biobit that shares the soma's cell and is
  // not a soma. Deleted ones are skipped because they can stay in the brain's list until its next
  // update frees them.
  int NeuritesOf(const Biobit* soma) const {
    int n = 0;
    for (const auto& b : brain.Biobits())
      n += !b->IsDeleted() && b->GetCell() == soma->GetCell() && !b->IsSoma() ? 1 : 0;
    return n;
  }
};

// Tiles are named by three coordinates that sum to zero, and the distance between two tiles is the
// largest absolute difference. From (0, 0, 0) to (3, -3, 0) is therefore three steps in a straight
// line, over (1, -1, 0) and (2, -2, 0). The neurite counts expected below follow from this.
const Gesture kGestures[] = {
    // --- painting ---
    {"PaintOnAnEmptyTile",
     [](BrainGestureTest& t) {
       Biobit* old = t.Soma(t.T(3, -3, 0));
       // Something is selected beforehand so that the last check means something: painting a cell
       // must also drop the old selection.
       t.window->SetSelection({old->Id()});
       t.Arm();
       t.Click(t.T(0, 0, 0));
       ASSERT_NE(t.On(t.T(0, 0, 0)), nullptr);
       EXPECT_EQ(t.On(t.T(0, 0, 0))->name, "neuron");
       EXPECT_TRUE(t.changedSeen);
       EXPECT_EQ(t.Clicks(), 1);
       EXPECT_TRUE(t.window->Selection().empty());
     }},
    {"PaintOnAPortPaintsNothing",
     [](BrainGestureTest& t) {
       t.Arm();
       t.Click(t.brain.Ganglia()[0]->Ports()[0]);
       EXPECT_EQ(t.Live(), 0);
       EXPECT_FALSE(t.changedSeen);
     }},
    {"RepaintTakesTheNewTypeButTheSameTypeStays",
     [](BrainGestureTest& t) {
       // The anchor's script sets `can_connect = 0`, so `canConnect` turning true shows that the
       // neuron's script really ran on it. The same pointer is used afterwards because repainting
       // changes the biobit in place instead of replacing it.
       Biobit* anchor = t.Soma(t.T(0, 0, 0), "test_anchor");
       Biobit* same = t.Soma(t.T(2, -2, 0));
       t.Arm();
       t.Click(t.T(0, 0, 0));
       EXPECT_EQ(anchor->name, "neuron");
       EXPECT_TRUE(anchor->permissions.canConnect);
       EXPECT_EQ(anchor->Tile(), t.T(0, 0, 0));
       // The first repaint was a real edit and set the flag; it has to be cleared before checking
       // that painting the same type reports none.
       t.changedSeen = false;
       t.Arm();
       t.Click(t.T(2, -2, 0));
       EXPECT_EQ(same->name, "neuron");
       EXPECT_FALSE(t.changedSeen);
     }},
    {"PaintOverAGhostMakesItLive",
     [](BrainGestureTest& t) {
       Biobit* ghost = t.Soma(t.T(0, 0, 0), "test_anchor");
       // Being a ghost is a property of the cell, not of the biobit. Painting clears it and
       // changes the type on the existing biobit, so `ghost` stays a valid pointer.
       ghost->GetCell()->ghost = true;
       t.Arm();
       t.Click(t.T(0, 0, 0));
       EXPECT_FALSE(ghost->GetCell()->ghost);
       EXPECT_EQ(ghost->name, "neuron");
     }},
    {"PaletteItemClickedTwiceKeepsTheTypeAndAPanelHidesThePalette",
     [](BrainGestureTest& t) {
       ZelGuiMenubar& palette = *t.window->CellPalette();
       palette.position.x = 0;
       ZelGuiElement* item = t.window->PaletteItems().at("neuron");
       // The second pass is the one that matters: an item that toggled would be deselected by it
       // and the paint tool disarmed.
       for (int i = 0; i < 2; ++i) {
         // The item's corner is read after an update in each pass, so the click goes to where the
         // item is laid out now.
         t.Tick();
         const Vector2 at = item->GetTopLeft();
         t.MoveMouse(at.x + 10, at.y + 10);
         t.Press(1);
         t.Tick();
         t.Release(1);
         t.Tick(2);
         EXPECT_EQ(t.window->PaintTool()->paintName, "neuron");
         EXPECT_EQ(palette.GetSelected(), item);
       }
       // A selected neuron opens a panel, and the palette must give way to it: its own alpha is 0
       // after one update, and back at 1 within two updates of clearing the selection.
       Biobit* a = t.Soma(t.T(0, 0, 0));
       t.window->SetSelection({a->Id()});
       t.Tick();
       EXPECT_EQ(palette.OwnAlpha(), 0);
       t.window->ClearSelection();
       t.Tick(2);
       EXPECT_EQ(palette.OwnAlpha(), 1);
     }},
    // --- connecting ---
    {"PaintHandsAPressOnANeuronToConnect",
     [](BrainGestureTest& t) {
       Biobit* a = t.Soma(t.T(0, 0, 0));
       t.Arm();
       t.Drag(t.T(0, 0, 0), t.T(3, -3, 0));
       // The target tile is empty, so it gets a piece of axon too: (1, -1, 0), (2, -2, 0) and (3,
       // -3, 0) make three.
       EXPECT_EQ(t.NeuritesOf(a), 3);
       EXPECT_EQ(t.On(t.T(3, -3, 0))->GetCell(), a->GetCell());
       EXPECT_EQ(t.window->PaintTool()->paintName, "neuron") << "the palette stays armed";
       EXPECT_EQ(t.Clicks(), 2) << "a click per tile, as far as the two channels of \"gui\" go";
       t.Click(t.T(-2, 2, 0));
       ASSERT_NE(t.On(t.T(-2, 2, 0)), nullptr) << "after the axon, a click on an empty tile paints again";
       EXPECT_EQ(t.On(t.T(-2, 2, 0))->name, "neuron");
       // A click that selects a neuron opens its panel, which hides the
       // palette: the next click on empty water only closes the panel.
       t.Click(t.T(0, 0, 0));
       ASSERT_EQ(t.window->Selection(), std::vector<int>{a->Id()});
       t.Click(t.T(0, 3, -3));
       EXPECT_EQ(t.On(t.T(0, 3, -3)), nullptr);
       EXPECT_TRUE(t.window->Selection().empty());
       t.Click(t.T(0, 3, -3));
       EXPECT_NE(t.On(t.T(0, 3, -3)), nullptr);
     }},
    {"PaintHandsAPressOnAnAnchoredSomaToMove",
     [](BrainGestureTest& t) {
       Biobit* anchor = t.Soma(t.T(0, 0, 0), "test_anchor");
       // The palette is armed with the name the soma already has. A different type would make the
       // press a repaint, as in the repaint case above, and no drag would start.
       t.Arm("anchor");
       t.Drag(t.T(0, 0, 0), t.T(2, -2, 0));
       EXPECT_EQ(anchor->Tile(), t.T(2, -2, 0));
       EXPECT_EQ(t.On(t.T(0, 0, 0)), nullptr) << "nothing was painted where it stood";
       // An update with the mouse off the dropped soma lets the move tool give up the mouse before
       // the next press; the click is then the paint tool's.
       t.Over(t.T(-2, 2, 0));
       t.Tick();
       t.Click(t.T(-2, 2, 0));
       EXPECT_NE(t.On(t.T(-2, 2, 0)), nullptr) << "off the dropped soma, clicks paint again";
     }},
    {"TheConnectTabPickedWhileArmedKeepsTheMouseUntilThePaletteIsClicked",
     [](BrainGestureTest& t) {
       Biobit* a = t.Soma(t.T(0, 0, 0));
       t.Arm("test_pacer");
       t.ClickTab(t.window->ConnectTool());
       t.Tick(2);
       ASSERT_EQ(t.window->CurrentTool(), t.window->ConnectTool());
       t.Drag(t.T(0, 0, 0), t.T(3, -3, 0));
       EXPECT_EQ(a->name, "neuron") << "a press on a soma of another type than the palette's is not a repaint";
       EXPECT_EQ(t.NeuritesOf(a), 3);
       EXPECT_EQ(t.window->CurrentTool(), t.window->ConnectTool()) << "the connect tool keeps the mouse";
       t.Arm("test_pacer");  // the palette item clicked again
       t.Click(t.T(-2, 2, 0));
       ASSERT_NE(t.On(t.T(-2, 2, 0)), nullptr);
       EXPECT_EQ(t.On(t.T(-2, 2, 0))->name, "pacer");
     }},
    {"WithoutEditingPaintHandsAPressToSelect",
     [](BrainGestureTest& t) {
       // The host's flag stands for a level that forbids editing. The palette can still be armed,
       // but the press goes to the select tool.
       t.host.flags["edit_brain"] = false;
       Biobit* a = t.Soma(t.T(0, 0, 0));
       t.Arm();
       t.Click(t.T(0, 0, 0));
       EXPECT_EQ(t.window->Selection(), std::vector<int>{a->Id()});
       t.Arm();
       t.Click(t.T(2, -2, 0));
       EXPECT_EQ(t.On(t.T(2, -2, 0)), nullptr) << "a level that forbids editing paints nothing";
     }},
    {"DragOntoItselfGrowsNothing",
     [](BrainGestureTest& t) {
       Biobit* a = t.Soma(t.T(0, 0, 0));
       // The tip is made by hand, so one neurite is the starting count. The two drags cover both
       // ways of ending on oneself: on the tile where the press began, and on the cell's own axon,
       // which must not get a synapse from it.
       Biobit* tip = t.Axon(a, t.T(1, -1, 0));
       t.Unarm();
       t.Drag(t.T(0, 0, 0), t.T(0, 0, 0));
       t.Drag(t.T(0, 0, 0), t.T(1, -1, 0));
       EXPECT_EQ(t.NeuritesOf(a), 1);
       EXPECT_TRUE(tip->Synapses().empty());
       EXPECT_FALSE(t.changedSeen);
     }},
    {"DragOntoAnotherCellEndsInASynapseOfTheFirstType",
     [](BrainGestureTest& t) {
       Biobit* a = t.Soma(t.T(0, 0, 0));
       Biobit* b = t.Soma(t.T(3, -3, 0));
       t.Unarm();
       // The last of the three steps is taken by `b`, so the axon fills only the two tiles between
       // and its tip at (2, -2, 0) carries the synapse. The tip has no synapse to copy a type
       // from, hence the first loaded type.
       t.Drag(t.T(0, 0, 0), t.T(3, -3, 0));
       Biobit* tip = t.On(t.T(2, -2, 0));
       ASSERT_NE(tip, nullptr);
       ASSERT_EQ(tip->Synapses().size(), 1u);
       EXPECT_EQ(tip->Synapses()[0]->post, b);
       EXPECT_EQ(tip->Synapses()[0]->type, BrainEditorTest::TypeKey(0));
       EXPECT_EQ(t.NeuritesOf(a), 2);
     }},
    {"ANeighbourTakesTheTipsFirstSynapseType",
     [](BrainGestureTest& t) {
       Biobit* tip = t.Axon(t.Soma(t.T(0, 0, 0)), t.T(1, -1, 0));
       Biobit* b = t.Soma(t.T(2, -2, 0));
       // The tip touches both somas, so the drag needs no new axon, only a synapse. The one added
       // here has the second type, which lets the check tell a copied type from the default first
       // one.
       tip->AddSynapse(t.Soma(t.T(1, 0, -1)), BrainEditorTest::TypeKey(1));
       t.Unarm();
       t.Drag(t.T(1, -1, 0), t.T(2, -2, 0));
       ASSERT_TRUE(tip->HasSynapseTo(b));
       EXPECT_EQ(tip->Synapses().back()->type, BrainEditorTest::TypeKey(1));
     }},
    {"DragFromADendriteExtendsIt",
     [](BrainGestureTest& t) {
       Biobit* a = t.Soma(t.T(0, 0, 0));
       // The dendrite is made directly with the soma as its parent. The drag must pass its type on
       // to both new tiles, (-2, 2, 0) and (-3, 3, 0), and hang the first of them on `d` rather
       // than on the soma.
       Biobit* d = FindCellGenerator(NeuriteScriptName(kDendrite, false))->MakeCell(t.brain, t.T(-1, 1, 0), a);
       t.Unarm();
       t.Drag(t.T(-1, 1, 0), t.T(-3, 3, 0));
       ASSERT_NE(t.On(t.T(-3, 3, 0)), nullptr);
       EXPECT_EQ(t.On(t.T(-3, 3, 0))->NeuriteType(), kDendrite);
       EXPECT_EQ(t.On(t.T(-2, 2, 0))->GetParent(), d);
     }},
    {"AClickWithoutMovingTogglesTheSelection",
     [](BrainGestureTest& t) {
       Biobit* a = t.Soma(t.T(0, 0, 0));
       t.Unarm();
       t.Click(t.T(0, 0, 0));
       EXPECT_TRUE(t.window->IsSelected(a));
       t.Click(t.T(2, -2, 0));
       EXPECT_TRUE(t.window->Selection().empty()) << "a click on empty space clears";
     }},
    {"ShiftClicksGatherNeuronsWhetherTheyConnectOrOnlyMove",
     [](BrainGestureTest& t) {
       Biobit* a = t.Soma(t.T(0, 0, 0));
       Biobit* b = t.Soma(t.T(2, -2, 0), "test_anchor");
       Biobit* c = t.Soma(t.T(-2, 2, 0), "test_anchor");
       Biobit* d = t.Soma(t.T(0, 2, -2));
       t.Unarm();
       // Shift stays down through both updates of the click, since the selection may depend on it
       // at the press and at the release.
       const auto shiftClick = [&](const HexTile* tile) {
         GameInput().KeyEvent(KeyCode::kShift, true);
         t.Click(tile);
         GameInput().KeyEvent(KeyCode::kShift, false);
       };
       // The order alternates between anchors, which the move tool handles, and neurons, which the
       // connect tool handles. The selection must survive each change of tool and keep the order
       // of the clicks.
       for (Biobit* n : {b, a, c, d}) shiftClick(n->Tile());
       EXPECT_EQ(t.window->Selection(), (std::vector<int>{b->Id(), a->Id(), c->Id(), d->Id()}));
       shiftClick(c->Tile());
       EXPECT_EQ(t.window->Selection(), (std::vector<int>{b->Id(), a->Id(), d->Id()})) << "a second one takes it out";
       EXPECT_EQ(b->Tile(), t.T(2, -2, 0)) << "a click moves nothing";
       t.Click(b->Tile());
       EXPECT_EQ(t.window->Selection(), std::vector<int>{b->Id()}) << "a plain click keeps only that one";
     }},
    // --- moving ---
    {"CtrlSwitchesToMoveAndBackOnTheNextFrame",
     [](BrainGestureTest& t) {
       t.Soma(t.T(0, 0, 0));
       t.Unarm();
       t.Over(t.T(3, -3, 0));
       t.Tick();
       GameInput().KeyEvent(KeyCode::kCtrl, true);
       t.Tick();
       EXPECT_EQ(t.window->CurrentTool(), t.window->MoveTool());
       GameInput().KeyEvent(KeyCode::kCtrl, false);
       // The first update sees Ctrl go up and the second has the connect tool back. Going to the
       // move tool took one update only.
       t.Tick();
       t.Tick();
       EXPECT_EQ(t.window->CurrentTool(), t.window->ConnectTool());
     }},
    {"TheMoveTabKeepsTheToolUntilAnotherTabIsPicked",
     [](BrainGestureTest& t) {
       Biobit* a = t.Soma(t.T(0, 0, 0));
       t.Unarm();
       t.ClickTab(t.window->MoveTool());
       t.Tick(2);
       ASSERT_EQ(t.window->CurrentTool(), t.window->MoveTool()) << "a click on the tab does not fall back";
       t.Drag(t.T(0, 0, 0), t.T(2, -2, 0));
       EXPECT_EQ(a->Tile(), t.T(2, -2, 0)) << "a soma that can connect is dragged, not grown from";
       EXPECT_EQ(t.NeuritesOf(a), 0);
       // Ctrl is tapped while the move tool is already the tab's choice. Its release normally
       // returns the mouse to the connect tool, which here would undo what the player picked.
       GameInput().KeyEvent(KeyCode::kCtrl, true);
       t.Tick();
       GameInput().KeyEvent(KeyCode::kCtrl, false);
       t.Tick(2);
       EXPECT_EQ(t.window->CurrentTool(), t.window->MoveTool()) << "letting Ctrl go keeps the tab's choice";
       t.ClickTab(t.window->ConnectTool());
       t.Tick(2);
       ASSERT_EQ(t.window->CurrentTool(), t.window->ConnectTool());
       // The soma now stands at (2, -2, 0), where the earlier drag left it, so the same kind of
       // drag starts there and must grow an axon instead of moving it.
       t.Drag(t.T(2, -2, 0), t.T(2, 1, -3));
       EXPECT_EQ(a->Tile(), t.T(2, -2, 0));
       EXPECT_GT(t.NeuritesOf(a), 0);
     }},
    {"ASomaThatCannotConnectIsDraggedWithoutCtrl",
     [](BrainGestureTest& t) {
       Biobit* anchor = t.Soma(t.T(0, 0, 0), "test_anchor");
       t.Unarm();
       t.Drag(t.T(0, 0, 0), t.T(2, -2, 0));
       EXPECT_EQ(anchor->Tile(), t.T(2, -2, 0));
       EXPECT_TRUE(t.changedSeen);
     }},
    {"PastAnAnchoredSomaAPressOnANeuronBesideItStillStartsAnAxon",
     [](BrainGestureTest& t) {
       Biobit* anchor = t.Soma(t.T(0, 0, 0), "test_anchor");
       Biobit* a = t.Soma(t.T(1, -1, 0));
       t.Unarm();
       // Hovering over the anchor first makes the move tool current, which the assertion confirms.
       // The neuron is on the very next tile, so the move tool must let go as soon as the mouse
       // leaves the anchor.
       t.Over(anchor->Tile());
       t.Tick();
       ASSERT_EQ(t.window->CurrentTool(), t.window->MoveTool());
       t.Over(a->Tile());
       t.Tick();
       t.Drag(a->Tile(), t.T(3, -3, 0));
       EXPECT_EQ(a->Tile(), t.T(1, -1, 0)) << "the neuron was dragged instead";
       EXPECT_EQ(t.NeuritesOf(a), 2);
       EXPECT_EQ(anchor->Tile(), t.T(0, 0, 0));
     }},
    {"CutAndRegrowFollowTheMovedNeuron",
     [](BrainGestureTest& t) {
       Biobit* a = t.Soma(t.T(0, 0, 0));
       Biobit* b = t.Soma(t.T(3, -3, 0));
       t.Unarm();
       // This drag builds the connection the rest depends on: two pieces of axon and a synapse
       // onto `b`.
       t.Drag(t.T(0, 0, 0), t.T(3, -3, 0));
       ASSERT_EQ(t.NeuritesOf(a), 2);
       GameInput().KeyEvent(KeyCode::kCtrl, true);
       t.Tick();
       t.Over(t.T(3, -3, 0));
       t.Press(1);
       t.Tick();
       t.Over(t.T(0, -3, 3));
       t.Tick();
       EXPECT_EQ(t.NeuritesOf(a), 0) << "the axon is cut back on the first move";
       t.Release(1);
       t.Tick();
       // Ctrl is let go only after the button, so the whole drag, drop included, belongs to the
       // move tool.
       GameInput().KeyEvent(KeyCode::kCtrl, false);
       EXPECT_EQ(b->Tile(), t.T(0, -3, 3));
       EXPECT_GT(t.NeuritesOf(a), 0) << "and grows back to it";
       bool synapse = false;
       // The route of the regrown axon is not fixed, so every live biobit is searched for a
       // synapse onto `b`.
       for (const auto& x : t.brain.Biobits()) synapse = synapse || (!x->IsDeleted() && x->HasSynapseTo(b));
       EXPECT_TRUE(synapse);
     }},
    {"DroppingOnAGhostReplacesIt",
     [](BrainGestureTest& t) {
       Biobit* ghost = t.Soma(t.T(2, -2, 0), "test_anchor");
       ghost->GetCell()->ghost = true;
       // Only the id of the mover is kept, because the drop deletes it and the update frees it.
       // The ghost's biobit is the one that survives, live again, so its pointer can still be
       // used.
       const int mover = t.Soma(t.T(0, 0, 0), "test_anchor")->Id();
       t.Unarm();
       t.Drag(t.T(0, 0, 0), t.T(2, -2, 0));
       EXPECT_TRUE(t.Gone(mover));
       EXPECT_FALSE(ghost->GetCell()->ghost);
       EXPECT_EQ(t.On(t.T(2, -2, 0)), ghost);
     }},
    {"DroppingOffTheGridDeletesOnlyWhatMayBeDeleted",
     [](BrainGestureTest& t) {
       const int anchor = t.Soma(t.T(0, 0, 0), "test_anchor")->Id();
       t.Unarm();
       t.Over(t.T(0, 0, 0));
       t.Press(1);
       t.Tick();
       // The soma is first dragged to another tile so that a move is under way, then to the corner
       // of the screen, which lies off the grid. Letting go there deletes it.
       t.Over(t.T(2, -2, 0));
       t.Tick();
       t.MoveMouse(5, 5);
       t.Tick();
       t.Release(1);
       t.Tick();
       EXPECT_TRUE(t.Gone(anchor));
       EXPECT_EQ(t.HighClicks(), 1);

       Biobit* fixed = t.Soma(t.T(0, 0, 0), "test_anchor");
       fixed->permissions.canDelete = false;
       // The undeletable soma is moved to (2, -2, 0) first, so the last check can tell that a
       // failed drop returns it to where this drag picked it up, not to where it was created.
       t.Drag(t.T(0, 0, 0), t.T(2, -2, 0));
       t.Over(t.T(2, -2, 0));
       t.Press(1);
       t.Tick();
       t.MoveMouse(5, 5);
       t.Tick();
       t.Release(1);
       t.Tick();
       EXPECT_FALSE(fixed->IsDeleted());
       EXPECT_EQ(fixed->Tile(), t.T(2, -2, 0));
     }},
    // --- deleting ---
    {"RightClickOnEmptySpaceCancels",
     [](BrainGestureTest& t) {
       Biobit* a = t.Soma(t.T(0, 0, 0));
       t.window->SetSelection({a->Id()});
       t.Tick(2);  // the fresh neuron's change is reported and over
       t.Arm();
       // Button 2 is the right one. The missing high click shows that the gesture counted as a
       // cancel and not as a delete.
       t.Click(t.T(3, -3, 0), 2);
       EXPECT_TRUE(t.window->Selection().empty());
       EXPECT_TRUE(t.window->PaintTool()->paintName.empty());
       EXPECT_FALSE(a->IsDeleted());
       EXPECT_EQ(t.HighClicks(), 0);
     }},
    {"DeleteTrimsABranchBackToTheNearestForkOrSynapse",
     [](BrainGestureTest& t) {
       Biobit* a = t.Soma(t.T(0, 0, 0));
       Biobit* x1 = t.Axon(a, t.T(1, -1, 0));
       Biobit* x2 = t.Axon(x1, t.T(2, -2, 0));
       // The chain has no fork and no synapse, so a right click on its end removes all three
       // pieces back to the soma. The ids are taken beforehand because the pieces are freed in the
       // same update.
       const std::vector<int> xs{x1->Id(), x2->Id(), t.Axon(x2, t.T(3, -3, 0))->Id()};
       t.Click(t.T(3, -3, 0), 2);
       for (int x : xs) EXPECT_TRUE(t.Gone(x));
       EXPECT_FALSE(t.Gone(a->Id()));
       EXPECT_EQ(t.HighClicks(), 1);

       Biobit* y1 = t.Axon(a, t.T(1, -1, 0));
       Biobit* y2 = t.Axon(y1, t.T(2, -2, 0));
       const int y3 = t.Axon(y2, t.T(3, -3, 0))->Id();
       const int y2id = y2->Id();
       // With Shift the cut starts at the clicked piece: y2 and y3 beyond it go, while y1, on the
       // soma's side, stays. Without Shift the trim above ran back to the soma.
       GameInput().KeyEvent(KeyCode::kShift, true);
       t.Click(t.T(2, -2, 0), 2);
       GameInput().KeyEvent(KeyCode::kShift, false);
       EXPECT_TRUE(t.Gone(y2id) && t.Gone(y3));
       EXPECT_FALSE(t.Gone(y1->Id()));
     }},
    {"DeleteOnSynapsesRemovesThemFirst",
     [](BrainGestureTest& t) {
       Biobit* a = t.Soma(t.T(0, 0, 0));
       Biobit* b = t.Soma(t.T(3, -3, 0));
       Biobit* c = t.Soma(t.T(3, 0, -3));
       Biobit* x1 = t.Axon(a, t.T(1, -1, 0));
       Biobit* x2 = t.Axon(x1, t.T(2, -1, -1));
       x1->AddSynapse(b, BrainEditorTest::TypeKey(0));
       x2->AddSynapse(c, BrainEditorTest::TypeKey(0));
       t.Over(t.T(1, -1, 0));
       // The key is held for exactly one update, so a single delete acts: it takes the synapse of
       // x1 and leaves the axon, because x2 further out still has one.
       GameInput().KeyEvent(KeyCode::kDelete, true);
       t.Tick();
       GameInput().KeyEvent(KeyCode::kDelete, false);
       EXPECT_TRUE(x1->Synapses().empty());
       EXPECT_FALSE(x1->IsDeleted()) << "a synapse still lies downstream";
       EXPECT_TRUE(t.changedSeen);
       // The second delete frees both pieces, so their ids are read while the pointers are still
       // valid.
       const int ids[] = {x1->Id(), x2->Id()};
       t.Click(t.T(2, -1, -1), 2);
       EXPECT_TRUE(t.Gone(ids[0]) && t.Gone(ids[1])) << "nothing downstream carries a synapse any more";
     }},
    {"DeleteOnAnUndeletableNeuronRemovesItsNeurites",
     [](BrainGestureTest& t) {
       Biobit* motor = t.Soma(t.T(0, 0, 0), "soma_motor");
       ASSERT_NE(motor, nullptr);
       // The case rests on the shipped motor script forbidding deletion, so this is asserted
       // first. A delete on such a soma takes its neurites instead.
       ASSERT_FALSE(motor->permissions.canDelete);
       const int x1 = t.Axon(motor, t.T(1, -1, 0))->Id();
       t.Click(t.T(0, 0, 0), 2);
       EXPECT_FALSE(t.Gone(motor->Id()));
       EXPECT_TRUE(t.Gone(x1));
       EXPECT_TRUE(t.changedSeen);
     }},
    {"DeleteDoesNothingWhileStimulatingOrWithoutEditing",
     [](BrainGestureTest& t) {
       Biobit* a = t.Soma(t.T(0, 0, 0));
       t.Unarm();
       t.window->SetCurrentTool(t.window->StimulateTool());
       t.Click(t.T(0, 0, 0), 2);
       EXPECT_FALSE(a->IsDeleted());
       EXPECT_NE(t.window->CurrentTool(), t.window->StimulateTool()) << "the right click cancels the stimulator";
       t.host.flags["edit_brain"] = false;
       t.window->SetSelection({a->Id()});
       t.Click(t.T(0, 0, 0), 2);
       EXPECT_FALSE(a->IsDeleted());
       EXPECT_TRUE(t.window->Selection().empty());
     }},
    // --- stimulating ---
    {"ZTogglesTheStimulatorButNotWithShiftOrCtrl",
     [](BrainGestureTest& t) {
       t.Unarm();
       t.Key(KeyCode::kZ);
       EXPECT_EQ(t.window->CurrentTool(), t.window->StimulateTool());
       // Each modified press follows a plain one, so both states are tried: Shift+Z must leave the
       // stimulator on, and Ctrl+Z must leave it off.
       t.Key(KeyCode::kZ, KeyCode::kShift);
       EXPECT_EQ(t.window->CurrentTool(), t.window->StimulateTool());
       t.Key(KeyCode::kZ);
       EXPECT_NE(t.window->CurrentTool(), t.window->StimulateTool());
       t.Key(KeyCode::kZ, KeyCode::kCtrl);
       EXPECT_NE(t.window->CurrentTool(), t.window->StimulateTool());
     }},
    {"HoldingBesideANeuronStimulatesIt",
     [](BrainGestureTest& t) {
       Biobit* a = t.Soma(t.T(0, 0, 0));
       t.Unarm();
       t.Key(KeyCode::kZ);
       // The mouse is on an empty neighbouring tile, not on the neuron: the stimulator reaches
       // cells beside it. The sign follows Shift on every update while the button is held,
       // positive without it and negative with it.
       t.Over(t.T(1, -1, 0));
       t.Press(1);
       t.Tick();
       EXPECT_GT(a->stimulation, 0);
       GameInput().KeyEvent(KeyCode::kShift, true);
       t.Tick();
       EXPECT_LT(a->stimulation, 0);
       GameInput().KeyEvent(KeyCode::kShift, false);
       t.Release(1);
       t.Tick();
       EXPECT_EQ(t.Live(), 1) << "nothing grew";
     }},
    // --- modifying ---
    {"TabStepsSynapseTypesAndWraps",
     [](BrainGestureTest& t) {
       Biobit* a = t.Soma(t.T(0, 0, 0));
       Biobit* b = t.Soma(t.T(1, -1, 0));
       a->AddSynapse(b, BrainEditorTest::TypeKey(0));
       t.Unarm();
       t.Over(t.T(0, 0, 0));
       t.Key(KeyCode::kTab);
       EXPECT_EQ(a->Synapses()[0]->type, BrainEditorTest::TypeKey(1));
       EXPECT_TRUE(t.changedSeen);
       // Both modifiers step backwards. From type 1, Shift goes to 0 and Ctrl then goes below 0,
       // which wraps to the last type.
       t.Key(KeyCode::kTab, KeyCode::kShift);
       t.Key(KeyCode::kTab, KeyCode::kCtrl);
       EXPECT_EQ(a->Synapses()[0]->type, BrainEditorTest::TypeKey(SynapseTypeCount() - 1));
     }},
    {"TabStepsASomasFirstOptionAndRunsItsScriptAgain",
     [](BrainGestureTest& t) {
       Biobit* a = t.Soma(t.T(0, 0, 0), "test_pacer");
       ASSERT_FALSE(a->Options().empty());
       // The option is looked up again on each call, so the check does not rely on the option
       // object outliving another run of the script.
       auto selected = [&] { return static_cast<ChoiceVariant&>(*a->Options()[0]).GetSelected(); };
       ASSERT_EQ(selected(), "medium");
       t.Unarm();
       t.Over(t.T(0, 0, 0));
       // A plain Tab goes one back in the declared list, from medium to slow; Shift goes one
       // forward, back to medium.
       t.Key(KeyCode::kTab);
       EXPECT_EQ(selected(), "slow");
       EXPECT_EQ(a->Channels().back()->Option(), "slow") << "the script ran again with the new option";
       t.Key(KeyCode::kTab, KeyCode::kShift);
       EXPECT_EQ(selected(), "medium");

       a->SetScriptHash(12345);  // a hash no script has: nothing changes
       t.Key(KeyCode::kTab);
       EXPECT_EQ(selected(), "medium");
       EXPECT_FALSE(a->Channels().empty());
     }},
    {"TabOnAnAxonOfACellThatDoesNotSimulateItsAxonChangesNothing",
     [](BrainGestureTest& t) {
       Biobit* a = t.Soma(t.T(0, 0, 0));
       Biobit* x = t.Axon(a, t.T(1, -1, 0));
       t.Unarm();
       t.Over(t.T(1, -1, 0));
       t.Key(KeyCode::kTab);
       EXPECT_EQ(x->NeuriteType(), kAxon);
       EXPECT_FALSE(t.changedSeen);
       // Once the cell simulates its axons, the same Tab turns the axon into a dendrite; before
       // that it neither changes the piece nor reports an edit.
       a->GetCell()->simulateAxons = true;
       t.Key(KeyCode::kTab);
       EXPECT_EQ(x->NeuriteType(), kDendrite);
       EXPECT_TRUE(t.changedSeen);
     }},
    {"TheWheelStepsSynapseStrengthsThroughTheTable",
     [](BrainGestureTest& t) {
       Biobit* a = t.Soma(t.T(0, 0, 0));
       Biobit* b = t.Soma(t.T(1, -1, 0));
       Biobit* c = t.Soma(t.T(0, -1, 1));
       a->AddSynapse(b, BrainEditorTest::TypeKey(0));
       a->AddSynapse(c, BrainEditorTest::TypeKey(0));
       t.Unarm();
       t.Over(t.T(0, 0, 0));
       struct Step {
         float from;
         int wheel;
         float to;
       };
       // One notch up from 1.0 gives 1.5 and one down gives 0.75. The ends hold: 2.5 stays for a
       // notch up, 0.25 even for three down. A strength between two entries, 1.2, moves onto the
       // table at 1.5 instead of growing by a fixed amount.
       for (const Step& s : {Step{1.0f, 1, 1.5f}, Step{1.0f, -1, 0.75f}, Step{2.5f, 1, 2.5f}, Step{1.2f, 1, 1.5f},
                             Step{0.25f, -3, 0.25f}}) {
         // Both synapses start from the same strength, and both must move, because the wheel acts
         // on all synapses of the biobit under the mouse.
         for (auto& synapse : a->Synapses()) synapse->strength = s.from;
         GameInput().WheelMoved(static_cast<float>(s.wheel));
         t.Tick();
         for (auto& synapse : a->Synapses()) EXPECT_FLOAT_EQ(synapse->strength, s.to) << s.from << " " << s.wheel;
       }
     }},
    {"TheGhostTooltipShowsUntilTheButtonIsHeld",
     [](BrainGestureTest& t) {
       Biobit* ghost = t.Soma(t.T(0, 0, 0), "test_anchor");
       ghost->GetCell()->ghost = true;
       t.Unarm();
       t.Over(t.T(0, 0, 0));
       t.Tick();
       EXPECT_TRUE(t.window->TooltipTool()->ghostTooltip->IsShown());
       // The title joins "Ghost" with the cell's name as its script sets it, `anchor`, not with
       // the script's file name.
       EXPECT_EQ(t.window->TooltipTool()->ghostTooltip->GetTitleText(), "Ghost anchor");
       t.Press(1);
       t.Tick();
       EXPECT_FALSE(t.window->TooltipTool()->ghostTooltip->IsShown());
       t.Release(1);
     }},
    // --- viewing only ---
    {"WithoutEditingOnlySelectAndStimulateAct",
     [](BrainGestureTest& t) {
       t.host.flags["edit_brain"] = false;
       Biobit* a = t.Soma(t.T(0, 0, 0));
       Biobit* b = t.Soma(t.T(3, -3, 0));
       t.Unarm();
       // The drag that would grow an axon in an editable brain only selects the soma where it was
       // pressed; the tile where it ends plays no part.
       t.Drag(t.T(0, 0, 0), t.T(3, -3, 0));
       EXPECT_EQ(t.NeuritesOf(a), 0);
       EXPECT_EQ(t.window->CurrentTool(), t.window->SelectTool());
       EXPECT_EQ(t.window->Selection(), std::vector<int>{a->Id()});
       GameInput().KeyEvent(KeyCode::kShift, true);
       t.Click(t.T(3, -3, 0));
       GameInput().KeyEvent(KeyCode::kShift, false);
       EXPECT_EQ(t.window->Selection(), (std::vector<int>{a->Id(), b->Id()}));
       t.Key(KeyCode::kZ);
       EXPECT_EQ(t.window->CurrentTool(), t.window->StimulateTool());
     }},
};

// An ASSERT that fails inside a row returns from that lambda only, which is enough because nothing
// follows the call here.
TEST_P(BrainGestureTest, Gesture) { GetParam().run(*this); }

// The generator takes the row's name in place of an index, so a single gesture can be picked with
// a test filter.
INSTANTIATE_TEST_SUITE_P(Table, BrainGestureTest, testing::ValuesIn(kGestures),
                         [](const testing::TestParamInfo<Gesture>& info) { return std::string(info.param.name); });

}  // namespace
}  // namespace braintest
