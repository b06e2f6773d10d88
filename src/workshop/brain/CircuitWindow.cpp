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
#include "workshop/brain/CircuitHost.h"
#include "workshop/panels/CircuitPanels.h"
#include "workshop/CircuitRecorderSource.h"
#include "workshop/brain/BrainGangliaMenu.h"
#include "workshop/brain/BrainToolLooseEnds.h"

namespace {
bool CellRefused(const Biobit* biobit) { return !biobit->cell || biobit->cell->ghost || biobit->cell->ablated; }
}  // namespace

CircuitWindow::CircuitWindow(ICircuitHost& owner) : host(owner) {}

CircuitWindow::~CircuitWindow() = default;

CircuitWindow& CircuitWindow::New() {
  clickSound = LoadSoundAsset("sfx/ui/clickimpact.wav");
  clickHighSound = LoadSoundAsset("sfx/ui/clickhighimpact.wav");
  return *this;
}

void CircuitWindow::Load() {
  const int stage = loadStage++;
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
      cellNameQueue.clear();
      for (const std::string& made : CellGenerators().loadedNames) {
        const std::string lower = LowerCase(made);
        if (!lower.empty() && std::find(cellNameQueue.begin(), cellNameQueue.end(), lower) == cellNameQueue.end())
          cellNameQueue.push_back(lower);
      }
      std::sort(cellNameQueue.begin(), cellNameQueue.end());
      break;
    }
    case 11:
      if (!cellNameQueue.empty()) {
        const std::string name = cellNameQueue.back();
        cellNameQueue.pop_back();
        AddPaletteItem(name);
        --loadStage;
      }
      break;
    case 12:
      if (cellPalette->GetLastItem() != nullptr) {
        ZelGuiElement* last = cellPalette->GetLastItem();
        // Items grow leftward from the right edge: the last one is the leftmost.
        const float extent = cellPalette->size.x - last->position.x;
        cellPalette->size.x = extent + static_cast<float>(cellPalette->spacing);
      }
      cellPalette->size = {std::trunc(cellPalette->size.x), std::trunc(cellPalette->size.y)};
      cellPalette->position.x += cellPalette->size.x * 2;
      break;
    case 13:
      detailPanel = NeuronDetailPanel::Create(this);
      tracePanel = NeuronMultiTracePanel::Create(this);
      tracePanel->HideNow();
      recorderSource = std::make_unique<CircuitRecorderSource>(*this);
      recorder = NeuronRecordingPanel::Create(*recorderSource, nullptr);
      recorder->HideNow();
      break;
    case 14: loaded = true; break;
    default: break;
  }
}

void CircuitWindow::BuildTools() {
  auto add = [this](auto tool) {
    auto* raw = tool.get();
    tools.push_back(std::move(tool));
    return raw;
  };
  looseEndsTool = add(std::make_unique<BrainToolLooseEnds>(*this));
  paintTool = add(std::make_unique<BrainToolPaint>(*this));
  gangliaMenu = add(std::make_unique<BrainGangliaMenu>(*this));
  modifyTool = add(std::make_unique<BrainToolModify>(*this));
  stimulateTool = add(std::make_unique<BrainToolStimulate>(*this));
  deleteTool = add(std::make_unique<BrainToolDelete>(*this));
  connectTool = add(std::make_unique<BrainToolConnect>(*this));
  moveTool = add(std::make_unique<BrainToolMove>(*this));
  selectTool = add(std::make_unique<BrainToolSelect>(*this));
  ablateTool = add(std::make_unique<BrainToolAblate>(*this));
  labelTool = add(std::make_unique<BrainToolLabel>(*this));
  tooltipTool = add(std::make_unique<BrainTooltip>(*this));
  for (auto& tool : tools) tool->Setup();
}

void CircuitWindow::BuildButtons() {
  brainButton = std::make_unique<ZelGuiMenubar>();
  brainButton->Init(-60, -60, 60, 60);
  brainButton->anchorMode = {5, 5};
  brainButton->spacing = 0;
  brainButton->colour = BrainEditorStyle::menuColour;
  auto* icon = brainButton->Make<ZelGuiGraphic>();
  icon->Init("gfx/menus/icon_brain.png", 0, 0, 1.0f);
  brainButton->AddItem(icon, 0, "Brain", "");

  cellPalette = std::make_unique<ZelGuiMenubar>();
  cellPalette->Init(0, 0, 2000, 60);
  cellPalette->colour = ZelColor(0, 0, 0, 0);
  cellPalette->tooltipWidth = 260;
  cellPalette->SetParent(brainButton.get(), 0, -1, 0);
  cellPalette->selectionColour = BrainEditorStyle::paletteHighlightColour;
}

