/*
 * Lets the player bring loose ends from elsewhere in the brain into the current ganglion through
 * its ports. Each update lays the slots over the ports; a click on an empty one builds a list and
 * remembers the slot, and a click on a row grows a neurite there. Hovering a row temporarily shows
 * the ganglion of its neuron, so the starting ganglion is remembered and must be shown again
 * before anything is grown. Rows and loose ends are matched by index, through ids looked up anew
 * at each use.
 */
#include "workshop/brain/BrainToolLooseEnds.h"

#include <algorithm>
#include <cmath>

#include "app/Cursor.h"
#include "app/FontNames.h"
#include "app/Log.h"
#include "app/SharedObjects.h"
#include "bindings/BiobitGenerator.h"
#include "brain/Biobit.h"
#include "brain/Brain.h"
#include "brain/BrainDraw.h"
#include "brain/cells/Cell.h"
#include "brain/Ganglion.h"
#include "brain/HexTile.h"
#include "gui/ZelCanvas.h"
#include "gui/widgets/ZelGuiButton.h"
#include "gui/widgets/ZelGuiLabel.h"
#include "gui/widgets/ZelGuiMenubar.h"
#include "gui/widgets/ZelGuiShape.h"
#include "gui/widgets/ZelGuiTooltip.h"
#include "render/DrawLayer.h"
#include "render/sprites/ZelSprite.h"
#include "workshop/brain/BrainEditorStyle.h"
#include "workshop/brain/CircuitWindow.h"

namespace {
// Draw centres each row's cell graphic with a fixed offset of 16, half of this height, so the two
// must change together.
constexpr float kItemHeight = 32;

// The cell-type name of a cell's soma and its quoted short name.
std::string CellCaption(const Biobit& b) {
  // A biobit without a cell, or whose cell has no soma, falls back to its own name; without a cell
  // the short name is left empty.
  const Biobit* soma = b.GetCell() ? b.GetCell()->GetSoma() : nullptr;
  const std::string type = soma ? soma->name : b.name;
  return type + " " + (b.GetCell() ? b.GetCell()->GetShortName(true) : std::string());
}
}  // namespace

BrainToolLooseEnds::BrainToolLooseEnds(CircuitWindow& window) : BrainTool(window) {}

BrainToolLooseEnds::~BrainToolLooseEnds() = default;

void BrainToolLooseEnds::Setup() {
  // The list holds raw pointers to the slots and tooltips, so it is emptied before the objects
  // they point to are destroyed.
  guiList.clear();
  slots.clear();
  slotTooltips.clear();
  // The cast drops the fraction: a hexRadius of 25 gives 47.5 and so a slot 47 across.
  const int diameter = static_cast<int>(hexRadius * 1.9f);
  for (int i = 0; i < kSlots; ++i) {
    auto slot = std::make_unique<ZelGuiShape>();
    slot->Init(0, 0, diameter, diameter, 1, &guiList);
    slot->centred = true;
    // An alpha of 0 keeps the slot itself invisible; it is there to take the mouse over the port.
    slot->colour = ZelColor(0, 0, 0, 0);
    slot->AddButton(true);
    slot->Button()->InitDefaultSounds();
    slot->Button()->sounds.press = LoadSoundAsset("sfx/ui/category_open.ogg");
    auto tooltip = std::make_unique<ZelGuiTooltip>();
    tooltip->AttachTo(slot.get(), 330);
    tooltip->layerName = "tooltips";
    tooltip->AddTitle("Loose end slot");
    tooltip->AddText("Grow here to start a loose end.");
    tooltip->AddText("Click to pull in an existing loose end.");
    tooltip->HideNow();
    guiList.push_back(tooltip.get());
    slots.push_back(std::move(slot));
    slotTooltips.push_back(std::move(tooltip));
  }
  looseEndList = std::make_unique<ZelGuiMenubar>();
  looseEndList->Init(0, 0, 250, 250, &guiList);
  looseEndList->colour = ZelColor(0, 0, 0, 0.95f);
  looseEndList->border.width = 2;
  looseEndList->border.colour = BrainEditorStyle::borderColour;
  auto* title = looseEndList->Make<ZelGuiLabel>();
  title->Init("Loose Ends", FontName::kBold, 0, 8);
  title->colour = ZelColor::NewHex(BrainEditorStyle::baseTileColour);
  looseEndList->SetLabel(title);
  title->SetAnchor(2, -1, 0);
  looseEndList->HideNow();
}

