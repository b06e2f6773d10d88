/*
 * Implements a value that is edited in place and a grid that positions other elements. In the
 * field, a click over the button leads to BeginEdit, which empties the text box and hands it the
 * keyboard; a click elsewhere, Enter or Escape leads to EndEdit, which passes the typed text to
 * CommitValue. The text box's active flag doubles as the sign that an edit is running. The grid
 * gives each element a cell's position and size and makes itself the parent, then updates and
 * draws the cells after itself.
 */
#include "gui/widgets/ZelGuiField.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>

#include "app/Key.h"
#include "gui/GuiInput.h"
#include "gui/widgets/ZelGuiButton.h"
#include "gui/widgets/ZelGuiTextBox.h"
#include "platform/Fatal.h"
#include "platform/KeyCodes.h"
#include "platform/data/Numbers.h"

ZelGuiField::ZelGuiField() = default;
ZelGuiField::~ZelGuiField() = default;

ZelGuiField* ZelGuiField::Build(int x, int y, int w, int h, const std::string& fontName, int maxLength,
                                bool numericOnly, GuiList* list) {
  ZelGuiShape::Init(x, y, w, h, 0);
  colour.rgb = {0.3f, 0.3f, 0.3f};
  AddButton(true);
  textBox = Make<ZelGuiTextBox>();
  textBox->Build(fontName, 0, 2, maxLength);
  textBox->SetParent(this, 2, 2, 0);
  textBox->size.x = size.x;
  textBox->align = 2;
  textBox->centred = true;
  textBox->colour.alpha = 0;
  textBox->textColour = ZelColor(1, 1, 1, 1);
  textBox->active = false;
  if (numericOnly) {
    textBox->allowed.lower = false;
    textBox->allowed.upper = false;
    textBox->allowed.symbols = false;
  }
  if (list != nullptr) list->push_back(this);
  return this;
}

// Runs an empty edit to redraw the value: BeginEdit saves it, and EndEdit commits the empty text,
// which falls back to the saved value and shows it with the new unit. If an edit is already
// running, the text typed so far is committed instead.
void ZelGuiField::SetUnit(const std::string& newUnit) {
  unit = newUnit;
  BeginEdit();
  EndEdit();
}

void ZelGuiField::BeginEdit() {
  if (textBox == nullptr || textBox->active) return;
  textBox->active = true;
  textBox->SetText("", false);
  textBox->SetCaret(0);
  previousText = valueText;
  Key::SetOwner(textBox->ownerName);
  MarkGuiBusy();
}

void ZelGuiField::EndEdit() {
  if (textBox == nullptr || !textBox->active) return;
  CommitValue(textBox->Text(), true);
  textBox->active = false;
  Key::ClearOwner();
}

void ZelGuiField::CommitValue(std::string text, bool markChanged) {
  if (text.empty()) text = previousText;
  // With a range of 5 to 50, "80" becomes "50", "12abc" becomes "12" and "abc" becomes "5". The
  // minimum must not exceed the maximum, as std::clamp requires. Empty text with no former value
  // skips this, so an unset field stays blank.
  if (range && !text.empty()) {
    // Read as a whole number the way strtol does: leading digits, else 0.
    const double v = std::clamp(static_cast<double>(std::strtol(text.c_str(), nullptr, 10)),
                                static_cast<double>(range->x), static_cast<double>(range->y));
    text = std::to_string(ToIntChecked(v));
  }
  valueText = text;
  // Must be compared before the next statement overwrites the former value.
  if (markChanged) changed = previousText != valueText;
  previousText = valueText;
  if (textBox == nullptr) return;
  std::string shown = valueText;
  // A percent sign joins the number ("50%"), other units follow a space ("50 ms"); valueText
  // itself never holds the unit.
  if (!unit.empty()) shown += unit == "%" ? unit : " " + unit;
  textBox->SetText(shown, true);
}

void ZelGuiField::Update(ZelCanvas& canvas) {
  ZelGuiShape::Update(canvas);
  if (textBox != nullptr) textBox->Update(canvas);
  // Cleared before the input below can commit, so an edit ended there stays visible to owners
  // until the next Update.
  changed = false;
  if (!IsVisible() || textBox == nullptr) return;
  if (GuiMouseHit(0) || GuiMouseHit(1)) {
    if (Button() && Button()->pointer.hover) {
      BeginEdit();
    } else {
      EndEdit();
    }
  }
  // Escape commits just like Enter; it does not bring the former value back.
  if (GuiKeyHit(textBox->ownerName, KeyCode::kEnter) > 0 || GuiKeyHit(textBox->ownerName, KeyCode::kEscape) > 0)
    EndEdit();
}

void ZelGuiField::DrawAll(DrawLayer& layer) {
  ZelGuiElement::DrawAll(layer);
  if (textBox != nullptr) textBox->DrawAll(layer);
}

ZelGuiTable::ZelGuiTable() = default;
ZelGuiTable::~ZelGuiTable() = default;

ZelGuiTable* ZelGuiTable::Build(int x, int y, int w, int h, int newColumns, int newRows, GuiList* list) {
  ZelGuiShape::Init(x, y, w, h, 0);
  AddButton(false);
  Button()->passive = true;
  columns = std::max(newColumns, 0);
  rows = std::max(newRows, 0);
  cells.assign(static_cast<size_t>(columns), std::vector<ZelGuiElement*>(static_cast<size_t>(rows), nullptr));
  // A 300 x 100 table with 3 columns and 2 rows gets cells of 100 x 50, which puts cell (2, 1) at
  // (200, 50). Zero columns or rows give size 0 instead of a division by zero.
  cellSize = {columns > 0 ? size.x / static_cast<float>(columns) : 0, rows > 0 ? size.y / static_cast<float>(rows) : 0};
  for (int c = 0; c < columns; ++c) {
    for (int r = 0; r < rows; ++r) {
      ZelGuiShape* placeholder = Make<ZelGuiShape>();
      placeholder->colour.alpha = 0;
      SetCell(c, r, placeholder);
    }
  }
  if (list != nullptr) list->push_back(this);
  return this;
}

// Overwrites the element's position, size and parent. A replaced placeholder is no longer updated
// or drawn, but the table still owns it until it is destroyed.
void ZelGuiTable::SetCell(int column, int row, ZelGuiElement* element) {
  if (element == this) Fatal("ERROR: I'M MY OWN GRANDPA");
  if (column < 0 || column >= columns || row < 0 || row >= rows || element == nullptr) return;
  cells[static_cast<size_t>(column)][static_cast<size_t>(row)] = element;
  element->position = {static_cast<float>(column) * cellSize.x, static_cast<float>(row) * cellSize.y};
  element->size = cellSize;
  element->SetParent(this, -1, -1, 0);
}

ZelGuiElement* ZelGuiTable::GetCell(int column, int row) const {
  if (column < 0 || column >= columns || row < 0 || row >= rows) return nullptr;
  return cells[static_cast<size_t>(column)][static_cast<size_t>(row)];
}

void ZelGuiTable::Update(ZelCanvas& canvas) {
  ZelGuiShape::Update(canvas);
  for (auto& column : cells) {
    for (ZelGuiElement* cell : column) {
      if (cell != nullptr) cell->Update(canvas);
    }
  }
}

void ZelGuiTable::DrawAll(DrawLayer& layer) {
  ZelGuiElement::DrawAll(layer);
  for (auto& column : cells) {
    for (ZelGuiElement* cell : column) {
      if (cell != nullptr) cell->DrawAll(layer);
    }
  }
}
