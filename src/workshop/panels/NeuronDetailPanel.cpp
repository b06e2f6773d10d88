/*
 * Runs the strip that shows one selected neuron: its voltage graph, channel rows, option menus and
 * two floating property panels. ShowBiobit clears the old contents and fills the parts from the
 * new biobit; Update checks each frame that the biobit still lives, rebuilds when it changed, lays
 * out the parts and then handles clicks. Rebuilding replaces rows and menus, so pointers into them
 * must not be kept across ShowBiobit. The biobit is not owned, and code reaches it through Shown.
 */
#include "workshop/panels/NeuronDetailPanel.h"

#include <algorithm>
#include <cmath>

#include "app/Cursor.h"
#include "app/FontNames.h"
#include "app/SharedObjects.h"
#include "body/ChoiceMenu.h"
#include "brain/Biobit.h"
#include "brain/cells/NeuriteTypes.h"
#include "gui/GuiFrame.h"
#include "gui/ZelCanvas.h"
#include "gui/widgets/ZelGuiButton.h"
#include "gui/widgets/ZelGuiField.h"
#include "gui/widgets/ZelGuiGraph.h"
#include "gui/widgets/ZelGuiGraphic.h"
#include "gui/widgets/ZelGuiLabel.h"
#include "gui/widgets/ZelGuiMenubar.h"
#include "gui/widgets/ZelGuiShape.h"
#include "platform/data/Numbers.h"
#include "workshop/panels/ChannelRows.h"
#include "workshop/brain/CircuitWindow.h"
#include "workshop/panels/ExpandButton.h"
#include "workshop/panels/NeuronGraphs.h"
#include "workshop/panels/BiobitOptionSection.h"
#include "workshop/panels/PropertyPanels.h"

namespace {
const char* const kEmptyTitle = "( No neuron selected )";
const ZelColor kEditColour{0.65f, 0.18f, 0.18f, 0};
}  // namespace

NeuronDetailPanel::NeuronDetailPanel(CircuitWindow* window) : window_(window) {}
NeuronDetailPanel::~NeuronDetailPanel() = default;

std::unique_ptr<NeuronDetailPanel> NeuronDetailPanel::Create(CircuitWindow* window) {
  auto panel = std::make_unique<NeuronDetailPanel>(window);
  panel->Build();
  return panel;
}

void NeuronDetailPanel::Build() {
  panelShape = std::make_unique<ZelGuiShape>();
  // The strip hangs from the bottom edge, so its y is minus its height; SetTall keeps the two in
  // step.
  panelShape->Init(0, -static_cast<int>(kShortHeight), ToIntChecked(GuiDeviceSize().x), static_cast<int>(kShortHeight),
                   0);
  panelShape->SetAnchorModeX(AnchorMode::kNone);
  panelShape->SetAnchorModeY(5);
  panelShape->SetAnchorFactorY(1);
  panelShape->colour = ZelColor(0, 0, 0, 0.95f);
  panelShape->AddButton(false);
  panelShape->Button()->sounds.ClearHover();

  // Comes before the title, which is placed after this button.
  expandButton = ExpandButton::Create(panelShape.get(), &guiList);

  titleLabel = std::make_unique<ZelGuiLabel>();
  titleLabel->Init(kEmptyTitle, FontName::kSmall, 10, 3, &guiList);
  titleLabel->SetParent(expandButton.get(), AnchorMode::kAfter, AnchorMode::kNone, 0);
  titleLabel->colour = ZelColor(0.9f, 0.9f, 0.9f, 1);

  editButton = std::make_unique<ZelGuiShape>();
  editButton->Init(12, -28, 22, 22, 0, &guiList);
  editButton->SetParent(panelShape.get(), AnchorMode::kNone, 4, 0);
  auto* icon = editButton->Make<ZelGuiGraphic>();
  icon->Init("gfx/menus/icon_edit.png", 0, 0, 0.5f);
  icon->colour.alpha = 0.75f;
  editButton->SetIcon(icon);
  editButton->AddButton(true);
  editButton->colour = kEditColour;

  cellPanel = CellPropertyPanel::Create();
  cellPanel->HideNow();
  channelPanel = ChannelPropertyPanel::Create();
  channelPanel->HideNow();

  mvGraph = std::make_unique<BiobitMvGraph>(window_);
  // Creates the voltage graph that the rows are attached to, so it runs before the row section's
  // Build.
  mvGraph->Build(panelShape.get(), guiList);
  rowSection = std::make_unique<ChannelRowSection>();
  rowSection->Build(mvGraph->voltageGraph.get(), guiList);
  optionSection = std::make_unique<BiobitOptionSection>();
}

