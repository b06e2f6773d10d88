/*
 * Runs the brain editor one frame at a time. Repeated Load calls build the graphics, tools,
 * buttons, palette and panels in stages; until the last stage, Update only watches for a replaced
 * brain and Render draws nothing. After that, Update handles the brain button and the panels
 * before the grid's hover and the tools, because whatever uses the shared cursor first keeps it
 * from the rest. An edit raises the changed flag, and the tool pass then cleans up the brain in
 * the same frame. The camera comes last and sets the view that the next frame's mouse lookup
 * relies on.
 */
#include "workshop/brain/CircuitWindow.h"

#include <algorithm>
#include <cmath>

#include "app/Cursor.h"
#include "app/Log.h"
#include "app/sound/SoundGroup.h"
#include "app/time/TimeKeeper.h"
#include "app/SharedObjects.h"
#include "bindings/BiobitGenerator.h"
#include "bindings/SynapseScriptInterface.h"
#include "brain/Biobit.h"
#include "brain/Brain.h"
#include "brain/BrainDraw.h"
#include "brain/cells/Cell.h"
#include "brain/Ganglion.h"
#include "brain/HexTile.h"
#include "gui/GraphData.h"
#include "gui/ZelCanvas.h"
#include "gui/widgets/ZelGuiButton.h"
#include "gui/widgets/ZelGuiGraphic.h"
#include "gui/widgets/ZelGuiMenubar.h"
#include "platform/KeyCodes.h"
#include "workshop/brain/BrainEditorStyle.h"
#include "workshop/brain/BrainToolPaint.h"
#include "workshop/brain/BrainToolsAction.h"
#include "workshop/brain/BrainToolsGrid.h"
#include "workshop/brain/BrainToolsModify.h"
#include "workshop/brain/CellPaletteItem.h"
#include "workshop/menus/MenuItems.h"
#include "workshop/brain/CircuitHost.h"
#include "workshop/panels/CircuitPanels.h"
#include "workshop/CircuitRecorderSource.h"
#include "workshop/brain/BrainGangliaMenu.h"
#include "workshop/brain/BrainToolLooseEnds.h"

namespace {
// True for a biobit with no cell, or with a ghost or ablated one. Such biobits can't be selected,
// and they keep out of the shared trace cursor. The pointer itself must not be null.
bool CellRefused(const Biobit* biobit) {
  return !biobit->GetCell() || biobit->GetCell()->ghost || biobit->GetCell()->ablated;
}

// Room the tool tabs keep from the window's right edge: what they have at
// 1024 px, the width the brain view was laid out for.
constexpr float kTabsMargin = 12;
// The brain view shrinks no further to fit between the bars: smaller, its
// tiles are too small to point at (a window shorter than the settings allow).
constexpr float kSmallestView = 0.25f;
// The brain view beside a tall strip is never smaller than this: its tabs
// and tiles stay big enough to point at (at 800 x 600 the strip is lowered).
constexpr float kTallStripView = 0.5f;
}  // namespace

CircuitWindow::CircuitWindow(ICircuitHost& owner, const SharedObjects& objects, PulseReads pulses)
    : host_(owner), objects_(objects), pulses_(pulses) {}

// Defined here, where the panel and tool types are complete; the header only forward-declares the
// types its unique_ptr members delete.
CircuitWindow::~CircuitWindow() = default;

Cursor* CursorOf(const CircuitWindow* window) { return window != nullptr ? window->Objects().cursor : nullptr; }

CircuitWindow& CircuitWindow::New() {
  clickSound_ = LoadSoundAsset("sfx/ui/clickimpact.wav");
  clickHighSound_ = LoadSoundAsset("sfx/ui/clickhighimpact.wav");
  return *this;
}

