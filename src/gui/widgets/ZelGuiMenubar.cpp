/*
 * Lays out a bar's items, tracks which one is selected or hovered, and draws them with their
 * highlights and tooltips. In rows and columns PlaceItem computes an offset from the last item of
 * the same side list, so the order of adding is the order on the bar; FitSizeToItems can then fit
 * the bar to the result. Update clears the frame flags before it handles wheel and presses, so a
 * selection change it finds can be read until the next Update. An item found hovered in one Update
 * gets its tooltip shown in the following one.
 */
#include "gui/widgets/ZelGuiMenubar.h"

#include <algorithm>
#include <cmath>

#include "gui/GuiDraw.h"
#include "gui/GuiInput.h"
#include "gui/InterfaceStyle.h"
#include "gui/ZelCanvas.h"
#include "gui/widgets/ZelGuiButton.h"
#include "gui/widgets/ZelGuiTooltip.h"
#include "render/DrawLayer.h"

namespace {
bool IsColumnSide(int side) { return side == 1 || side == 2 || side == 4; }
}  // namespace

ZelGuiMenubar::ZelGuiMenubar() = default;
ZelGuiMenubar::~ZelGuiMenubar() = default;

ZelGuiMenubar* ZelGuiMenubar::Init(int x, int y, int w, int h, GuiList* list) {
  position = {static_cast<float>(x), static_cast<float>(y)};
  size = {static_cast<float>(w), static_cast<float>(h)};
  kind = 0;
  auto bar = std::make_unique<ZelGuiButton>();
  bar->InitDefaultSounds();
  bar->sounds.ClearHover();  // the bar's own button is silent
  bar->sounds.ClearPress();
  SetButton(std::move(bar));
  if (list != nullptr) list->push_back(this);
  return this;
}

ZelGuiElement* ZelGuiMenubar::AddItem(ZelGuiElement* item, int side, const std::string& title,
                                      const std::string& text) {
  SetItemTooltip(item, side, title, text);
  auto b = std::make_unique<ZelGuiButton>();
  b->InitDefaultSounds();
  b->highlight = true;
  // The shape is copied now; a highlightShape set later changes the selection highlight but not
  // this button.
  b->highlightShape = highlightShape;
  item->SetButton(std::move(b));
  PlaceItem(item, side);
  items_.push_back(item);
  return item;
}

GuiList& ZelGuiMenubar::GetSideList(int side) {
  if (side == 0) return rowRightItems_;
  if (side == 3) return rowLeftItems_;
  if (IsColumnSide(side)) return columnItems_;
  return items_;
}

void ZelGuiMenubar::PlaceItem(ZelGuiElement* item, int side) {
  // The size must be set first, because the offsets below are computed from it.
  if (itemSize) item->size = *itemSize;
  item->position = {0, 0};
  item->SetParentOnly(this);
  item->SetMargin(0);
  item->centred = false;
  GuiList& list = GetSideList(side);
  const ZelGuiElement* last = list.empty() ? nullptr : list.back();
  const float s = static_cast<float>(spacing);
  if (!IsColumnSide(side)) {
    item->SetAnchorModeX(side);  // 6: the bar's centre
    item->SetAnchorModeY(1);
    // A 32-high item in a 40-high bar gets 4 + 32 = 36. The value is stored, so a later change of
    // the bar's height does not recompute it.
    item->position.y = (size.y - item->size.y) * 0.5f + item->size.y;
    if (side == 0) {
      // With spacing 4 and items 32 wide, the row's offsets are 36, 72, 108.
      item->position.x = last == nullptr ? s + item->size.x : s + last->size.x + last->position.x;
    } else if (side == 3) {
      // The same items on this side get -36, -72, -108, counted from the right edge.
      item->position.x = last == nullptr ? -(s + item->size.x) : last->position.x - (s + item->size.x);
    }
  } else {
    item->SetAnchorModeX(2);
    item->SetAnchorModeY(1);
    item->position.x = -(item->size.x * 0.5f);
    // With a bar height of 40, spacing 4 and items 32 high, the first item gets 44. The second
    // then gets 44 - 36 = 8 on side 1, or 16 + 44 + 4 + 16 = 80 on sides 2 and 4.
    if (last == nullptr) {
      item->position.y = s + size.y;
    } else if (side == 1) {
      item->position.y = last->position.y - (s + item->size.y);
    } else {
      item->position.y = last->size.y * 0.5f + last->position.y + s + item->size.y * 0.5f;
    }
  }
  if (std::find(list.begin(), list.end(), item) == list.end()) list.push_back(item);
}

