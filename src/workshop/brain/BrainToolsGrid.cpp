/*
 * Handles the mouse gestures on the hex grid: picking neurons, drawing axons and dragging somas.
 * Select works only where editing is not allowed, connect and move only where it is. Connect
 * claims the mouse unless move, stimulate or paint has it, and move borrows it for as long as one
 * of its three mode flags holds. Gestures remember biobits by id and look them up through
 * FindLive, so a biobit that dies in mid-gesture ends it cleanly. Moving a soma cuts its links on
 * the way, and the drop grows incoming axons back through the connect tool's GrowAlongPath.
 */
#include "workshop/brain/BrainToolsGrid.h"

#include <cmath>

#include "app/Log.h"
#include "bindings/BiobitGenerator.h"
#include "bindings/SynapseScriptInterface.h"
#include "brain/Biobit.h"
#include "brain/Brain.h"
#include "brain/BrainDraw.h"
#include "brain/Bundle.h"
#include "brain/cells/Cell.h"
#include "brain/Ganglion.h"
#include "brain/HexTile.h"
#include "brain/cells/Synapse.h"
#include "geometry/Angles.h"
#include "gui/ZelCanvas.h"
#include "gui/widgets/ZelGuiButton.h"
#include "gui/widgets/ZelGuiShape.h"
#include "gui/widgets/ZelGuiTooltip.h"
#include "platform/KeyCodes.h"
#include "render/DrawLayer.h"
#include "render/sprites/GraphicSprite.h"
#include "render/sprites/ZelSprite.h"
#include "workshop/brain/BrainToolPaint.h"
#include "workshop/brain/BrainToolsAction.h"
#include "workshop/brain/CircuitWindow.h"
#include "workshop/brain/BrainGangliaMenu.h"

namespace {

std::unique_ptr<GraphicSprite> PointerImage(const std::string& path) { return GraphicSprite::New(path, false); }

void MakeTab(BrainTool& tool, const std::string& icon, float y, const std::string& title, const std::string& text,
             const std::string& hint) {
  tool.tab = std::make_unique<BrainTab>();
  tool.tab->Create(icon, y);
  tool.tab->SetTooltip(title, text, hint);
}
}  // namespace

// --- Select ---

BrainToolSelect::BrainToolSelect(CircuitWindow& window) : BrainTool(window) {}
BrainToolSelect::~BrainToolSelect() = default;

void BrainToolSelect::Setup() {
  name = "select";
  MakeTab(*this, "icon_select.png", -70, "Select",
          "Click neurons to see their details. Shift + click for multiple traces.", "");
  pointerImage = PointerImage("gfx/brain/icon_select.png");
}

void BrainToolSelect::Update(ZelCanvas& canvas) {
  if (EditAllowed()) return;
  // Select is the fallback here: after a cancel has left no tool current, the next update takes
  // the mouse back.
  if (!Window().CurrentTool()) SetCurrent(this);
  RunTabProtocol(canvas);
  if (IsCurrent() && LeftPressed() && GetHoveredBiobit()) Window().ToggleSelection(GetHoveredBiobit());
}

void BrainToolSelect::Draw(ZelCanvas& canvas) {
  if (EditAllowed()) return;
  BrainTool::Draw(canvas);
  if (IsCurrent() && PointerWanted()) DrawPointer(canvas, *pointerImage, Mouse(), false, LeftHeld() ? 0.8f : 1.0f, 1);
}

// --- Connect ---

BrainToolConnect::BrainToolConnect(CircuitWindow& window) : BrainTool(window) {}
BrainToolConnect::~BrainToolConnect() = default;

void BrainToolConnect::Setup() {
  name = "connect";
  MakeTab(*this, "icon_connect.png", -70, "Connect", "Click & drag from neurons to create axons.", "");
  pointerImage = PointerImage("gfx/brain/icon_connect.png");
}

// Ends the gesture only. Update calls this after every release, so pickedByTab is left alone;
// clearing it here would forget the player's choice after one axon.
void BrainToolConnect::Deactivate() {
  source = 0;
  path.clear();
  pathGanglion_ = nullptr;
}