void CircuitWindow::Load() {
  // The counter moves on before the stage runs, so a stage that has to repeat steps it back.
  // Numbers without a case are calls that do nothing.
  const int stage = loadStage_++;
  switch (stage) {
    case 0: Log("                            &&&&&&&&&& brain editor load &&&&&&&&&&"); break;
    case 1: GetCellGraphic("cell_motor.svg"); break;
    case 2: LoadBrainGraphics(); break;
    case 5: LoadSynapseTypes(false); break;
    case 8: BuildTools(); break;
    case 9: BuildButtons(); break;
    case 10: {
      // Only the cell types the start-up loaded from the list of paintable
      // cells: generators made on demand later (neurites, organ somas) stay
      // off the palette.
      cellNameQueue_.clear();
      for (const std::string& made : CellGenerators().loadedNames) {
        const std::string lower = LowerCase(made);
        if (!lower.empty() && std::find(cellNameQueue_.begin(), cellNameQueue_.end(), lower) == cellNameQueue_.end())
          cellNameQueue_.push_back(lower);
      }
      // Names are taken from the back of the queue and items grow leftward, so the palette reads
      // in name order from left to right: of a, b and c, c is added first and ends up rightmost.
      std::sort(cellNameQueue_.begin(), cellNameQueue_.end());
      break;
    }
    case 11:
      if (!cellNameQueue_.empty()) {
        const std::string name = cellNameQueue_.back();
        cellNameQueue_.pop_back();
        AddPaletteItem(name);
        // Returns to this stage on the next call, so one item is made per call. With three names
        // the stage runs four times; the fourth finds the queue empty and lets the load go on.
        --loadStage_;
      }
      break;
    case 12:
      if (cellPalette_->GetLastItem() != nullptr) {
        ZelGuiElement* last = cellPalette_->GetLastItem();
        // Items grow leftward from the right edge: the last one is the leftmost.
        const float extent = cellPalette_->size.x - last->position.x;
        // Trims the provisional width to what the items fill. With a width of 2000 and the
        // leftmost item at 1700, the palette becomes 300 wide plus one spacing.
        cellPalette_->size.x = extent + static_cast<float>(cellPalette_->spacing);
      }
      cellPalette_->size = {std::trunc(cellPalette_->size.x), std::trunc(cellPalette_->size.y)};
      // Parks the palette two widths to the right, where UpdatePaletteSlide also keeps it while it
      // is closed.
      cellPalette_->position.x += cellPalette_->size.x * 2;
      break;
    case 13:
      detailPanel_ = NeuronDetailPanel::Create(this);
      tracePanel_ = NeuronMultiTracePanel::Create(this);
      tracePanel_->HideNow();
      // The recorder is built on a reference to this source, so the source is made first. It is
      // also declared before the recorder in the class, and is therefore destroyed after it.
      recorderSource_ = std::make_unique<CircuitRecorderSource>(*this);
      recorder_ = NeuronRecordingPanel::Create(*recorderSource_, nullptr, objects_);
      recorder_->HideNow();
      break;
    case 14: loaded_ = true; break;
    default: break;
  }
}

void CircuitWindow::BuildTools() {
  // Moves the tool into tools_ and returns a raw pointer of its concrete type for the typed
  // members. These pointers stay valid as the vector grows, since only the unique_ptrs move.
  auto add = [this](auto tool) {
    auto* raw = tool.get();
    tools_.push_back(std::move(tool));
    return raw;
  };
  // The order of these calls is also the order in which the tools are updated and drawn. A tool
  // that uses the cursor in its Update takes the hovered tile away from the tools after it.
  looseEndsTool_ = add(std::make_unique<BrainToolLooseEnds>(*this));
  paintTool_ = add(std::make_unique<BrainToolPaint>(*this));
  gangliaMenu_ = add(std::make_unique<BrainGangliaMenu>(*this));
  add(std::make_unique<BrainToolModify>(*this));
  stimulateTool_ = add(std::make_unique<BrainToolStimulate>(*this));
  add(std::make_unique<BrainToolDelete>(*this));
  connectTool_ = add(std::make_unique<BrainToolConnect>(*this));
  moveTool_ = add(std::make_unique<BrainToolMove>(*this));
  selectTool_ = add(std::make_unique<BrainToolSelect>(*this));
  ablateTool_ = add(std::make_unique<BrainToolAblate>(*this));
  add(std::make_unique<BrainToolLabel>(*this));
  tooltipTool_ = add(std::make_unique<BrainTooltip>(*this));
  // Setup waits until every tool exists and the typed pointers are assigned, so one tool's Setup
  // can reach another through the window.
  for (auto& tool : tools_) tool->Setup();
}

