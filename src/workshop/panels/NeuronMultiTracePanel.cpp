/*
 * Shows the voltage traces of several selected biobits as stacked graphs over one shared
 * stimulation band. SyncTraces matches the slots to the selection, and AddTrace and EmptySlot keep
 * each slot's id, series, graph and label together. Slots hold biobit ids, which are looked up
 * through the circuit window at each use, so a biobit that is gone is skipped. Update samples the
 * band, divides the area among the graphs in use and handles the hover line and the wheel; Draw
 * then paints the same widgets.
 */
#include "workshop/panels/NeuronMultiTracePanel.h"

#include <algorithm>

#include "app/Cursor.h"
#include "app/FontNames.h"
#include "app/Log.h"
#include "app/SharedObjects.h"
#include "brain/Biobit.h"
#include "brain/HexTile.h"
#include "gui/GuiFrame.h"
#include "gui/GraphData.h"
#include "gui/GuiInput.h"
#include "gui/ZelCanvas.h"
#include "gui/widgets/ZelGuiButton.h"
#include "gui/widgets/ZelGuiGraph.h"
#include "gui/widgets/ZelGuiLabel.h"
#include "platform/data/Numbers.h"
#include "workshop/brain/CircuitWindow.h"
#include "workshop/panels/ExpandButton.h"
#include "workshop/panels/NeuronGraphs.h"

namespace {

// The top margin leaves room for the name labels at y 5. TraceArea also keeps 4 pixels free on the
// right and at the bottom, hence the 8 and 28 subtracted there and in SetExpanded.
constexpr float kAreaLeft = 4;
constexpr float kAreaTop = 24;

}  // namespace

NeuronMultiTracePanel::NeuronMultiTracePanel(CircuitWindow* window) : window_(window) {}

NeuronMultiTracePanel::~NeuronMultiTracePanel() = default;

std::unique_ptr<NeuronMultiTracePanel> NeuronMultiTracePanel::Create(CircuitWindow* window) {
  auto panel = std::make_unique<NeuronMultiTracePanel>(window);
  // The size has to be set before Build, which measures the trace area from it.
  panel->Init(0, 0, static_cast<int>(GuiDeviceSize().x), static_cast<int>(kHeight), 0);
  panel->Build();
  panel->AnchorYToScreen();
  panel->position.y = -kHeight;
  return panel;
}

void NeuronMultiTracePanel::Build() {
  colour = ZelColor{0, 0, 0, 0.95f};
  AddButton(false);
  Button()->sounds.ClearHover();
  expandButton = ExpandButton::Create(this);
  slotColours = {ZelColor::NewHex(0xE8AB31),    ZelColor::NewHex(0xD16ABF),       ZelColor::NewHex(0x5BAD4D),
                 ZelColor{0.6f, 0.6f, 0.6f, 1}, ZelColor{0.65f, 0.18f, 0.18f, 1}, ZelColor{1, 1, 1, 1}};
  const Box area = TraceArea();
  // Created without a GUI list, so this panel must update and draw the band itself.
  stimulationStrip = StimulationGraph::Create(static_cast<int>(area.pos.x), static_cast<int>(area.pos.y),
                                              ToIntChecked(area.size.x), ToIntChecked(area.size.y), this, nullptr);
  hoverLine = std::make_unique<ZelGuiShape>();
  hoverLine->Init(0, 0, 1, static_cast<int>(kHeight), 0);
  hoverLine->colour = ZelColor::NewHex(0xF8D95A);
  hoverLine->SetParent(this, -1, -1, 0);
  hoverLine->HideNow();
}

Box NeuronMultiTracePanel::TraceArea() const { return Box::NewXYWH(kAreaLeft, kAreaTop, size.x - 8, size.y - 28); }

int NeuronMultiTracePanel::CountTraces() const {
  return static_cast<int>(std::count_if(graphs_.begin(), graphs_.end(), [](const auto& g) { return g != nullptr; }));
}