void BrainToolLooseEnds::Deactivate() {
  // Setup creates the list, so before it there is nothing to drop.
  if (!looseEndList) return;
  // The menubar was given raw pointers to the rows, so it lets go of its items and selection
  // before listItems_ destroys them.
  looseEndList->ClearItems();
  looseEndList->Select(nullptr);
  looseEndList->HideNow();
  listItems_.clear();
  listedIds_.clear();
}

void BrainToolLooseEnds::HideList() {
  looseEndList->HideNow();
  // With -1 no row click can pull anything: UpdateList asks for a slot of 0 or more and Pull
  // returns early.
  pickSlot = -1;
}

void BrainToolLooseEnds::RestorePreview() {
  // The remembered ganglion may have been destroyed during the preview, so the window must still
  // own it before it is shown. With no preview running this only clears pointers, which lets
  // UpdateList call it on every frame without a hovered row.
  if (previewGanglion && Window().OwnsGanglion(previewGanglion)) Window().ShowGanglion(previewGanglion);
  previewGanglion = nullptr;
  previewedGanglion = nullptr;
}

Biobit* BrainToolLooseEnds::LooseEndAt(size_t i) const {
  // Looking the id up each time avoids keeping a pointer to a biobit that may be gone. The row
  // saying that none are available has no id, so its index is out of range and gives null.
  return i < listedIds_.size() ? Window().FindLive(listedIds_[i]) : nullptr;
}

void BrainToolLooseEnds::Update(ZelCanvas& canvas) {
  if (!EditAllowed() || !GetGanglion()) return;
  UpdateGuiList(canvas, guiList);
  for (int i = 0; i < kSlots; ++i) UpdateSlot(i);
  if (looseEndList->IsShown()) UpdateList();
}

void BrainToolLooseEnds::UpdateSlot(int i) {
  CircuitWindow& w = Window();
  ZelGuiShape& slot = *slots[static_cast<size_t>(i)];
  ZelGuiTooltip& tooltip = *slotTooltips[static_cast<size_t>(i)];
  Ganglion* ganglion = GetGanglion();
  HexTile* port = ganglion->Ports()[static_cast<size_t>(i)];
  slot.position = w.BrainToScreen(Ganglion::CubeToPosition(port->coordinate));
  // Deleted biobits can still be listed on the port, so the first one not deleted counts as the
  // occupant; if there is none the slot is empty.
  Biobit* occupant = nullptr;
  for (Biobit* b : port->biobits) {
    if (!b->IsDeleted()) {
      occupant = b;
      break;
    }
  }
  // When something else has already used the mouse, both the click and the tooltip of the slot are
  // ignored.
  const bool free = !w.Objects().cursor->IsUsed();
  if (slot.Button()->pointer.clicked && free) {
    if (!occupant) {
      looseEndList->ShowNow();
      // The list must be built before it is placed, since its height depends on the rows. For a
      // slot at (600, 200) and a list 250 by 300, x is 600 - 250 - 20 = 330 and y is 200 - 150 =
      // 50, raised to the minimum of 62.
      BuildList();
      const Vector2 at = slot.ComputeScreenPosition();
      looseEndList->position = {at.x - looseEndList->size.x - 20, std::max(62.0f, at.y - looseEndList->size.y / 2)};
      pickSlot = i;
    } else if (Biobit* soma = occupant->GetCell() ? occupant->GetCell()->GetSoma() : nullptr) {
      // The soma may lie in another ganglion, so that one is shown before the soma's selection is
      // toggled.
      if (soma->Tile()) w.ShowGanglion(soma->Tile()->ganglion);
      w.ToggleSelection(soma);
      soma->RestartGrowth();
    }
    suppressed_[static_cast<size_t>(i)] = true;
  }
  // Leaving the slot ends the suppression, so the tooltip can return on the next hover.
  if (!slot.Button()->pointer.hover) suppressed_[static_cast<size_t>(i)] = false;
  tooltip.SetShown(false);
  if (slot.Button()->pointer.hover && free && !suppressed_[static_cast<size_t>(i)]) {
    if (occupant) {
      SetSlotTooltip(i,
                     {occupant->name + " " + (occupant->GetCell() ? occupant->GetCell()->GetShortName(true) : ""),
                      "Click: Jump to source", "Right-click: Clear"},
                     240);
    } else {
      SetSlotTooltip(i, {"Loose Ends", "Grow here to start a loose end.", "Click to pull in an existing loose end."},
                     330);
    }
    tooltip.SetShown(true);
  }
}