void CircuitWindow::BuildButtons() {
  brainButton_ = std::make_unique<ZelGuiMenubar>();
  brainButton_->Init(-kBrainButtonSize, -kBrainButtonSize, kBrainButtonSize, kBrainButtonSize);
  brainButton_->SetAnchorModeX(5);
  brainButton_->SetAnchorModeY(5);
  brainButton_->spacing = 0;
  brainButton_->colour = BrainEditorStyle::menuColour;
  auto* icon = brainButton_->Make<ZelGuiGraphic>();
  icon->Init("gfx/menus/icon_brain.png", 0, 0, 1.0f);
  brainButton_->AddItem(icon, 0, "Brain", "");

  cellPalette_ = std::make_unique<ZelGuiMenubar>();
  cellPalette_->Init(0, 0, 2000, 60);
  cellPalette_->colour = ZelColor(0, 0, 0, 0);
  cellPalette_->tooltipWidth = 260;
  // The window itself updates and draws only the brain button; the palette depends on being its
  // child for both.
  cellPalette_->SetParent(brainButton_.get(), 0, -1, 0);
  cellPalette_->selectionColour = BrainEditorStyle::paletteHighlightColour;
}

void CircuitWindow::AddPaletteItem(const std::string& name) {
  BiobitGenerator* generator = FindCellGenerator(name);
  // A name without a generator or template gets no item, and the load carries on with the next
  // name.
  if (!generator || !generator->Template()) return;
  const Biobit* model = generator->Template();
  auto item =
      std::make_unique<CellPaletteItem>(model->look.graphic.empty() ? "cell_basic.svg" : model->look.graphic, name);
  paletteItems_[name] = item.get();
  cellPalette_->AddItem(item.get(), 3, generator->GetName() + " Neuron", model->look.description);
  // The map and the menubar were handed raw pointers; the item is owned here and has to outlive
  // their use of it.
  paletteElements_.push_back(std::move(item));
}

Brain* CircuitWindow::GetBrain() const { return host_.PlayerBrain(); }

Ganglion* CircuitWindow::GetCurrentGanglion() const {
  Brain* brain = GetBrain();
  return brain ? brain->CurrentGanglion() : nullptr;
}

Biobit* CircuitWindow::FindLive(int id) const {
  Brain* brain = GetBrain();
  // Ids of 0 and below mean no biobit. One that is marked deleted but not yet removed from the
  // brain also counts as gone.
  if (!brain || id <= 0) return nullptr;
  Biobit* found = brain->FindBiobit(id);
  return found && !found->IsDeleted() ? found : nullptr;
}

void CircuitWindow::SetView(const Vector2& centre, float openness) {
  viewCentre_ = centre;
  openness_ = openness;
}

void CircuitWindow::SetSelection(std::vector<int> ids) {
  if (static_cast<int>(ids.size()) > kMaxSelection) ids.resize(kMaxSelection);
  // The ids aren't checked here. SelectedBiobits skips dead ones, and PurgeSelection drops them at
  // the next tool update.
  selection_ = std::move(ids);
}

Vector2 CircuitWindow::ScreenToBrain(const Vector2& screen) const {
  // An openness of 0 would divide by zero, so 1 stands in for it. With the view centre at (768,
  // 319) and an openness of 0.5, the screen point (818, 319) becomes (100, 0).
  const float scale = openness_ > 0 ? openness_ : 1;
  return {(screen.x - viewCentre_.x) / scale, (screen.y - viewCentre_.y) / scale};
}

Vector2 CircuitWindow::BrainToScreen(const Vector2& brain) const {
  return {viewCentre_.x + brain.x * openness_, viewCentre_.y + brain.y * openness_};
}

bool CircuitWindow::OwnsGanglion(const Ganglion* ganglion) const {
  Brain* brain = GetBrain();
  if (!brain || !ganglion) return false;
  for (const auto& g : brain->Ganglia()) {
    if (g.get() == ganglion) return true;
  }
  return false;
}

void CircuitWindow::ShowGanglion(Ganglion* ganglion) {
  // A ganglion that isn't the player's leaves the current one in place, but the hover is dropped
  // either way.
  if (Brain* brain = GetBrain(); brain && OwnsGanglion(ganglion)) brain->SetCurrentGanglion(ganglion);
  // The hover belonged to the grid shown before.
  hoveredTile_ = nullptr;
  hoveredBiobit_ = nullptr;
}