void CircuitWindow::AddPaletteItem(const std::string& name) {
  BiobitGenerator* generator = FindCellGenerator(name);
  if (!generator || !generator->Template()) return;
  const Biobit* model = generator->Template();
  auto item = std::make_unique<CellPaletteItem>(model->graphic.empty() ? "cell_basic.svg" : model->graphic, name);
  paletteItems[name] = item.get();
  cellPalette->AddItem(item.get(), 3, generator->GetName() + " Neuron", model->description);
  paletteElements_.push_back(std::move(item));
  ++paletteEntries;
}

Brain* CircuitWindow::GetBrain() const { return host.PlayerBrain(); }

Ganglion* CircuitWindow::GetCurrentGanglion() const {
  Brain* brain = GetBrain();
  return brain ? brain->CurrentGanglion() : nullptr;
}

Biobit* CircuitWindow::FindLive(int id) const {
  Brain* brain = GetBrain();
  if (!brain || id <= 0) return nullptr;
  Biobit* found = brain->FindBiobit(id);
  return found && !found->deleted ? found : nullptr;
}

Vector2 CircuitWindow::ScreenToBrain(const Vector2& screen) const {
  const float scale = openness > 0 ? openness : 1;
  return {(screen.x - viewCentre.x) / scale, (screen.y - viewCentre.y) / scale};
}

Vector2 CircuitWindow::BrainToScreen(const Vector2& brain) const {
  return {viewCentre.x + brain.x * openness, viewCentre.y + brain.y * openness};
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
  if (Brain* brain = GetBrain(); brain && OwnsGanglion(ganglion)) brain->SetCurrentGanglion(ganglion);
  // The hover belonged to the grid shown before.
  hoveredTile = nullptr;
  hoveredBiobit = nullptr;
}

void CircuitWindow::PlayClick(bool high) {
  PlaySampleInGroup(high ? clickHighSound : clickSound, "gui", false, false, 1.0f);
}

void CircuitWindow::DeactivateTools() {
  for (auto& tool : tools) tool->Deactivate();
}

void CircuitWindow::SelectPaintTool() {
  DeactivateTools();
  if (!paintTool) return;
  paintTool->active = true;
  currentTool = paintTool;
}

void CircuitWindow::DeactivateAll() {
  DeactivateTools();
  if (paintTool) paintTool->active = false;
}

std::vector<Biobit*> CircuitWindow::SelectedBiobits() const {
  std::vector<Biobit*> live;
  for (int id : selection) {
    if (Biobit* b = FindLive(id)) live.push_back(b);
  }
  return live;
}

bool CircuitWindow::IsSelected(const Biobit* biobit) const {
  return biobit && std::find(selection.begin(), selection.end(), biobit->id) != selection.end();
}

void CircuitWindow::ToggleSelection(Biobit* biobit) {
  if (!biobit || biobit->deleted || CellRefused(biobit)) return;
  if (KeyHeld(KeyCode::kShift)) {
    auto found = std::find(selection.begin(), selection.end(), biobit->id);
    if (found != selection.end()) {
      selection.erase(found);
      return;
    }
  } else {
    selection.clear();
  }
  if (static_cast<int>(selection.size()) < kMaxSelection) selection.push_back(biobit->id);
}

bool CircuitWindow::BrainEditAllowed() const { return host.LevelFlag("edit_brain"); }

bool CircuitWindow::IsPanelOpen() const {
  if (!active) return false;
  return (detailPanel && detailPanel->visible) || (tracePanel && tracePanel->shown);
}

void CircuitWindow::SetTraceWindow(int n) {
  for (auto& [id, trace] : traces) trace.series->SetWindow(n);
}

int CircuitWindow::GetTraceWindow() const {
  return traces.empty() ? kTraceCapacity : traces.begin()->second.series->window;
}

std::shared_ptr<GraphDataSweep> CircuitWindow::TraceOf(int biobitId) const {
  auto found = traces.find(biobitId);
  return found == traces.end() ? nullptr : found->second.series;
}

void CircuitWindow::ForgetBrain() {
  selection.clear();
  traces.clear();
  hoveredTile = nullptr;
  hoveredBiobit = nullptr;
  DeactivateTools();
  if (tracePanel) {
    tracePanel->ClearTraces();
  }
  if (detailPanel) detailPanel->Fill(nullptr, false);
}