void BrainToolLooseEnds::SetSlotTooltip(int i, const std::vector<std::string>& lines, int width) {
  // The width is part of the key, so the same lines at another width still rebuild the tooltip. An
  // unchanged key returns early and spares rebuilding the lines on every hovered frame. The lines
  // must not be empty, as the first becomes the title.
  std::string joined = std::to_string(width);
  for (const std::string& line : lines) joined += "\n" + line;
  std::string& shown = tooltipText_[static_cast<size_t>(i)];
  if (joined == shown) return;
  shown = joined;
  ZelGuiTooltip& tooltip = *slotTooltips[static_cast<size_t>(i)];
  tooltip.ClearLines();
  tooltip.size.x = static_cast<float>(width);
  tooltip.AddTitle(lines.front());
  for (size_t n = 1; n < lines.size(); ++n) tooltip.AddText(lines[n]);
}

void BrainToolLooseEnds::UpdateList() {
  // A press of either button outside the list closes it before any row is looked at.
  if ((LeftPressed() || RightPressed()) && !looseEndList->Button()->pointer.hover) {
    HideList();
    return;
  }
  CircuitWindow& w = Window();
  bool anyHovered = false;
  for (size_t i = 0; i < listItems_.size(); ++i) {
    ZelGuiShape& item = *listItems_[i];
    Biobit* end = LooseEndAt(i);
    if (!end || !item.Button()) continue;
    Biobit* soma = end->GetCell() ? end->GetCell()->GetSoma() : nullptr;
    if (item.Button()->pointer.hover && soma && soma->Tile()) {
      anyHovered = true;
      Ganglion* home = soma->Tile()->ganglion;
      if (home != GetGanglion()) {
        // Only the first departure is remembered: going from ganglion A over a row of B to a row
        // of C still leads back to A.
        if (!previewGanglion) previewGanglion = GetGanglion();
        w.ShowGanglion(home);
        previewedGanglion = home;
      }
      soma->Tile()->highlighted = true;
      soma->RestartGrowth();
    }
    if (item.Button()->pointer.clicked && item.Button()->enabled && pickSlot >= 0) {
      // Pull grows on a port of the window's current ganglion, and hovering the row may just have
      // switched that to the loose end's home. The player's own ganglion must therefore be back
      // first. HideList comes last because it clears the slot Pull needs.
      RestorePreview();
      Pull(*end);
      HideList();
      return;
    }
  }
  if (!anyHovered) RestorePreview();
}

void BrainToolLooseEnds::Pull(Biobit& looseEnd) {
  Brain* brain = GetBrain();
  Ganglion* ganglion = GetGanglion();
  if (!brain || !ganglion || pickSlot < 0) return;
  HexTile* port = ganglion->Ports()[static_cast<size_t>(pickSlot)];
  const std::string script =
      NeuriteScriptName(looseEnd.NeuriteType(), looseEnd.GetCell() && looseEnd.GetCell()->simulateAxons);
  BiobitGenerator* generator = FindCellGenerator(script);
  if (!generator) {
    Log("ERROR: no neurite generator '" + script + "' to pull a loose end");
    return;
  }
  Biobit* grown = generator->MakeCell(*brain, port, &looseEnd);
  // A failed growth leaves before the change is recorded.
  if (!grown) return;
  grown->name = looseEnd.name;
  if (const Biobit* soma = looseEnd.GetCell() ? looseEnd.GetCell()->GetSoma() : nullptr)
    grown->look.graphic = soma->look.graphic;
  // The pull edits the brain like any other gesture, so it is recorded.
  Window().MarkChanged();
}