void CircuitWindow::PlayClick(bool high) {
  PlaySampleInGroup(high ? clickHighSound_ : clickSound_, "gui", false, false, 1.0f);
}

void CircuitWindow::DeactivateTools() {
  for (auto& tool : tools_) tool->Deactivate();
}

void CircuitWindow::SelectPaintTool() {
  DeactivateTools();
  if (!paintTool_) return;
  // Set after DeactivateTools, which runs over the paint tool as well.
  paintTool_->active = true;
  currentTool_ = paintTool_;
}

void CircuitWindow::DeactivateAll() {
  DeactivateTools();
  if (paintTool_) paintTool_->active = false;
}

std::vector<Biobit*> CircuitWindow::SelectedBiobits() const {
  std::vector<Biobit*> live;
  for (int id : selection_) {
    if (Biobit* b = FindLive(id)) live.push_back(b);
  }
  return live;
}

bool CircuitWindow::IsSelected(const Biobit* biobit) const {
  return biobit && std::find(selection_.begin(), selection_.end(), biobit->Id()) != selection_.end();
}

void CircuitWindow::ToggleSelection(Biobit* biobit) {
  // Refuses what PurgeSelection would throw out again at the next tool update.
  if (!biobit || biobit->IsDeleted() || CellRefused(biobit)) return;
  if (KeyHeld(KeyCode::kShift)) {
    auto found = std::find(selection_.begin(), selection_.end(), biobit->Id());
    if (found != selection_.end()) {
      selection_.erase(found);
      return;
    }
  } else {
    selection_.clear();
  }
  // With six biobits selected, a Shift click on a seventh does nothing, while one on a selected
  // biobit has already removed it above.
  if (static_cast<int>(selection_.size()) < kMaxSelection) selection_.push_back(biobit->Id());
}

bool CircuitWindow::BrainEditAllowed() const { return host_.LevelFlag("edit_brain"); }

bool CircuitWindow::IsPanelOpen() const {
  if (!active_) return false;
  return (detailPanel_ && detailPanel_->visible) || (tracePanel_ && tracePanel_->IsShown());
}

bool CircuitWindow::CloseTopmostPanel() {
  if (!IsPanelOpen()) return false;
  // A floating panel closes on its own and leaves the strip open, so closing everything can take
  // more than one call.
  if (detailPanel_->visible && detailPanel_->CloseFloatingPanel()) return true;
  // Hiding the strips alone wouldn't last: UpdatePanels shows them again from the number of
  // selected biobits.
  selection_.clear();
  detailPanel_->visible = false;
  tracePanel_->SetShown(false);
  return true;
}

void CircuitWindow::SetTraceWindow(int n) {
  for (auto& [id, trace] : traces_) trace.series->SetWindow(n);
}

int CircuitWindow::GetTraceWindow() const {
  // The traces share one window length, so the first one answers for them all.
  return traces_.empty() ? kTraceCapacity : traces_.begin()->second.series->window;
}

std::shared_ptr<GraphDataSweep> CircuitWindow::TraceOf(int biobitId) const {
  auto found = traces_.find(biobitId);
  return found == traces_.end() ? nullptr : found->second.series;
}

void CircuitWindow::ForgetBrain() {
  selection_.clear();
  traces_.clear();
  hoveredTile_ = nullptr;
  hoveredBiobit_ = nullptr;
  DeactivateTools();
  // The panels may not exist yet, because Update checks for a replaced brain before the load has
  // finished.
  if (tracePanel_) {
    tracePanel_->ClearTraces();
  }
  if (detailPanel_) detailPanel_->Fill(nullptr, false);
}

void CircuitWindow::Update(ZelCanvas& canvas) {
  changed_ = false;
  Brain* brain = GetBrain();
  // The old pointer is only compared, never read, as its brain may already be gone. Going from no
  // brain to a first one has nothing to forget.
  if (brain != lastBrain_) {
    if (lastBrain_) ForgetBrain();
    lastBrain_ = brain;
  }
  if (!loaded_) return;

  UpdateBrainButton();
  Ganglion* ganglion = GetCurrentGanglion();
  // Highlights are cleared before the panels, the hover and the tools set this frame's; clearing
  // later would wipe them.
  if (ganglion) ganglion->ResetTileHighlights();
  UpdatePanels(canvas);
  brainButton_->SetShown(!IsPanelOpen());

  if (brain && ganglion) {
    UpdateHover(*ganglion);
    brainButton_->Update(canvas);
    UpdatePaletteSlide();
    NoteLayout(canvas);
    if (active_) UpdateTools(canvas, *brain);
    // Claims the mouse for the grid only after the tools have run. Done earlier, UpdateTools would
    // see the cursor as used and drop the hover.
    if (hoveredTile_) objects_.cursor->MarkUsed();
  }
  UpdateCamera(canvas);
}