bool NeuronDetailPanel::IsShown() const { return panelShape && panelShape->IsVisible(); }

bool NeuronDetailPanel::EditAllowed() const { return window_ && window_->BrainEditAllowed(); }

// With a window the stored pointer is only compared with what the id leads to, never followed, so
// a freed biobit gives null. Without one the biobit itself is asked and must still be in memory.
Biobit* NeuronDetailPanel::Shown() const {
  if (!shownBiobit_) return nullptr;
  if (window_) return window_->FindLive(biobitId) == shownBiobit_ ? shownBiobit_ : nullptr;
  return shownBiobit_->IsDeleted() ? nullptr : shownBiobit_;
}

void NeuronDetailPanel::ShowBiobit(Biobit* biobit, bool force) {
  if (!panelShape) return;
  // The second comparison matters when the old biobit is gone and null is passed: Shown() is null
  // too, yet the stale contents still have to be cleared.
  if (biobit == Shown() && biobit == shownBiobit_ && !force) return;
  Clear();
  if (!biobit || biobit->IsDeleted()) return;
  shownBiobit_ = biobit;
  // Stored together with the pointer, because Shown needs both to match.
  biobitId = biobit->Id();
  titleLabel->SetText(biobit->GetTypeLabel());
  cellPanel->SetBiobit(biobit);
  channelPanel->ReshowFor(*biobit);
  rowSection->BuildRows(*biobit, EditAllowed());
  optionSection->Build(*biobit, panelShape.get(), expandButton->expanded, guiList, EditAllowed());
  mvGraph->ShowBiobit(*biobit);
}

void NeuronDetailPanel::Clear() {
  shownBiobit_ = nullptr;
  biobitId = 0;
  titleLabel->SetText(kEmptyTitle);
  mvGraph->Clear();
  rowSection->ClearRows();
  optionSection->Clear(guiList);
  // Nothing may keep reading a biobit that is gone (the channel panel holds
  // its channel alive and keeps it to find the same script on the next biobit).
  cellPanel->SetBiobit(nullptr);
}

// Resizes strip and graph and refills the contents. The button's state is set first, since
// ShowBiobit hands it to the option section.
void NeuronDetailPanel::SetTall(bool tallNow) {
  tall = tallNow;
  if (!panelShape) return;
  expandButton->SetExpanded(tallNow);
  const float height = tallNow ? tallHeight : kShortHeight;
  panelShape->size.y = height;
  mvGraph->SetHeight(height - 50);
  // Forced, because the same biobit would otherwise be skipped and the options keep their old
  // layout.
  if (Biobit* shown = Shown()) ShowBiobit(shown, true);
  panelShape->position.y = -height;
}

void NeuronDetailPanel::SetTallHeight(float height) {
  if (height == tallHeight) return;
  tallHeight = height;
  // While the strip is short the new height is only remembered for the next SetTall(true).
  if (tall) SetTall(true);
}