void BrainToolLooseEnds::BuildList() {
  looseEndList->ClearItems();
  looseEndList->Select(nullptr);
  listItems_.clear();
  listedIds_.clear();
  // The starting height is set again for each build, so that the height of an earlier, longer list
  // does not carry over.
  looseEndList->size.y = 76;
  looseEndList->Button()->hitArea.margin = 2;
  Brain* brain = GetBrain();
  Ganglion* current = GetGanglion();
  const float width = std::floor(looseEndList->size.x);
  auto addItem = [&](const std::string& text, const ZelColor& colour, const ZelColor& labelColour, bool enabled) {
    auto item = std::make_unique<ZelGuiShape>();
    item->Init(0, 0, static_cast<int>(width), static_cast<int>(kItemHeight), 0);
    item->colour = colour;
    auto* label = item->Make<ZelGuiLabel>();
    label->Init(text, FontName::kSmall, 0, 0);
    label->colour = labelColour;
    item->SetLabel(label);
    // The row's button is used only after AddItem, as nothing in this lambda adds one itself.
    looseEndList->AddItem(item.get(), 4, "", "");
    item->Button()->hitArea.margin = 2;
    item->Button()->sounds.on = false;
    item->Button()->enabled = enabled;
    listItems_.push_back(std::move(item));
  };
  if (brain) {
    for (Biobit* end : brain->GetLooseEnds()) {
      if (end->IsDeleted()) continue;
      // Loose ends already in the current ganglion are listed but greyed and disabled, so they
      // cannot be pulled into it again.
      const bool here = end->Tile() && end->Tile()->ganglion == current;
      const ZelColor colour = end->Tile() && end->Tile()->ganglion ? end->Tile()->ganglion->GetColour() : ZelColor();
      addItem(CellCaption(*end), here ? BrainEditorStyle::disabledItemColour : colour,
              here ? BrainEditorStyle::keyHintColour : BrainEditorStyle::listLabelColour, !here);
      // The id is added right after its row, and deleted ends skip both, which keeps the two
      // vectors aligned. Of three ends with the second deleted, the third gets row 1 and id index
      // 1.
      listedIds_.push_back(end->Id());
    }
  }
  if (listItems_.empty()) {
    addItem("< no loose ends available >", BrainEditorStyle::disabledItemColour, BrainEditorStyle::keyHintColour,
            false);
  }
  if (ZelGuiElement* last = looseEndList->GetLastItem()) {
    // The list ends one spacing below its last row: a row at y 108 with height 32 and a spacing of
    // 4 gives 144.
    looseEndList->size.y = std::floor(last->position.y + last->size.y + static_cast<float>(looseEndList->spacing));
  }
}

void BrainToolLooseEnds::Draw(ZelCanvas& canvas) {
  if (!EditAllowed()) return;
  DrawGuiList("", canvas, guiList);
  DrawLayer* hud = canvas.FindLayer("hud");
  if (!looseEndList->IsShown() || !hud) return;
  for (size_t i = 0; i < listItems_.size(); ++i) {
    Biobit* end = LooseEndAt(i);
    const Biobit* soma = end && end->GetCell() ? end->GetCell()->GetSoma() : nullptr;
    ZelSprite* graphic = soma ? GetCellGraphic(soma->look.graphic) : nullptr;
    if (!graphic) continue;
    const Vector2 at = listItems_[i]->GetTopLeft();
    // The graphics are drawn apart from the rows, so they take the list's alpha to fade along with
    // it.
    graphic->color = ZelColor(1, 1, 1, looseEndList->GetAlpha());
    graphic->SetPosition(at.x + 24, at.y + 16);
    graphic->SetScale(1.0f);
    graphic->Draw(hud);
  }
}