void CircuitWindow::UpdateBrainButton() {
  ZelGuiElement* item = brainButton_->GetFirstItem();
  // The click is read before this frame's update of the button, so it comes from the button's
  // previous update. It leads from body mode to painting, from another brain tool to painting, and
  // from painting back to body mode.
  if (!item || !item->Button() || !item->Button()->pointer.clicked) return;
  if (!active_) {
    host_.SetMode(0, false);
    host_.ClearBodyCategorySelection();
    SelectPaintTool();
  } else if (!paintTool_->active) {
    SelectPaintTool();
    host_.DeactivateBodyTools();
  } else {
    host_.SetMode(1, false);
    DeactivateTools();
    paintTool_->active = false;
    host_.SelectBodyTool();
  }
}

void CircuitWindow::UpdatePanels(ZelCanvas& canvas) {
  const float tallHeight = TallStripHeight(canvas.screenSize);
  detailPanel_->SetTallHeight(tallHeight);
  if (tracePanel_->tallHeight != tallHeight) {
    tracePanel_->tallHeight = tallHeight;
    // Applied again so that a strip which is already tall takes the new height, for instance after
    // the window was resized.
    if (tracesExpanded_) tracePanel_->SetExpanded(true);
  }
  const std::vector<Biobit*> selected = SelectedBiobits();
  // One selected biobit shows the detail strip, two or more show the traces, and none shows
  // neither.
  detailPanel_->visible = active_ && selected.size() == 1;
  tracePanel_->SetShown(active_ && selected.size() > 1);
  // The recorder stands over the top of the strips and is drawn after them:
  // it takes the mouse before a tall strip behind it marks the GUI busy.
  recorder_->Update(canvas);

  if (detailPanel_->visible) detailPanel_->Fill(selected.front(), false);
  detailPanel_->Update(canvas);
  // This runs before UpdateTools, so an edit made in the panel gets the same cleanup as a tool's
  // edit within this frame.
  if (Biobit* shown = FindLive(detailPanel_->biobitId); shown && detailPanel_->visible && shown->ChangeCounter() == 2)
    changed_ = true;

  tracePanel_->SyncTraces(selected);
  tracePanel_->HighlightTiles();
  tracePanel_->Update(canvas);

  if (detailPanel_->expandClicked || tracePanel_->expandClicked || KeyHit(KeyCode::kBacktick)) {
    tracesExpanded_ = !tracesExpanded_;
    detailPanel_->SetTall(tracesExpanded_);
    tracePanel_->SetExpanded(tracesExpanded_);
    // The graph leaves 28 px of the strip free, and the offset lifts the strip by its full height:
    // short gives 190, 162 and -190, a tall strip of 400 gives 400, 372 and -400.
    tracePanel_->height = tracesExpanded_ ? tallHeight : 190.0f;
    tracePanel_->graphHeight = tracePanel_->height - 28.0f;
    tracePanel_->verticalOffset = -tracePanel_->height;
  }
  // Both requests are cleared here so that one click toggles the height once, not again in the
  // next frame.
  detailPanel_->expandClicked = false;
  tracePanel_->expandClicked = false;
}

void CircuitWindow::UpdateHover(Ganglion& ganglion) {
  hoveredTile_ = nullptr;
  hoveredBiobit_ = nullptr;
  // The grid only listens in brain mode: shrunk into the creature in body
  // mode it would swallow clicks meant for the body.
  if (!active_ || objects_.cursor->IsUsed()) return;
  const Vector2 m = ScreenToBrain(objects_.cursor->position);
  HexTile* tile = ganglion.TileAtPosition(m.x, m.y);
  if (!tile) return;
  hoveredTile_ = tile;
  tile->highlighted = true;
  tile->colour = ZelColor::NewHex(BrainEditorStyle::baseTileColour);
  if (!tile->biobits.empty()) {
    // Only the tile's first biobit can be hovered. If it is deleted or hidden, the tile still
    // counts as hovered, without a biobit.
    Biobit* first = tile->biobits.front();
    if (!first->IsDeleted() && !first->look.hidden) hoveredBiobit_ = first;
  }
}

