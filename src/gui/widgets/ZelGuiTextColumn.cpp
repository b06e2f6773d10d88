/*
 * Keeps a flat list of entry labels and gives each one that passes the filter a line number
 * counted over all pages; page, column and row follow from that number. Build must come first,
 * because AddEntry sizes its labels from the layout worked out there. Each visible update counts
 * and places the lines again, shows the current page's entries, and only then reads buttons, wheel
 * and keys. Entries and their groups are parallel lists, as are the shown entries, their groups
 * and their lines, so they must change together.
 */
#include "gui/widgets/ZelGuiTextColumn.h"

#include <algorithm>
#include <cmath>

#include "app/FontNames.h"
#include "app/TextUtils.h"
#include "gui/Fonts.h"
#include "gui/GuiInput.h"
#include "gui/GuiText.h"
#include "gui/widgets/ZelGuiButton.h"
#include "gui/widgets/ZelGuiLabel.h"
#include "platform/KeyCodes.h"

namespace {
constexpr int kPageButtonSize = 38;
}  // namespace

ZelGuiTextColumn::ZelGuiTextColumn() = default;
ZelGuiTextColumn::~ZelGuiTextColumn() = default;

ZelGuiShape* ZelGuiTextColumn::MakePageButton(const std::string& text) {
  ZelGuiShape* b = Make<ZelGuiShape>();
  b->kind = 0;
  b->centred = true;
  b->AddButton(true);
  auto* label = b->Make<ZelGuiLabel>();
  label->Init(text, FontName::kBold, 0, 0);
  b->SetLabel(label);
  return b;
}

// `fontName`, `inset` and `textColour` are read during the call, so they must be set beforehand.
ZelGuiTextColumn* ZelGuiTextColumn::Build(int y, int width, int height, int columnCount, GuiList* list) {
  position = {0, static_cast<float>(y)};
  size = {static_cast<float>(width), static_cast<float>(height)};
  kind = 0;
  layout_.columns = columnCount;
  // Whole pixels: a width of 500 over 3 columns gives 166 each, and the 2 left over belong to no
  // column.
  layout_.columnWidth = width / std::max(columnCount, 1);
  layout_.lineHeight = static_cast<int>(GuiTextHeight(GetFont(fontName), "Xjyg!"));
  LayOutLines();

  AddButton(false);
  pageButtons[0] = MakePageButton("<");
  pageButtons[1] = MakePageButton(">");
  if (layout_.columns <= 1) {
    // Each button takes half the width, centred at a quarter and at three quarters of it. A width
    // of 301 gives buttons 150 wide centred at 75 and 225, which meet without overlapping.
    const float w = static_cast<float>(static_cast<int>(static_cast<float>(width) * 0.5f));
    for (int i = 0; i < 2; ++i) {
      pageButtons[i]->size = {w, kPageButtonSize};
      pageButtons[i]->SetParent(this, -1, 4, 0);
    }
    pageButtons[0]->position = {static_cast<float>(static_cast<int>(width * 0.25f)), 0};
    pageButtons[1]->position = {static_cast<float>(static_cast<int>(width * 0.75f)), 0};
  } else {
    for (int i = 0; i < 2; ++i) {
      pageButtons[i]->size = {kPageButtonSize, static_cast<float>(height)};
      // Half the button's own width undoes its centring, so its edge rather than its middle meets
      // the side of the box.
      pageButtons[i]->position = {kPageButtonSize / 2, 0};
    }
    pageButtons[0]->SetParent(this, 0, 2, 0);
    pageButtons[1]->SetParent(this, 3, 2, 0);
  }
  pageLabel = Make<ZelGuiLabel>();
  pageLabel->Init("[page]", fontName, -40, 4);
  pageLabel->SetParent(this, 3, 4, 0);
  pageLabel->colour.CopyFrom(textColour);
  if (list != nullptr) list->push_back(this);
  return this;
}

void ZelGuiTextColumn::LayOutLines() {
  layout_.textArea = Box::NewXYWH(0, 0, size.x, size.y);
  layout_.textArea.Shrink(static_cast<float>(inset));
  const float areaHeight = layout_.textArea.size.y;
  if (layout_.lineHeight >= 1 && areaHeight >= 1) {
    // Rounded up, so a partly fitting line still counts: an area 268 high with lines of 20 takes
    // 14 of them, 280 in all, and the shift below is then -6.
    layout_.linesPerColumn = static_cast<int>(std::ceil(areaHeight / static_cast<float>(layout_.lineHeight)));
    // Centre the slight overflow of the last line (a move up).
    layout_.textArea.pos.y +=
        std::trunc((areaHeight - static_cast<float>(layout_.lineHeight * layout_.linesPerColumn)) / 2);
  } else {
    // No font, or no room inside the insets: one line per column.
    layout_.linesPerColumn = 1;
  }
  layout_.linesPerPage = layout_.linesPerColumn * std::max(layout_.columns, 1);
}