Biobit* BrainToolConnect::Source() const { return Window().FindLive(source); }

void BrainToolConnect::Update(ZelCanvas& canvas) {
  if (!EditAllowed()) return;
  CircuitWindow& w = Window();
  BrainTool* current = w.CurrentTool();
  if (current != w.MoveTool() && current != w.StimulateTool() && current != w.PaintTool()) SetCurrent(this);
  // Read before RunTabProtocol, which can change the current tool. By now connect is current
  // unless move, stimulate or paint has the mouse, so this catches a tab click that takes over
  // from one of them.
  const bool picking = tab && tab->Clicked() && !IsCurrent();
  RunTabProtocol(canvas);
  if (picking && IsCurrent()) pickedByTab = true;
  // A Ctrl move in between keeps the choice; any other tool ends it.
  if (!IsCurrent() && w.CurrentTool() != w.MoveTool()) pickedByTab = false;

  HexTile* tile = GetHoveredTile();
  Biobit* hovered = GetHoveredBiobit();
  if (IsCurrent()) {
    // The path is still the one planned last frame. If it is empty, the release counts as a click
    // and changes the selection; otherwise it grows the axon further down.
    if (LeftReleased() && tile && path.empty()) {
      if (!hovered) {
        if (!KeyHeld(KeyCode::kShift)) w.ClearSelection();
      } else {
        w.ToggleSelection(hovered);
      }
    }
    if (LeftPressed() && hovered && hovered->permissions.canConnect) source = hovered->Id();
  }
  // Looked up anew each frame: a source deleted during the drag drops the gesture.
  Biobit* from = Source();
  if (!from) source = 0;
  // With the mouse off the tiles the last path stands, and a release there still grows it. Over a
  // biobit of the same cell, or one that accepts no connections, the path is cleared and a release
  // grows nothing.
  if (from && tile) {
    if (!hovered || (hovered->permissions.canAcceptConnections && hovered->GetCell() != from->GetCell())) {
      PlanPath(*from);
    } else {
      path.clear();
    }
  }
  // Checked before the tiles are touched, since the path holds bare tile pointers that are only
  // good while their ganglion is shown and owned by the window.
  if (!PathUsable()) path.clear();
  for (HexTile* step : path) step->marked = true;
  if (LeftReleased()) {
    if (from) GrowAlongPath(path, from);
    Deactivate();
  }
}

void BrainToolConnect::PlanPath(Biobit& from) {
  Ganglion* ganglion = GetGanglion();
  HexTile* tile = GetHoveredTile();
  path.clear();
  pathGanglion_ = ganglion;
  if (!ganglion || !from.Tile() || !from.GetCell() || tile == from.Tile()) return;
  path = ganglion->FindPath(from.Tile(), tile, from.GetCell()->id);
  // The first element is the tile the path reaches. If that is not the hovered tile, the path
  // falls short and is dropped.
  if (!path.empty() && path.front() != tile) path.clear();
}

bool BrainToolConnect::PathUsable() const {
  // The tiles of a path belong to the ganglion it was planned on; that one
  // must still be shown.
  return !path.empty() && pathGanglion_ == GetGanglion() && Window().OwnsGanglion(pathGanglion_);
}