void CircuitWindow::NoteLayout(ZelCanvas& canvas) {
  if (ZelGuiElement* item = brainButton_->GetFirstItem()) layout_.Note("brain button", *item, canvas);
  if (!paintTool_->active || !active_) return;
  for (const auto& [name, item] : paletteItems_) layout_.Note(name, *item, canvas);
}

void CircuitWindow::UpdatePaletteSlide() {
  if (paintTool_->active && active_) {
    float& x = cellPalette_->position.x;
    // Takes off a share of the remaining distance, so the slide slows as it nears 0. At a frame
    // scale of 0.5 the share is 22.5%: 100 becomes 77.5, then about 60.
    x -= x * 0.45f * FrameScaleOr(0.5f);
    if (std::fabs(x) < 0.0001f) x = 0;
  } else {
    // Closing has no slide; the palette jumps straight out.
    cellPalette_->position.x = cellPalette_->size.x * 2;
  }
}

void CircuitWindow::PurgeSelection() {
  std::erase_if(selection_, [this](int id) {
    Biobit* b = FindLive(id);
    return !b || CellRefused(b);
  });
}

void CircuitWindow::UpdateTools(ZelCanvas& canvas, Brain& brain) {
  UpdateGuiList(canvas, guiList_);
  if (!paintTool_->active) {
    const Cursor* cursor = objects_.cursor;
    // With painting off, a click on a hovered tile or a tool's tab ends the body category's
    // selection. Painting then comes back unless some tab is selected; the connect tool's tab
    // doesn't count as busy here.
    bool click = (cursor && (cursor->left.hit || cursor->right.hit)) && hoveredTile_;
    bool busy = false;
    for (auto& tool : tools_) {
      if (!tool->tab) continue;
      click = click || tool->tab->Clicked();
      busy = busy || (tool.get() != connectTool_ && tool->tab->selected);
    }
    if (click) {
      host_.ClearBodyCategorySelection();
      if (!busy) SelectPaintTool();
    }
  }
  // Comes before the tools, so they start from a selection of live biobits with usable cells.
  PurgeSelection();
  for (auto& tool : tools_) {
    // Asked again before each tool, since the one before may have taken the cursor.
    if (objects_.cursor->IsUsed()) {
      if (hoveredTile_) hoveredTile_->highlighted = false;
      hoveredTile_ = nullptr;
      hoveredBiobit_ = nullptr;
    }
    tool->Update(canvas);
  }
  if (changed_) {
    // These raw pointers are used up before RemoveDeletedBiobits below can free what they point
    // to. The solvers and synapses are then brought up to date for the biobits that remain.
    const std::vector<Biobit*> selected = SelectedBiobits();
    if (detailPanel_->visible && selected.size() == 1) detailPanel_->Fill(selected.front(), true);
    detailPanel_->Update(canvas);
    brain.RemoveDeletedBiobits();
    for (const auto& cell : brain.Cells()) {
      if (cell->needsSetup) cell->SetupSolver();
    }
    for (const auto& b : brain.Biobits()) b->MaintainSynapses();
    // Freed biobits may have been under the mouse.
    if (hoveredTile_ && !hoveredTile_->biobits.empty()) {
      Biobit* first = hoveredTile_->biobits.front();
      hoveredBiobit_ = first->IsDeleted() || first->look.hidden ? nullptr : first;
    } else {
      hoveredBiobit_ = nullptr;
    }
  }
  UpdateTraces(brain);
}