// Clears a dead biobit first, then rebuilds, lays out and updates the parts, and polls menus and
// clicks last, when the buttons hold this frame's state.
void NeuronDetailPanel::Update(ZelCanvas& canvas) {
  // Holds for one frame only; it is read again after the button's update below.
  expandClicked = false;
  if (!panelShape) return;
  panelShape->SetShown(visible);
  panelShape->Update(canvas);
  panelShape->size.x = canvas.screenSize.x;

  if (shownBiobit_ && !Shown()) Clear();
  Biobit* biobit = Shown();
  if (!panelShape->IsVisible() || !biobit) {
    cellPanel->SetShown(false);
    channelPanel->SetShown(false);
  }
  if (biobit) {
    // The rebuild comes before the row loop, which then sees the new rows.
    if (biobit->ChangeCounter() == 1) ShowBiobit(biobit, true);
    if (editButton->Button() && editButton->Button()->pointer.hit) cellPanel->SetShown(!cellPanel->IsShown());
    editButton->colour.alpha = cellPanel->IsShown() ? 1.0f : 0.0f;
    // The graph gets what rows and options leave, with two gaps of 8: a strip of 1280 with rows of
    // 170 and options of 200 leaves 894.
    mvGraph->SetWidth(ToIntChecked(panelShape->size.x - 8 - static_cast<float>(rowSection->GetMaxRowWidth()) - 8 -
                                   static_cast<float>(optionSection->GetWidth())));
    mvGraph->Update(*biobit);
    for (auto& row : rowSection->rows) {
      // The rows compute their share in UpdateGuiList further down, so the graph receives the
      // value of the frame before.
      mvGraph->shares[row->ion] = row->share;
      // Half the row's height of 25, which centres the row on its ion's value.
      row->position.y = mvGraph->ValueToY(row->ion) - 12.5f;
    }
  }
  channelPanel->Update(canvas);
  cellPanel->Update(canvas);
  UpdateGuiList(canvas, guiList);
  expandClicked = expandButton->Clicked();
  PrintLayout(canvas);

  if (panelShape->IsVisible() && biobit) {
    // A menu choice can alter what the rows show, so the biobit is shown anew before clicks are
    // handled.
    if (optionSection->PollMenus(*biobit)) ShowBiobit(biobit, true);
    // The rows may have been rebuilt: read the biobit again.
    Cursor* cursor = CursorOf(window_);
    if (Biobit* still = Shown()) rowSection->Update(*still, *channelPanel, cursor);
    if (panelShape->Button() && panelShape->Button()->pointer.hover && cursor) cursor->MarkUsed();
  }
}

// Closes one panel per call, so two calls are needed when both are open; false says there was
// nothing to close.
bool NeuronDetailPanel::CloseFloatingPanel() {
  // The channel panel is drawn over the cell panel.
  if (channelPanel && channelPanel->IsShown()) {
    channelPanel->SetShown(false);
    return true;
  }
  if (cellPanel && cellPanel->IsShown()) {
    cellPanel->SetShown(false);
    return true;
  }
  return false;
}

void NeuronDetailPanel::PrintLayout(ZelCanvas& canvas) {
  layout_.Note("strip", *panelShape, canvas);
  if (mvGraph->voltageGraph) layout_.Note("graph", *mvGraph->voltageGraph, canvas);
  layout_.Note("edit", *editButton, canvas);
  layout_.Note("channel panel", *channelPanel, canvas);
  if (channelPanel->closeButton) layout_.Note("channel panel close", *channelPanel->closeButton, canvas);
  layout_.Note("cell panel", *cellPanel, canvas);
  if (ZelGuiField* sodium = cellPanel->concentrationFields[0][0]) layout_.Note("outside sodium", *sodium, canvas);
  // A channel's dot by its row's ion and the channel's name; an option's
  // variant by its caption.
  for (const auto& row : rowSection->rows) {
    for (ChannelDot* dot : row->Dots()) {
      // Uses the label's text, so a name shortened by FitName is noted in its short form.
      if (dot->nameLabel) layout_.Note((row->ion == 0 ? "sodium " : "potassium ") + dot->nameLabel->text, *dot, canvas);
    }
  }
  for (const auto& menu : optionSection->menus) {
    if (!menu->element) continue;
    for (ZelGuiElement* item : menu->element->Items()) layout_.Note("variant " + item->tag, *item, canvas);
  }
}

void NeuronDetailPanel::Draw(ZelCanvas& canvas) {
  if (!panelShape) return;
  if (DrawLayer* hud = canvas.FindLayer("hud")) {
    panelShape->DrawAll(*hud);
    DrawGuiList("hud", canvas, guiList);
    // Tooltips follow the strip's contents on the same layer, so that the contents do not cover
    // them.
    expandButton->DrawTooltips(*hud);
    for (const auto& menu : optionSection->menus) {
      if (menu->element) menu->element->DrawTooltips(*hud);
    }
  }
  if (DrawLayer* floating = canvas.FindLayer("draggable_panel")) {
    cellPanel->DrawAll(*floating);
    channelPanel->DrawAll(*floating);
  }
  rowSection->DrawTooltips(canvas);
}