// A null biobit is ignored, and with all slots taken the call changes nothing and logs nothing.
void NeuronMultiTracePanel::AddTrace(const Biobit* biobit, std::shared_ptr<GraphDataSweep> series) {
  if (biobit == nullptr) return;
  if (!series) {
    Log("ERROR: Trying to display biobit that has no graph data!");
    return;
  }
  const auto free = std::find_if(slots.begin(), slots.end(), [](const Slot& s) { return s.biobitId == 0; });
  if (free == slots.end()) return;
  const int i = static_cast<int>(free - slots.begin());
  const Box area = TraceArea();
  auto graph = std::make_unique<ZelGuiGraph>();
  // Starts with the whole area; Update later gives each graph its share.
  graph->Init(static_cast<int>(area.pos.x), static_cast<int>(area.pos.y), ToIntChecked(area.size.x),
              ToIntChecked(area.size.y), -115, 75, series.get());
  graph->SetParent(this, -1, -1, 0);
  graph->lineColour = slotColours[i];
  graph->colour.alpha = 0;
  // The band is common to all slots, so it restarts empty here, in step with the trace just added.
  stimulationStrip->SyncTo(series.get());
  auto label = std::make_unique<ZelGuiLabel>();
  // Labels stand in fixed columns 150 pixels apart: slot 0 at 42, slot 2 at 342.
  label->Init(biobit->GetTypeLabel(), FontName::kSmall, 150 * i + 42, 5);
  label->SetParent(this, -1, -1, 0);
  label->colour = slotColours[i];
  // The slot takes over the shared series, which keeps alive the data the graph points to. The
  // move must come after the last use of `series` above.
  slots[i] = {biobit->Id(), std::move(series)};
  slotGraphs[i] = graph.get();
  slotLabels[i] = label.get();
  graphs_[i] = std::move(graph);
  labels_[i] = std::move(label);
  Log("showing trace " + std::to_string(i + 1));
}

// Clears the public raw pointers along with their owners so that none is left dangling; id 0 marks
// the slot as free for AddTrace.
void NeuronMultiTracePanel::EmptySlot(int i) {
  slots[i] = {};
  slotGraphs[i] = nullptr;
  slotLabels[i] = nullptr;
  graphs_[i].reset();
  labels_[i].reset();
}

void NeuronMultiTracePanel::ClearTraces() {
  for (int i = 0; i < kSlots; ++i) EmptySlot(i);
}

// Emptying comes first so that freed slots can be reused in the same call. With slots 5, 7, 9 and
// a selection of 5, 9, 12, slot 1 loses 7 and gets 12, while 5 and 9 keep their places and
// colours.
void NeuronMultiTracePanel::SyncTraces(const std::vector<Biobit*>& selection) {
  for (int i = 0; i < kSlots; ++i) {
    const bool kept = std::any_of(selection.begin(), selection.end(),
                                  [&](const Biobit* b) { return b != nullptr && b->Id() == slots[i].biobitId; });
    if (slots[i].biobitId != 0 && !kept) EmptySlot(i);
  }
  for (const Biobit* b : selection) {
    if (b == nullptr) continue;
    const bool present = std::any_of(slots.begin(), slots.end(), [&](const Slot& s) { return s.biobitId == b->Id(); });
    if (!present) AddTrace(b, window_ != nullptr ? window_->TraceOf(b->Id()) : nullptr);
  }
}

void NeuronMultiTracePanel::SetExpanded(bool tall) {
  expandedShown = tall;
  if (expandButton) expandButton->SetExpanded(tall);
  height = tall ? tallHeight : kHeight;
  graphHeight = height - 28;
  // The offset is negative because the panel is placed upward from the screen's bottom edge.
  // Update reapplies height and offset, so a change to size or position alone would not last.
  verticalOffset = -height;
  size.y = height;
  position.y = verticalOffset;
  for (auto& graph : graphs_) {
    if (graph) graph->size.y = graphHeight;
  }
  if (stimulationStrip) stimulationStrip->size.y = graphHeight;
}

void NeuronMultiTracePanel::HighlightTiles() {
  if (window_ == nullptr) return;
  for (int i = 0; i < kSlots; ++i) {
    Biobit* b = slots[i].biobitId != 0 ? window_->FindLive(slots[i].biobitId) : nullptr;
    if (b == nullptr || b->Tile() == nullptr) continue;
    b->Tile()->highlighted = true;
    b->Tile()->colour = slotColours[i];
  }
}