void CircuitWindow::UpdateTraces(Brain& brain) {
  // Read before own() can insert an entry: a new entry's series is still null, and GetTraceWindow
  // reads through the first one.
  const int windowLength = GetTraceWindow();
  ++traceFrame_;
  auto own = [&](Biobit& b) -> std::shared_ptr<GraphDataSweep>& {
    Trace& entry = traces_[b.Id()];
    entry.frame = traceFrame_;
    if (!entry.series) {
      entry.series = std::make_shared<GraphDataSweep>();
      entry.series->Init();
      entry.series->SetWindow(windowLength);
    }
    return entry.series;
  };
  int sharedCursor = -1;
  for (const auto& held : brain.Biobits()) {
    Biobit& b = *held;
    if (b.IsDeleted()) continue;
    Biobit* origin = b.LiveMirrorSource();
    // A mirrored biobit shows its source's series and adds no samples, or the source would be
    // written twice per update. The source's entry is made here if the loop hasn't reached it yet.
    if (origin && origin != &b) {
      std::shared_ptr<GraphDataSweep> source = own(*origin);
      Trace& entry = traces_[b.Id()];
      entry.frame = traceFrame_;
      entry.series = source;
      continue;
    }
    GraphDataSweep& series = *own(b);
    if (!CellRefused(&b)) {
      // The first biobit with a usable cell sets the write position for the others, before any of
      // its new samples go in. If it stands at 120, the series of a new biobit jumps from its
      // start to 120 and runs in step.
      if (sharedCursor < 0) {
        sharedCursor = series.cursor;
      } else {
        series.SetCursor(sharedCursor);
      }
    }
    const size_t samples = b.VoltageHistory().size();
    for (size_t i = 0; i < samples; ++i) {
      float value = b.VoltageHistory()[i];
      // A soma's trace takes the highest value among itself and its neighbours at each sample: -65
      // with neighbours at -70 and 20 is drawn as 20. A neighbour with a shorter history is
      // skipped for the samples it lacks.
      if (b.IsSoma()) {
        for (const Biobit* n : b.Neighbours()) {
          if (i < n->VoltageHistory().size()) value = std::max(value, n->VoltageHistory()[i]);
        }
      }
      series.AddSample(1.5f, value, 0);
    }
  }
  // Entries not stamped in this update belong to biobits that are gone, so their ids don't pile
  // up.
  std::erase_if(traces_, [this](const auto& entry) { return entry.second.frame != traceFrame_; });
}

void CircuitWindow::UpdateCamera(ZelCanvas& canvas) {
  const Vec2f screen = canvas.screenSize;
  Vector2 target;
  float targetOpenness = 1.0f;
  float positionRate = 0.25f;
  float opennessRate = 0.25f;
  if (active_) {
    target = {0.75f * screen.x, 0.415f * screen.y};
    if (tracesExpanded_ && !selection_.empty()) {
      target = {0.83f * screen.x, 0.28f * screen.y};
      targetOpenness = 0.58f;
    }
    // The ring of ganglion icons stands between the bars (the File row
    // dropped below the top one in a narrow window) and an open strip. In a
    // window too short for it (800 x 600) the view shrinks just enough, and
    // it moves down or up only as far as the ring needs: at 1024 x 768 it
    // keeps its place and size.
    const bool panel = IsPanelOpen();
    const float strip = tracesExpanded_ ? detailPanel_->tallHeight : NeuronDetailPanel::kShortHeight;
    const PanelBox free = host_.FreeArea(Vector2(screen.x, screen.y));
    const float top = free.topLeft.y;
    const float bottom = panel ? std::min(free.bottomRight.y, screen.y - strip) : free.bottomRight.y;
    const float reach = BrainGangliaMenu::RingReach();
    // The ring needs twice its reach in height. With 400 px free and a reach of 250, the openness
    // is limited to 400 / 500 = 0.8.
    targetOpenness = std::max(kSmallestView, std::min(targetOpenness, (bottom - top) / (2 * reach)));
    // Keeps the whole ring inside the free span. With that 0.8, a top of 60 and a bottom of 460,
    // only y = 260 fits. The top limit is applied last, so it wins when both can't be met.
    target.y = std::max(top + reach * targetOpenness, std::min(target.y, bottom - reach * targetOpenness));
    // In a smaller window the tabs beside the grid would stand past the right
    // edge, or behind an open strip, out of reach: the view moves left, or up,
    // just enough to keep them in.
    const Vector2 tabs = TabsCorner();
    // In a window 800 wide, tabs reaching 300 at an openness of 0.8 pull the centre from 600 to
    // 800 - 12 - 240 = 548.
    target.x = std::min(target.x, screen.x - kTabsMargin - tabs.x * targetOpenness);
    if (panel) target.y = std::min(target.y, screen.y - strip - kTabsMargin - tabs.y * targetOpenness);
  } else {
    const Vector2 p = host_.PlayerPosition();
    const DrawLayer* world = canvas.FindLayer("main");
    // In body mode the view shrinks into the creature, so the creature's place on the layer is
    // converted to screen pixels; without the layer, the position is used as it is.
    const Vec2f s = world ? canvas.LayerToScreen({p.x, p.y}, *world) : Vec2f{p.x, p.y};
    target = {s.x, s.y};
    targetOpenness = 0.03f;
    positionRate = 0.45f;
    opennessRate = 0.5f;
    // Once the view is this small, it sticks to the creature without lag. Render stops drawing the
    // grid at the same limit.
    if (openness_ < 0.1f) positionRate = opennessRate = 1.0f;
  }
  const float factor = FrameScaleOr(0.5f);
  if (positionRate >= 1.0f) {
    viewCentre_ = target;
  } else {
    // Moves a share of the remaining way per update: a rate of 0.25 with a factor of 0.5 covers an
    // eighth of it.
    viewCentre_ = {viewCentre_.x + (target.x - viewCentre_.x) * positionRate * factor,
                   viewCentre_.y + (target.y - viewCentre_.y) * positionRate * factor};
  }
  if (opennessRate < 1.0f) {
    openness_ += (targetOpenness - openness_) * opennessRate * factor;
    if (std::fabs(targetOpenness - openness_) < 0.0001f) openness_ = targetOpenness;
  } else {
    openness_ = targetOpenness;
  }
  PlaceView(canvas);
}