// Walks the route from its last element, nearest the source, to its first, the end tile, and moves
// the tip along with each tile grown. For a route {end, mid, near} whose end holds another cell, i
// = 2 grows on near, i = 1 on mid, and i = 0 adds a synapse from the tip on mid. An empty route
// returns null, so Update may call it without checking.
Biobit* BrainToolConnect::GrowAlongPath(const std::vector<HexTile*>& route, Biobit* from) {
  Brain* brain = GetBrain();
  if (route.empty() || !from || !brain) return nullptr;
  HexTile* end = route.front();
  Biobit* target = end->biobits.empty() ? nullptr : end->biobits.back();
  // An end tile that is empty or holds the same cell gets an ordinary neurite tile instead of a
  // synapse.
  const bool makeSynapse = target && target->GetCell() != from->GetCell();
  Biobit* tip = from;
  for (size_t i = route.size(); i-- > 0;) {
    HexTile* tile = route[i];
    if (i == 0 && makeSynapse) {
      std::string type;
      // A tip that already has synapses passes on their type. Otherwise the first known type is
      // used, and if there is none no synapse is made.
      if (!tip->Synapses().empty()) {
        type = tip->Synapses().front()->type;
      } else if (Synapse* first = SynapseTypeAt(0)) {
        type = StripScriptExtension(first->type);
      }
      if (!type.empty()) tip->AddSynapse(target, type);
    } else {
      // The script follows the tip's own neurite type, so a dendrite is continued as a dendrite.
      const std::string script = NeuriteScriptName(tip->NeuriteType(), tip->GetCell() && tip->GetCell()->simulateAxons);
      BiobitGenerator* generator = FindCellGenerator(script);
      if (!generator) {
        Log("ERROR: no neurite generator '" + script + "' to grow along the path");
      } else if (Biobit* grown = generator->MakeCell(*brain, tile, tip)) {
        grown->name = tip->name;
        tip = grown;
      }
    }
    Window().PlayClick(false);
    Window().MarkChanged();
  }
  return tip;
}

void BrainToolConnect::Draw(ZelCanvas& canvas) {
  if (!EditAllowed()) return;
  BrainTool::Draw(canvas);
  CircuitWindow& w = Window();
  bool show = IsCurrent() && PointerWanted();
  // Over a biobit that paint would not repaint, the connect pointer shows although paint is still
  // current.
  if (w.PaintTool() && w.CurrentTool() == w.PaintTool() && GetHoveredBiobit() &&
      !BrainToolPaint::IsRepaintable(GetHoveredBiobit(), w.PaintTool()->paintName))
    show = true;
  if (!show || !pointerImage->image) return;
  const float scale = LeftHeld() ? 0.65f : 1.0f;
  const Vector2 m = Mouse();
  // Shifts the image up and left by a fifth of its drawn size, in whole units: a width of 40 at
  // scale 0.65 gives 5.2, so 5.
  const Vector2 at{m.x - std::floor(0.2f * pointerImage->size.x * scale),
                   m.y - std::floor(0.2f * pointerImage->size.y * scale)};
  DrawPointer(canvas, *pointerImage, at, false, scale, 1);
}

// --- Move ---

BrainToolMove::BrainToolMove(CircuitWindow& window) : BrainTool(window) {}
BrainToolMove::~BrainToolMove() = default;

void BrainToolMove::Setup() {
  name = "move";
  MakeTab(*this, "icon_move.png", 0, "Move", "Drag to move neurons.", "[ Hold Ctrl ]");
  pointerImage = PointerImage("gfx/brain/icon_move_big.png");
}

bool BrainToolMove::CanDrag(const Biobit* biobit) {
  return biobit && !biobit->IsDeleted() && biobit->IsSoma() && biobit->permissions.canMove &&
         (!biobit->GetBundle() || biobit->IsBundleBase());
}

Biobit* BrainToolMove::Dragged() const { return Window().FindLive(dragged); }

void BrainToolMove::EndDrag() {
  // Has to come before the reset, because Dragged() reads the id. A soma deleted by the drop is no
  // longer live here; Drop has marked that change itself.
  if (moved && Dragged()) Window().MarkChanged();
  dragged = 0;
  moved = false;
  reconnect.clear();
  placementOk = false;
  overIcon_ = false;
}