void ZelGuiTextColumn::SetHeight(int height) {
  size.y = static_cast<float>(height);
  LayOutLines();
  // Side buttons (several columns) stand the column's whole height.
  if (layout_.columns > 1) {
    for (ZelGuiShape* b : pageButtons) b->size.y = size.y;
  }
}

// The label lives behind a unique_ptr, so the raw pointers in the other lists stay valid while the
// owning vector grows.
ZelGuiLabel* ZelGuiTextColumn::AddEntry(const std::string& text, const std::string& entryTag, bool joinsPrevious) {
  ownedEntries_.push_back(std::make_unique<ZelGuiLabel>());
  ZelGuiLabel* entry = ownedEntries_.back().get();
  entry->Init(text, fontName, 0, 0);
  entry->colour.CopyFrom(textColour);
  entry->tag = entryTag;
  entry->fade.speed = 1;
  entry->size = {static_cast<float>(layout_.columnWidth - inset), static_cast<float>(layout_.lineHeight)};
  entry->AddButton(true);
  entry->Button()->sounds.on = false;
  entry->HideNow();
  // Must run before the entry is added, while the list's size is still the new entry's index.
  // Entries A, B (joining) and C get groups 0, 0 and 2; a joining entry with nothing before it
  // opens its own group.
  groups_.push_back(joinsPrevious && !groups_.empty() ? groups_.back() : entries_.size());
  entries_.push_back(entry);
  return entry;
}

// Pointers handed out by AddEntry end here. The filter stays in force, and while one is set a
// refilled list shows nothing until the entries are filtered again.
void ZelGuiTextColumn::ClearEntries() {
  entries_.clear();
  shownEntries_.clear();
  groups_.clear();
  shownGroups_.clear();
  ownedEntries_.clear();
  pageCount_ = 1;
}

void ZelGuiTextColumn::SetFilter(const std::string& newFilter) {
  const std::string lowered = LowerCase(newFilter);
  if (lowered == filter_) return;
  // Saved only on the step from no filter to some filter, so going on from "a" to "ab" keeps the
  // page from before the search.
  if (filter_.empty()) savedPage_ = currentPage_;
  filter_ = lowered;
  FilterEntries();
  if (filter_.empty()) {
    // The page count still belongs to the filtered list. Without a recount, a saved page 6 would
    // be cut to 1 if the filter had left two pages.
    CountPages();
    currentPage_ = ClampPage(savedPage_);
  }
}

void ZelGuiTextColumn::FilterEntries() {
  shownEntries_.clear();
  shownGroups_.clear();
  for (size_t i = 0; i < entries_.size(); ++i) {
    ZelGuiLabel* e = entries_[i];
    // A search from the end limited to position 0 tests the prefix alone. Entries left out are
    // neither updated nor drawn, as both walk the shown list.
    if (!filter_.empty() && LowerCase(e->text).rfind(filter_, 0) != 0) continue;
    shownEntries_.push_back(e);
    // Groups keep their numbers from the full list, so members that pass still match each other
    // when others of their group drop out.
    shownGroups_.push_back(groups_[i]);
  }
}

void ZelGuiTextColumn::CountPages() {
  // Fills the shown list on the first count after entries are added. Once it holds something,
  // later additions wait for a FilterEntries call.
  if (!entries_.empty() && shownEntries_.empty() && filter_.empty()) FilterEntries();
  PlaceEntries();
  const int per = std::max(layout_.linesPerPage, 1);
  // Rounds up: 41 lines at 20 per page make 3 pages. No lines make 0 pages, and the outer max
  // below then holds the current page at 0.
  pageCount_ = (lineCount_ + per - 1) / per;
  currentPage_ = std::max(std::min(currentPage_, pageCount_ - 1), 0);
}

void ZelGuiTextColumn::PlaceEntries() {
  const int perColumn = std::max(layout_.linesPerColumn, 1);
  const size_t count = shownEntries_.size();
  lines_.assign(count, -1);
  int line = 0;
  for (size_t i = 0; i < count;) {
    size_t end = i + 1;
    while (end < count && shownGroups_[end] == shownGroups_[i]) ++end;
    const int size = static_cast<int>(end - i);
    const int row = line % perColumn;
    // A group that would be cut by the column's end starts the next column
    // (a page ends where a column does), unless it is taller than a column.
    if (row > 0 && row + size > perColumn && size <= perColumn) line += perColumn - row;
    // A blank line that would open a column is left out: the columns' text
    // starts level.
    const bool blankOpener = size == 1 && line > 0 && line % perColumn == 0 && shownEntries_[i]->text.empty();
    for (; i < end; ++i) {
      // A left-out blank keeps its -1 and uses up no line, so the next entry opens the column
      // instead.
      if (!blankOpener) lines_[i] = line++;
    }
  }
  lineCount_ = line;
}

