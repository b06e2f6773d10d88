#pragma once
#include <array>
#include <memory>
#include <string>
#include <vector>

#include "app/FontNames.h"
#include "geometry/Box.h"
#include "gui/widgets/ZelGuiShape.h"

class ZelGuiLabel;

// Where a text column's entries go, worked out by Build.
struct TextColumnLayout {
  Box textArea;  // the box inset by `inset`
  int columns = 0;
  int columnWidth = 0;  // width / columns
  int lineHeight = 0;   // height of "Xjyg!"
  int linesPerColumn = 0;
  int linesPerPage = 0;
};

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
  // A new height for a built column: its text area, lines per page and the
  // side page buttons follow; the page counts again at the next update.
  void SetHeight(int height);
  // A hidden entry (owned by the column) with the tag; shown by the next page
  // count. An entry that joins the previous one is part of its group: a group
  // that fits a column is never parted by a column or page break.
  ZelGuiLabel* AddEntry(const std::string& text, const std::string& tag, bool joinsPrevious = false);
  void ClearEntries();
  // Lower-cased prefix filter; clearing it returns to the page shown before.
  void SetFilter(const std::string& newFilter);
  void FilterEntries();
  void CountPages();
  void SetPage(int page);
  void TurnPage(int delta);

  void Update(ZelCanvas& canvas) override;
  void Draw(DrawLayer& layer) override;

  // The entries in the order added, and those that pass the filter.
  const std::vector<ZelGuiLabel*>& Entries() const { return entries_; }
  const std::vector<ZelGuiLabel*>& ShownEntries() const { return shownEntries_; }
  // Forgets the filter without going back to the page saved for it.
  void ClearFilter();
  // The page shown becomes the one a cleared filter returns to.
  void KeepPage();
  const std::string& Filter() const { return filter_; }
  int PageCount() const { return pageCount_; }
  int CurrentPage() const { return currentPage_; }  // 0-based
  // The sizes Build worked out.
  const TextColumnLayout& Metrics() const { return layout_; }

  std::string fontName = FontName::kSmall;  // font of the entries
  int inset = 16;
  std::array<ZelGuiShape*, 2> pageButtons{};  // previous "<", next ">"
  ZelGuiLabel* pageLabel = nullptr;           // the page counter
  ZelColor textColour{0.16f, 0.16f, 0.16f, 1};
  ZelColor enabledColour{0.9f, 0.9f, 0.9f, 1};
  ZelColor disabledColour{0.3f, 0.3f, 0.3f, 1};

 private:
  ZelGuiShape* MakePageButton(const std::string& text);
  // The text area and line counts for the box's size and the column count.
  void LayOutLines();
  int ClampPage(int page) const;
  // The line each shown entry takes, counted over all pages (-1: none).
  void PlaceEntries();
  TextColumnLayout layout_;
  std::vector<ZelGuiLabel*> entries_;       // in the order added
  std::vector<ZelGuiLabel*> shownEntries_;  // those that pass the filter
  std::vector<size_t> groups_;              // per entry: the index of its group's first
  std::vector<size_t> shownGroups_;         // the same per shown entry
  std::vector<int> lines_;                  // per shown entry: set by PlaceEntries
  int lineCount_ = 0;                       // lines the shown entries take
  std::string filter_;                      // lower-case prefix
  int pageCount_ = 0;
  int currentPage_ = 0;  // held to 0 .. pageCount - 1
  int savedPage_ = 0;    // page to return to when the filter clears
  std::vector<std::unique_ptr<ZelGuiLabel>> ownedEntries_;
};