ZelGuiTooltip* ZelGuiMenubar::SetItemTooltip(ZelGuiElement* item, int side, const std::string& title,
                                             const std::string& text) {
  // With both texts empty, a tooltip the item already has keeps its lines.
  if (title.empty() && text.empty()) return nullptr;
  ZelGuiTooltip* tip = FindTooltipFor(item);
  if (tip == nullptr) {
    ownedTooltips_.push_back(std::make_unique<ZelGuiTooltip>());
    tip = ownedTooltips_.back().get();
    tip->AttachTo(item, tooltipWidth, &tooltips_);
  }
  tip->layerName = InterfaceStyle::tooltipLayer;
  tip->inherit.onTop = false;
  if (IsColumnSide(side)) {
    tip->SetMargin(tip->tailLength + tip->tailGap);
    tip->SetAnchorModeX(0);
    tip->SetAnchorModeY(2);
  }
  // The tooltip may be a reused one, so its old lines go before the new ones are added.
  tip->HideNow();
  tip->ClearLines();
  if (!title.empty()) tip->AddTitle(title);
  if (!text.empty()) tip->AddText(text, InterfaceStyle::textColour);
  return tip;
}

// Finds the tooltip by its parent, the same link Update uses to decide which tooltip shows.
ZelGuiTooltip* ZelGuiMenubar::FindTooltipFor(const ZelGuiElement* item) const {
  for (ZelGuiElement* e : tooltips_) {
    if (e->Parent() == item) return dynamic_cast<ZelGuiTooltip*>(e);
  }
  return nullptr;
}

// Takes the last item's offset plus one more spacing: a row ending at 108 with spacing 4 becomes
// 112 wide. An empty list, or a side outside 0 to 4, leaves the size alone.
void ZelGuiMenubar::FitSizeToItems(int side) {
  GuiList& list = GetSideList(side);
  if (list.empty()) return;
  const ZelGuiElement* last = list.back();
  const float s = static_cast<float>(spacing);
  if (side == 0) {
    size.x = std::trunc(s + last->position.x);
  } else if (side == 3) {
    size.x = std::trunc(s + std::fabs(last->position.x));
  } else if (side == 1) {
    size.y = std::trunc(s + std::fabs(last->position.y));
  } else if (side == 2 || side == 4) {
    size.y = std::trunc(s + last->position.y);
  }
}

// Three items 32 wide with spacing 4 and gap -8 get offsets 36, 60 and 84, and the bar becomes 88
// wide.
void ZelGuiMenubar::SpaceRow(float gap) {
  const GuiList& row = GetSideList(0);
  float x = static_cast<float>(spacing);
  for (size_t i = 0; i < row.size(); ++i) {
    if (i > 0) x += gap;
    x += row[i]->size.x;
    row[i]->position.x = x;
  }
  FitSizeToItems(0);
}

ZelGuiElement* ZelGuiMenubar::GetItem(int index) const {
  if (index < 0 || index >= static_cast<int>(items_.size())) return nullptr;
  return items_[static_cast<size_t>(index)];
}
ZelGuiElement* ZelGuiMenubar::GetFirstItem() const { return items_.empty() ? nullptr : items_.front(); }
ZelGuiElement* ZelGuiMenubar::GetLastItem() const { return items_.empty() ? nullptr : items_.back(); }
ZelGuiTooltip* ZelGuiMenubar::GetFirstTooltip() const {
  return tooltips_.empty() ? nullptr : dynamic_cast<ZelGuiTooltip*>(tooltips_.front());
}
ZelGuiTooltip* ZelGuiMenubar::GetLastTooltip() const {
  return tooltips_.empty() ? nullptr : dynamic_cast<ZelGuiTooltip*>(tooltips_.back());
}

// A null item clears the selection. The item is not looked up in items_, so GetSelectedIndex can
// return -1 although something is selected.
bool ZelGuiMenubar::Select(ZelGuiElement* item) {
  const bool changed = item != selected_;
  selected_ = item;
  if (changed) selectionChanged_ = true;
  return changed;
}

bool ZelGuiMenubar::SelectIndex(int index) {
  ZelGuiElement* item = GetItem(index);
  return item != nullptr && Select(item);
}

int ZelGuiMenubar::GetSelectedIndex() const {
  if (selected_ == nullptr) return -1;
  auto it = std::find(items_.begin(), items_.end(), selected_);
  return it == items_.end() ? -1 : static_cast<int>(it - items_.begin());
}

bool ZelGuiMenubar::CycleSelection(int delta) {
  const int c = GetSelectedIndex();
  // Without a selected item there is nothing to step from, so the wheel cannot make a first
  // selection.
  if (c < 0) return false;
  const int count = static_cast<int>(items_.size());
  bool changed = false;
  // Only the sign of delta counts. At either end nothing changes, and the tooltip timer is not
  // restarted.
  if (delta > 0 && c < count - 1) {
    changed = Select(items_[static_cast<size_t>(c + 1)]);
  } else if (delta < 0 && c > 0) {
    changed = Select(items_[static_cast<size_t>(c - 1)]);
  }
  if (changed) RestartTooltipDelay();
  return changed;
}

void ZelGuiMenubar::MarkItem(ZelGuiElement* item) {
  if (std::find(markedItems_.begin(), markedItems_.end(), item) == markedItems_.end()) markedItems_.push_back(item);
}