int ZelGuiTextColumn::ClampPage(int page) const { return std::max(std::min(page, pageCount_ - 1), 0); }

// Clamps to the last page count, so after adding entries CountPages must run before a later page
// can be chosen.
void ZelGuiTextColumn::SetPage(int page) { currentPage_ = ClampPage(page); }

void ZelGuiTextColumn::TurnPage(int delta) { SetPage(currentPage_ + delta); }

// The shown list stays as it was filtered until FilterEntries runs or a count finds it empty.
void ZelGuiTextColumn::ClearFilter() { filter_.clear(); }

void ZelGuiTextColumn::KeepPage() { savedPage_ = currentPage_; }

void ZelGuiTextColumn::Update(ZelCanvas& canvas) {
  ZelGuiShape::Update(canvas);
  const bool visible = IsVisible();
  for (ZelGuiLabel* e : shownEntries_) {
    if (!visible) e->SetShown(false);
    e->Update(canvas);
  }
  for (ZelGuiShape* b : pageButtons) {
    if (b == nullptr) continue;
    if (!visible) b->SetShown(false);
    b->Update(canvas);
  }
  // Before Build there are no buttons and no counter, so this test also guards the use of
  // `pageLabel` below.
  if (!visible || pageButtons[0] == nullptr) return;

  const Vector2 t = GetTopLeft();
  // Sizes the line list to match the shown entries, which the loop below relies on when it indexes
  // both.
  CountPages();
  const int per = std::max(layout_.linesPerPage, 1);
  const int perColumn = std::max(layout_.linesPerColumn, 1);
  const int first = per * currentPage_;
  for (size_t i = 0; i < shownEntries_.size(); ++i) {
    const int j = lines_[i];
    ZelGuiLabel* e = shownEntries_[i];
    e->SetShown(j >= 0 && first <= j && j < first + per);
    if (!e->IsShown()) continue;
    e->SetParentOnly(nullptr);
    e->position = {static_cast<float>((j - first) / perColumn * layout_.columnWidth) + layout_.textArea.pos.x + t.x,
                   static_cast<float>((j % perColumn) * layout_.lineHeight) + layout_.textArea.pos.y + t.y};
  }

  ZelGuiShape* previous = pageButtons[0];
  ZelGuiShape* next = pageButtons[1];
  // Hidden with the column, they come back with it: else a list once hidden
  // (a window closed and opened again) could only be paged by wheel or key.
  for (ZelGuiShape* b : pageButtons) b->SetShown(true);
  previous->Button()->enabled = currentPage_ > 0;
  next->Button()->enabled = currentPage_ < pageCount_ - 1;
  for (ZelGuiShape* b : pageButtons) {
    const bool on = b->Button()->enabled;
    b->colour.CopyFrom(on ? enabledColour : disabledColour);
    if (b->label) {
      b->label->colour = on ? ZelColor(3 / 255.0f, 21 / 255.0f, 36 / 255.0f, 1)
                            : ZelColor(109 / 255.0f, 109 / 255.0f, 109 / 255.0f, 1);
    }
  }

  // The entries were placed above for the page as it was, so a turn read here shows its entries at
  // the next update, while the counter below already gives the new number.
  const int wheel = GuiWheel();
  if (previous->Button()->pointer.hit || wheel > 0) TurnPage(-1);
  if (next->Button()->pointer.hit || wheel < 0) TurnPage(1);
  // Read without the keyboard-holder check: the column pages while a text box types.
  if (GuiRawKeyHits(KeyCode::kHome) > 0) SetPage(0);
  if (GuiRawKeyHits(KeyCode::kEnd) > 0) SetPage(pageCount_ - 1);
  if (GuiRawKeyHits(KeyCode::kPageDown) > 0) TurnPage(-5);
  if (GuiRawKeyHits(KeyCode::kPageUp) > 0) TurnPage(5);

  if (Button() && Button()->pointer.hover) MarkGuiBusy();

  pageLabel->SetText(pageCount_ < 2 ? std::string()
                                    : std::to_string(currentPage_ + 1) + "/" + std::to_string(pageCount_));
  pageLabel->Update(canvas);
}

void ZelGuiTextColumn::Draw(DrawLayer& layer) {
  ZelGuiShape::Draw(layer);
  if (!(GetAlpha() > 0)) return;
  // Drawn after the box so that entries, buttons and counter lie over it.
  for (ZelGuiLabel* e : shownEntries_) e->DrawAll(layer);
  for (ZelGuiShape* b : pageButtons) {
    if (b) b->DrawAll(layer);
  }
  if (pageLabel) pageLabel->DrawAll(layer);
}