float CircuitWindow::TallStripHeight(const Vec2f& screen) const {
  const PanelBox free = host_.FreeArea(Vector2(screen.x, screen.y));
  // The height the ring takes up at the smallest view allowed beside a tall strip; the strip gets
  // what is left. With a reach of 250 and a top bar of 60, a 600 px window leaves 290 and a 768 px
  // one 458, which is cut to the tall height.
  const float room = 2 * BrainGangliaMenu::RingReach() * kTallStripView;
  return std::clamp(std::floor(screen.y - free.topLeft.y - room), NeuronDetailPanel::kShortHeight,
                    NeuronDetailPanel::kTallHeight);
}

Vector2 CircuitWindow::TabsCorner() const {
  // Without tabs, the corner stays at the column's left edge with no height, so it is valid before
  // the tools are built.
  Vector2 corner{BrainTab::ColumnX(), 0};
  for (const auto& tool : tools_) {
    if (!tool->tab || !tool->tab->graphic) continue;
    const ZelGuiGraphic& tab = *tool->tab->graphic;
    corner.x = std::max(corner.x, BrainTab::ColumnX() + tab.size.x);
    corner.y = std::max(corner.y, tab.position.y + tab.size.y);
  }
  return corner;
}

void CircuitWindow::PlaceView(ZelCanvas& canvas) {
  // The grid's origin sits at the view centre, scaled by the openness.
  for (const char* name : {"brainhud", "brainfx"}) {
    if (DrawLayer* layer = canvas.FindLayer(name)) {
      layer->position = {viewCentre_.x, viewCentre_.y};
      layer->scale = openness_;
    }
  }
}

void CircuitWindow::Render(ZelCanvas& canvas) {
  if (!loaded_ || !GetBrain()) return;
  DrawLayer* hud = canvas.FindLayer("hud");
  // Shrunk into the creature, the editor draws nothing but the brain button, which has to stay in
  // reach to open it again.
  if (openness_ > 0.1f) {
    if (Ganglion* ganglion = GetCurrentGanglion())
      DrawGanglion(canvas.FindLayer("brainhud"), ganglion, {0, 0}, 0, 1, false, pulses_);
    DrawGuiList("hud", canvas, guiList_);
    tracePanel_->Draw(canvas);
    detailPanel_->Draw(canvas);
    recorder_->Render(canvas);
    for (auto& tool : tools_) tool->Draw(canvas);
  }
  if (hud) {
    brainButton_->DrawAll(*hud);
    brainButton_->DrawTooltips(*hud);
  }
}