// Three flags tell why the tool has the mouse: ctrlMode lasts until Ctrl is let go, connectMode
// while a soma that cannot start an axon is hovered or a drag is running, tabMode until another
// tool takes over. When none is left the tool gives up the mouse, and connect can claim it in its
// own update.
void BrainToolMove::Update(ZelCanvas& canvas) {
  if (!EditAllowed()) return;
  CircuitWindow& w = Window();
  Biobit* hovered = GetHoveredBiobit();
  if (KeyHit(KeyCode::kCtrl) && !IsCurrent()) {
    ctrlMode = true;
    SetCurrent(this);
  }
  // Only a neuron that cannot start an axon hands a plain press to the move tool.
  const bool movesOnPress = hovered && !hovered->permissions.canConnect && CanDrag(hovered);
  if (movesOnPress && w.CurrentTool() && w.CurrentTool()->name == "connect") {
    connectMode = true;
    SetCurrent(this);
  }
  if (IsCurrent()) {
    if (!KeyHeld(KeyCode::kCtrl)) ctrlMode = false;
    // Passing on to a neuron that can connect gives the press back to the
    // connect tool, even when that neuron could be dragged too.
    if (!Dragged() && !movesOnPress) connectMode = false;
    if (!ctrlMode && !connectMode && !tabMode) SetCurrent(nullptr);
  } else {
    ctrlMode = connectMode = tabMode = false;
  }
  // Picked by its tab, the tool stays until another is picked: otherwise the
  // click would hand it back to the connect tool the very next frame.
  const bool tabClicked = tab && tab->Clicked();
  RunTabProtocol(canvas);
  if (tabClicked && IsCurrent()) tabMode = true;
  if (IsCurrent()) {
    // A release without movement is a click. The id still names the pressed soma because EndDrag
    // runs further down, so only a press and release on the same neuron toggles it.
    if (LeftReleased() && GetHoveredTile() && !moved) {
      if (!hovered) {
        w.ClearSelection();
      } else if (hovered->Id() == dragged) {
        w.ToggleSelection(hovered);
      }
    }
    if (LeftPressed() && CanDrag(hovered)) {
      // A Shift press gathers traces: the release toggles this neuron in the
      // selection, which must still hold the others.
      if (!KeyHeld(KeyCode::kShift)) w.ClearSelection();
      dragged = hovered->Id();
    }
  }
  if (Biobit* b = Dragged()) {
    DragTo(*b);
    if (LeftReleased()) {
      if (Biobit* still = Dragged()) Drop(*still);
      EndDrag();
    }
  } else if (dragged != 0) {
    // The id is set but its soma no longer lives, so the drag is dropped without marking a change.
    EndDrag();
  }
}

// Moves the soma for real while the drag goes on, not just at the drop. A tile that cannot take it
// leaves it on the last good one and clears placementOk.
void BrainToolMove::DragTo(Biobit& b) {
  CircuitWindow& w = Window();
  HexTile* target = GetHoveredTile();
  overIcon_ = false;
  if (w.GangliaMenu()) {
    if (const GanglionIcon* icon = w.GangliaMenu()->HoveredGanglionIcon()) {
      overIcon_ = true;
      // Hovering the icon of another ganglion switches the view to it in mid-drag and aims for a
      // free tile there.
      if (icon->ganglion != GetGanglion()) {
        w.ShowGanglion(icon->ganglion);
        // The icons sit on the tiles' own grid: search from the icon's side.
        target = icon->ganglion->FindFreeTileNear(Ganglion::AngleTowards(icon->place), &b);
      }
    }
  }
  // Read after the possible ShowGanglion, so that the placement test asks the ganglion now shown.
  Ganglion* ganglion = GetGanglion();
  if (!ganglion || !target || !ganglion->CanPlaceBiobit(target, &b, true)) {
    b.BlockPlacement();
    placementOk = false;
    return;
  }
  placementOk = true;
  // Still on the same tile: stopping here keeps the connections of a neuron that is only clicked.
  if (target == b.Tile()) return;
  b.PlaceOnTile(target, true);
  // Finds the senders by their synapses onto the soma, so it has to run before CutAllConnections.
  CutIncoming(b);
  b.CutAllConnections();
  if (b.IsBundleBase()) {
    // Loops over a copy, so the cutting cannot disturb the iteration if it alters the bundle.
    for (Biobit* member : std::vector<Biobit*>(b.GetBundle()->members)) {
      if (member != &b) member->CutAllConnections();
    }
  }
  moved = true;
}