void CircuitWindow::Update(ZelCanvas& canvas) {
  changed = false;
  Brain* brain = GetBrain();
  if (brain != lastBrain_) {
    if (lastBrain_) ForgetBrain();
    lastBrain_ = brain;
  }
  if (!loaded) return;

  UpdateBrainButton();
  Ganglion* ganglion = GetCurrentGanglion();
  if (ganglion) ganglion->ResetTileHighlights();
  UpdatePanels(canvas);
  brainButton->shown = !IsPanelOpen();

  if (brain && ganglion) {
    UpdateHover(*ganglion);
    brainButton->Update(canvas);
    UpdatePaletteSlide();
    if (active) UpdateTools(canvas, *brain);
    if (hoveredTile) Shared().cursor->MarkUsed();
  }
  UpdateCamera(canvas);
}

void CircuitWindow::UpdateBrainButton() {
  ZelGuiElement* item = brainButton->GetFirstItem();
  if (!item || !item->button || !item->button->clicked) return;
  if (!active) {
    host.SetMode(0, false);
    host.ClearBodyCategorySelection();
    SelectPaintTool();
  } else if (!paintTool->active) {
    SelectPaintTool();
    host.DeactivateBodyTools();
  } else {
    host.SetMode(1, false);
    DeactivateTools();
    paintTool->active = false;
    host.SelectLimbTool();
  }
}

void CircuitWindow::UpdatePanels(ZelCanvas& canvas) {
  const std::vector<Biobit*> selected = SelectedBiobits();
  detailPanel->visible = active && selected.size() == 1;
  if (detailPanel->visible) detailPanel->Fill(selected.front(), false);
  detailPanel->Update(canvas);
  if (Biobit* shown = FindLive(detailPanel->biobitId); shown && detailPanel->visible && shown->changeCounter == 2)
    changed = true;

  tracePanel->shown = active && selected.size() > 1;
  tracePanel->SyncTraces(selected);
  tracePanel->HighlightTiles();
  tracePanel->Update(canvas);

  if (detailPanel->expandClicked || tracePanel->expandClicked || KeyHit(KeyCode::kBacktick)) {
    tracesExpanded = !tracesExpanded;
    detailPanel->SetTall(tracesExpanded);
    tracePanel->SetExpanded(tracesExpanded);
    tracePanel->height = tracesExpanded ? 400.0f : 190.0f;
    tracePanel->graphHeight = tracePanel->height - 28.0f;
    tracePanel->verticalOffset = -tracePanel->height;
  }
  detailPanel->expandClicked = false;
  tracePanel->expandClicked = false;
  recorder->Update(canvas);
}

void CircuitWindow::UpdateHover(Ganglion& ganglion) {
  hoveredTile = nullptr;
  hoveredBiobit = nullptr;
  // The grid only listens in brain mode: shrunk into the creature in body
  // mode it would swallow clicks meant for the body.
  if (!active || Shared().cursor->IsUsed()) return;
  const Vector2 m = ScreenToBrain(Shared().cursor->position);
  HexTile* tile = ganglion.TileAtPosition(m.x, m.y);
  if (!tile) return;
  hoveredTile = tile;
  tile->highlighted = true;
  tile->colour = ZelColor::NewHex(BrainEditorStyle::baseTileColour);
  if (!tile->biobits.empty()) {
    Biobit* first = tile->biobits.front();
    if (!first->deleted && !first->hidden) hoveredBiobit = first;
  }
}

void CircuitWindow::UpdatePaletteSlide() {
  if (paintTool->active && active) {
    float& x = cellPalette->position.x;
    x -= x * 0.45f * FrameScaleOr(0.5f);
    if (std::fabs(x) < 0.0001f) x = 0;
  } else {
    cellPalette->position.x = cellPalette->size.x * 2;
  }
}

void CircuitWindow::PurgeSelection() {
  std::erase_if(selection, [this](int id) {
    Biobit* b = FindLive(id);
    return !b || CellRefused(b);
  });
}

void CircuitWindow::UpdateTools(ZelCanvas& canvas, Brain& brain) {
  UpdateGuiList(canvas, guiList);
  if (!paintTool->active) {
    bool click = (LeftPressed() || RightPressed()) && hoveredTile;
    bool busy = false;
    for (auto& tool : tools) {
      if (!tool->tab) continue;
      click = click || tool->tab->Clicked();
      busy = busy || (tool.get() != connectTool && tool->tab->selected);
    }
    if (click) {
      host.ClearBodyCategorySelection();
      if (!busy) SelectPaintTool();
    }
  }
  PurgeSelection();
  for (auto& tool : tools) {
    if (Shared().cursor->IsUsed()) {
      if (hoveredTile) hoveredTile->highlighted = false;
      hoveredTile = nullptr;
      hoveredBiobit = nullptr;
    }
    tool->Update(canvas);
  }
  if (changed) {
    const std::vector<Biobit*> selected = SelectedBiobits();
    if (detailPanel->visible && selected.size() == 1) detailPanel->Fill(selected.front(), true);
    detailPanel->Update(canvas);
    brain.RemoveDeletedBiobits();
    for (const auto& cell : brain.Cells()) {
      if (cell->needsSetup) cell->SetupSolver();
    }
    for (const auto& b : brain.Biobits()) b->MaintainSynapses();
    // Freed biobits may have been under the mouse.
    if (hoveredTile && !hoveredTile->biobits.empty()) {
      Biobit* first = hoveredTile->biobits.front();
      hoveredBiobit = first->deleted || first->hidden ? nullptr : first;
    } else {
      hoveredBiobit = nullptr;
    }
  }
  UpdateTraces(brain);
}

