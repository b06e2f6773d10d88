#pragma once
#include <array>
#include <memory>
#include <string>
#include <vector>

#include "app/FontNames.h"
#include "geometry/Box.h"
#include "gui/widgets/ZelGuiShape.h"

class ZelGuiLabel;

// A paged list of clickable one-line entries laid out in one or more
// columns inside a box, with "<" and ">" page buttons, a page counter,
// wheel and key paging and a prefix filter. Each entry is a label whose tag
// the owner reads from the entry whose button reports a click; the column
// itself never reports a selection.
class ZelGuiTextColumn : public ZelGuiShape {
 public:
  ZelGuiTextColumn();
  ~ZelGuiTextColumn() override;

  // Box at (0, y), text area, line metrics, page buttons and counter; joins
  // the list when one is given. A missing font or a box smaller than its
  // insets still gives at least one line per column.
  ZelGuiTextColumn* Build(int y, int width, int height, int columnCount, GuiList* list = nullptr);
  // A hidden entry (owned by the column) with the tag; shown by the next page count.
  ZelGuiLabel* AddEntry(const std::string& text, const std::string& tag);
  void ClearEntries();
  // Lower-cased prefix filter; clearing it returns to the page shown before.
  void SetFilter(const std::string& newFilter);
  void FilterEntries();
  void CountPages();
  void SetPage(int page);
  void TurnPage(int delta);

  void Update(ZelCanvas& canvas) override;
  void Draw(DrawLayer& layer) override;

  std::string fontName = FontName::kSmall;  // font of the entries
  Box textArea;                             // the box inset by `inset`
  int inset = 16;
  int columns = 0;
  int columnWidth = 0;  // width / columns
  int lineHeight = 0;   // height of "Xjyg!"
  int linesPerColumn = 0;
  int linesPerPage = 0;
  std::array<ZelGuiShape*, 2> pageButtons{};  // previous "<", next ">"
  ZelGuiLabel* pageLabel = nullptr;           // the page counter
  ZelColor textColour{0.16f, 0.16f, 0.16f, 1};
  std::vector<ZelGuiLabel*> entries;  // in the order added
  ZelColor enabledColour{0.9f, 0.9f, 0.9f, 1};
  ZelColor disabledColour{0.3f, 0.3f, 0.3f, 1};
  std::vector<ZelGuiLabel*> shownEntries;  // those that pass the filter
  std::string filter;                      // lower-case prefix
  int pageCount = 0;
  int currentPage = 0;  // 0-based
  int savedPage = 0;    // page to return to when the filter clears

 private:
  ZelGuiShape* MakePageButton(const std::string& text);
  int ClampPage(int page) const;
  std::vector<std::unique_ptr<ZelGuiLabel>> ownedEntries_;
};