// Records where incoming axons are to grow back from. Senders are collected first and cut
// afterwards, so that no deletion happens while the brain's list is being walked. Entries are
// appended, so those from the first step of a drag outlast the later steps.
void BrainToolMove::CutIncoming(Biobit& b) {
  Brain* brain = GetBrain();
  if (!brain) return;
  std::vector<Biobit*> senders;
  for (const auto& other : brain->Biobits()) {
    if (!other->IsDeleted() && other.get() != &b && other->HasSynapseTo(&b)) senders.push_back(other.get());
  }
  for (Biobit* sender : senders) {
    // Deleting the branch of an earlier sender may have removed this one too.
    if (sender->IsDeleted()) continue;
    // An axon that serves only this one synapse is removed whole and regrows from the parent of
    // its start: with a branch a1-a2-a3 on parent S, a1 is deleted and S is noted. An axon with a
    // fork or other synapses stays, and the sender itself is noted.
    if (!sender->HasForkDownstream() && sender->CountSynapsesDownstream(0) == 1 && sender->NeuriteType() != kDendrite) {
      Biobit* start = sender->GetBranchStart();
      Biobit* parent = start->GetParent();
      reconnect.push_back(parent->Id());
      // A start that is its own parent must stay as the point to regrow from, so only its deeper
      // neighbours go.
      if (start == parent) {
        for (Biobit* n : start->Neighbours().ToVector()) {
          if (n->Depth() > start->Depth()) n->Delete();
        }
      } else {
        start->Delete();
      }
    } else {
      reconnect.push_back(sender->Id());
    }
  }
}

// Let go away from the tiles and ganglion icons, the soma is deleted, unless it may not be; then
// it stays on its last good tile.
void BrainToolMove::Drop(Biobit& dropped) {
  CircuitWindow& w = Window();
  Biobit* b = &dropped;
  if (GetHoveredTile() || overIcon_ || !b->permissions.canDelete) {
    if (placementOk && b->Tile()) {
      b->SetGrowthLeft(0.75f);
      Biobit* ghost = nullptr;
      for (Biobit* other : b->Tile()->biobits) {
        if (other != b && !other->IsDeleted() && other->IsGhost()) ghost = other;
      }
      if (ghost) {
        // The ghost takes over from the dropped soma. Both b and dragged switch to it, so that the
        // axons below lead to the survivor and EndDrag still finds a live biobit.
        ghost->ReplaceGhostWith(b);
        b = ghost;
        dragged = ghost->Id();
      }
    }
    Ganglion* ganglion = GetGanglion();
    for (int id : reconnect) {
      Biobit* entry = w.FindLive(id);
      // An axon grows back only if its starting point still lives and both ends lie in the
      // ganglion now shown. After a move to another ganglion, starting points left behind are
      // skipped.
      if (!entry || !ganglion || !entry->Tile() || !entry->GetCell() || !b->Tile()) continue;
      if (!ganglion->Owns(entry->Tile()) || !ganglion->Owns(b->Tile())) continue;
      std::vector<HexTile*> route = ganglion->FindPath(entry->Tile(), b->Tile(), entry->GetCell()->id);
      // A route that does not reach the soma's tile is skipped, so no stray axon grows.
      if (!route.empty() && route.front() == b->Tile()) w.ConnectTool()->GrowAlongPath(route, entry);
    }
  } else {
    b->Delete();
    w.PlayClick(true);
    w.MarkChanged();
  }
}

void BrainToolMove::Draw(ZelCanvas& canvas) {
  if (!EditAllowed()) return;
  BrainTool::Draw(canvas);
  if (IsCurrent() && PointerWanted()) DrawPointer(canvas, *pointerImage, Mouse(), true, LeftHeld() ? 0.65f : 1.0f, 1);
  Biobit* b = Dragged();
  if (!b) return;
  HexTile* tile = GetHoveredTile();
  // Once the soma itself sits on the hovered tile, no second image is drawn at the mouse.
  if (tile && !tile->biobits.empty() && tile->biobits.front() == b && !b->PlacementBlocked()) return;
  ZelSprite* graphic = GetCellGraphic(b->look.graphic);
  DrawLayer* hud = canvas.FindLayer("hud");
  if (!graphic || !hud) return;
  const Vector2 m = Mouse();
  graphic->color = ZelColor(1, 1, 1, 0.4f + 0.1f * Window().Pulses().pulseFastUnit);
  graphic->SetPosition(m.x, m.y);
  graphic->SetScale(1.0f);
  graphic->Draw(hud);
}