void CircuitWindow::UpdateTraces(Brain& brain) {
  const int windowLength = GetTraceWindow();
  ++traceFrame_;
  auto own = [&](Biobit& b) -> std::shared_ptr<GraphDataSweep>& {
    Trace& entry = traces[b.id];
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
    if (b.deleted) continue;
    const bool mirrors = b.mirrored && b.mirrorSource && !b.mirrorSource->deleted && b.mirrorSource != &b;
    if (mirrors) {
      std::shared_ptr<GraphDataSweep> source = own(*b.mirrorSource);
      Trace& entry = traces[b.id];
      entry.frame = traceFrame_;
      entry.series = source;
      continue;
    }
    GraphDataSweep& series = *own(b);
    if (!CellRefused(&b)) {
      if (sharedCursor < 0) {
        sharedCursor = series.cursor;
      } else {
        series.SetCursor(sharedCursor);
      }
    }
    const size_t samples = b.voltageHistory.size();
    for (size_t i = 0; i < samples; ++i) {
      float value = b.voltageHistory[i];
      if (b.IsSoma()) {
        for (const Biobit* n : b.neighbours) {
          if (i < n->voltageHistory.size()) value = std::max(value, n->voltageHistory[i]);
        }
      }
      series.AddSample(1.5f, value, 0);
    }
  }
  std::erase_if(traces, [this](const auto& entry) { return entry.second.frame != traceFrame_; });
}

void CircuitWindow::UpdateCamera(ZelCanvas& canvas) {
  const Vec2f screen = canvas.screenSize;
  Vector2 target;
  float targetOpenness = 1.0f;
  float positionRate = 0.25f;
  float opennessRate = 0.25f;
  if (active) {
    target = {0.75f * screen.x, 0.415f * screen.y};
    if (tracesExpanded && !selection.empty()) {
      target = {0.83f * screen.x, 0.28f * screen.y};
      targetOpenness = 0.58f;
    }
  } else {
    const Vector2 p = host.PlayerPosition();
    const DrawLayer* world = canvas.FindLayer("main");
    const Vec2f s = world ? canvas.LayerToScreen({p.x, p.y}, *world) : Vec2f{p.x, p.y};
    target = {s.x, s.y};
    targetOpenness = 0.03f;
    positionRate = 0.45f;
    opennessRate = 0.5f;
    if (openness < 0.1f) positionRate = opennessRate = 1.0f;
  }
  const float factor = FrameScaleOr(0.5f);
  if (positionRate >= 1.0f) {
    viewCentre = target;
  } else {
    viewCentre = {viewCentre.x + (target.x - viewCentre.x) * positionRate * factor,
                  viewCentre.y + (target.y - viewCentre.y) * positionRate * factor};
  }
  if (opennessRate < 1.0f) {
    openness += (targetOpenness - openness) * opennessRate * factor;
    if (std::fabs(targetOpenness - openness) < 0.0001f) openness = targetOpenness;
  } else {
    openness = targetOpenness;
  }
  PlaceView(canvas);
}

void CircuitWindow::PlaceView(ZelCanvas& canvas) {
  // The grid's origin sits at the view centre, scaled by the openness.
  for (const char* name : {"brainhud", "brainfx"}) {
    if (DrawLayer* layer = canvas.FindLayer(name)) {
      layer->position = {viewCentre.x, viewCentre.y};
      layer->scale = openness;
    }
  }
}

void CircuitWindow::Render(ZelCanvas& canvas) {
  if (!loaded || !GetBrain()) return;
  DrawLayer* hud = canvas.FindLayer("hud");
  if (openness > 0.1f) {
    if (Ganglion* ganglion = GetCurrentGanglion())
      DrawGanglion(canvas.FindLayer("brainhud"), ganglion, {0, 0}, 0, 1, false);
    DrawGuiList("hud", canvas, guiList);
    tracePanel->Draw(canvas);
    detailPanel->Draw(canvas);
    recorder->Render(canvas);
    for (auto& tool : tools) tool->Draw(canvas);
  }
  if (hud) {
    brainButton->DrawAll(*hud);
    brainButton->DrawTooltips(*hud);
  }
}