void ZelGuiMenubar::UnmarkItem(ZelGuiElement* item) {
  markedItems_.erase(std::remove(markedItems_.begin(), markedItems_.end(), item), markedItems_.end());
}

void ZelGuiMenubar::ClearItems() {
  items_.clear();
  rowRightItems_.clear();
  rowLeftItems_.clear();
  columnItems_.clear();
  if (selected_ != nullptr) selectionChanged_ = true;
  selected_ = nullptr;
}

void ZelGuiMenubar::RestartTooltipDelay() {
  if (tooltipTimer_) tooltipTimer_->remaining = tooltipTimer_->duration;
}

void ZelGuiMenubar::ClearFrameFlags() {
  selectionChanged_ = false;
  cycledByWheel_ = false;
}

void ZelGuiMenubar::PutBack(const Carried& carried) {
  selected_ = carried.selected;
  hoveredItem_ = carried.hovered;
  tooltipTimer_ = carried.tooltipTimer;
  ClearFrameFlags();
}

void ZelGuiMenubar::Update(ZelCanvas& canvas) {
  ZelGuiShape::Update(canvas);
  GetTopLeft();
  ClearFrameFlags();
  if (!tooltipTimer_) {
    tooltipTimer_ = CreateNamedTimer(500, "showtooltip");
    // The timer starts run out, so the selected item's tooltip waits for a restart unless
    // keepSelectedTooltip is set.
    tooltipTimer_->remaining = 0;
    tooltipTimer_->repeat = false;
  }
  tooltipTimer_->Update();
  for (size_t i = 0; i < items_.size(); ++i) items_[i]->Update(canvas);
  // Here hoveredItem_ is still the one left by the previous Update; it is reset only after this
  // loop.
  for (ZelGuiElement* tip : tooltips_) {
    tip->Update(canvas);
    tip->SetShown(hoveredItem_ != nullptr && tip->Parent() == hoveredItem_);
  }
  hoveredItem_ = nullptr;
  // A hidden bar stops here with no hovered item, so the wheel and presses do not reach the
  // selection and the next Update hides the tooltips.
  if (!IsVisible()) return;
  // Runs before the loop, so that an item just reached by the wheel is already selected, with the
  // timer restarted, when the tooltip is chosen below.
  if (wheelCycles) cycledByWheel_ = CycleSelection(GuiWheel());
  for (ZelGuiElement* item : items_) {
    if (item->Button()) {
      // With spacing 4 the margin is 2, so the areas of neighbours 4 apart meet in the middle of
      // the gap.
      if (growItemHitAreas) item->Button()->hitArea.margin = static_cast<float>(spacing) * 0.5f;
      if (selectOnPress && item->Button()->pointer.hit) Select(item);
      if (item->Button()->pointer.hover) hoveredItem_ = item;
    }
    // Falls back to the selected item while no earlier item is hovered; a hovered item later in
    // the list still replaces it.
    if (item == selected_ && hoveredItem_ == nullptr && (keepSelectedTooltip || tooltipTimer_->remaining > 0)) {
      hoveredItem_ = item;
    }
  }
  if (Button() && Button()->pointer.hover && claimBusy) MarkGuiBusy();
}

void ZelGuiMenubar::Draw(DrawLayer& layer) {
  ZelGuiShape::Draw(layer);
  DrawItems(layer);
}

void ZelGuiMenubar::DrawItemHighlight(DrawLayer& layer, ZelGuiElement* item, float r, float g, float b, float a) {
  const Vector2 t = item->GetTopLeft();
  layer.SetColor(r, g, b, a);
  if (highlightShape == 1) {
    layer.DrawOval(t.x, t.y, item->size.x, item->size.y);
  } else {
    DrawTexturedQuad(layer, t.x, t.y, t.x + item->size.x, t.y + item->size.y);
  }
}

void ZelGuiMenubar::DrawItems(DrawLayer& layer) {
  const float a = GetAlpha();
  if (!(a > 0)) return;
  for (ZelGuiElement* item : items_) {
    const bool marked = std::find(markedItems_.begin(), markedItems_.end(), item) != markedItems_.end();
    // The highlight is drawn before the item so that it lies behind it. Selected or marked wins
    // over dim, and a colour alpha of 0.7 on a bar at 0.5 gives 0.35.
    if (item == selected_ || marked) {
      const ZelColor& c = selectionColour;
      DrawItemHighlight(layer, item, c.rgb.x, c.rgb.y, c.rgb.z, c.alpha * a);
    } else if (dimAlpha > 0) {
      DrawItemHighlight(layer, item, dimColour.x, dimColour.y, dimColour.z, dimAlpha * a);
    }
    item->DrawAll(layer);
  }
  if (drawTooltips) DrawTooltips(layer);
}

void ZelGuiMenubar::DrawTooltips(DrawLayer& layer) {
  // A layer without a canvas, or with one of another type, gives null here and draws no tooltips.
  auto* canvas = dynamic_cast<ZelCanvas*>(layer.canvas);
  if (canvas != nullptr) DrawGuiList(layer.name, *canvas, tooltips_);
}