void NeuronMultiTracePanel::SampleStimulation() {
  if (window_ == nullptr) return;
  bool excite = false;
  bool inhibit = false;
  size_t n = 0;
  for (const Slot& slot : slots) {
    const Biobit* b = slot.biobitId != 0 ? window_->FindLive(slot.biobitId) : nullptr;
    if (b == nullptr) continue;
    // One driven biobit is enough to mark the shared band for all of them.
    excite = excite || StimulationPositive(*b);
    inhibit = inhibit || StimulationNegative(*b);
    n = b->VoltageHistory().size();
  }
  const int width = ToIntChecked(size.x - 8);
  // Every entry of this update gets the same flags; with no live biobit, n is 0 and nothing is
  // added.
  for (size_t i = 0; i < n; ++i) stimulationStrip->AddSample(width, excite, inhibit);
}

void NeuronMultiTracePanel::Update(ZelCanvas& canvas) {
  ZelGuiShape::Update(canvas);
  size = {GuiDeviceSize().x, height};
  position.y = verticalOffset;
  // Runs before the visibility check, so the band goes on sampling while the panel is hidden.
  SampleStimulation();
  stimulationStrip->Update(canvas);
  if (!IsShown() || (Parent() != nullptr && inherit.fromParent && !Parent()->IsVisible())) return;

  const Box area = TraceArea();
  const int count = CountTraces();
  // With no graph there is nothing to share the area between.
  if (count > 0) {
    // Whole pixels per graph: a height of 162 gives 54 each for three traces and 40 for four, with
    // 2 left over at the bottom.
    const float each = static_cast<float>(ToIntChecked(area.size.y / static_cast<float>(count)));
    float y = kAreaTop;
    for (int i = 0; i < kSlots; ++i) {
      // Empty slots take no height, so the remaining graphs close up in slot order.
      if (!graphs_[i]) continue;
      graphs_[i]->position = {kAreaLeft, y};
      graphs_[i]->size = {size.x - 8, each};
      y += each;
      graphs_[i]->Update(canvas);
      if (labels_[i]) labels_[i]->Update(canvas);
    }
  }

  const Cursor* cursor = CursorOf(window_);
  const Vector2 mouse = cursor != nullptr ? cursor->position : Vector2();
  // The trace area is relative to the panel, so the mouse is converted before the test.
  const Vector2 local{mouse.x - GetTopLeft().x, mouse.y - GetTopLeft().y};
  const bool inside = local.x > area.pos.x && local.x < area.pos.x + area.size.x && local.y > area.pos.y &&
                      local.y < area.pos.y + area.size.y;
  if (inside) {
    hoverLine->ShowNow();
    hoverLine->SetAlpha(1);
    hoverLine->position = {mouse.x, area.pos.y};
    hoverLine->size = {1, area.size.y};
  } else {
    hoverLine->HideNow();
  }
  hoverLine->Update(canvas);
  if (expandButton) {
    expandButton->Update(canvas);
    expandClicked = expandButton->Clicked();
  }

  if (Button() && Button()->pointer.hover) {
    MarkGuiBusy();
    if (const int wheel = GuiWheel(); wheel != 0 && window_ != nullptr) {
      const int samples = window_->GetTraceWindow() - 50 * wheel;
      window_->SetTraceWindow(samples);
      // The band has its own series and needs the new window length as well, or its marks would no
      // longer line up with the traces.
      stimulationStrip->series.SetWindow(samples);
    }
  }
}

// Without a "hud" layer nothing is drawn. The call order matters: the band goes behind the graphs
// and the hover line comes last.
void NeuronMultiTracePanel::Draw(ZelCanvas& canvas) {
  DrawLayer* hud = canvas.FindLayer("hud");
  if (hud == nullptr || !IsShown()) return;
  DrawAll(*hud);
  stimulationStrip->DrawAll(*hud);
  for (int i = 0; i < kSlots; ++i) {
    if (graphs_[i]) graphs_[i]->DrawAll(*hud);
    if (labels_[i]) labels_[i]->DrawAll(*hud);
  }
  if (expandButton) expandButton->DrawAll(*hud);
  hoverLine->DrawAll(*hud);
}
