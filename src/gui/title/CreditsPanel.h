#pragma once
#include <string>
#include <vector>

#include "gui/widgets/ZelGuiTextColumn.h"

// The game's credits in the main menu: a paged text column filled from
// "credits.txt", one entry per line. A line "<text>" is a heading shown as
// "== text ==" in black, a little above the line; a line "link:rest" is a
// blue entry tagged "http://rest" that reacts to the mouse; every other line
// is dark grey and inert. A line wider than its column is wrapped at
// spaces over as many entries as it needs. Lines that belong together (a
// heading and what follows, a name and its links, a paragraph) stay in one
// column. The panel does not open links: the tag stays on the entry for
// whoever wants it.
class CreditsPanel : public ZelGuiTextColumn {
 public:
  static constexpr int kHeadingRaise = 6;  // pixels a heading sits above its line

  // The column (3 columns) at (0, 0) with the given size, joined to the
  // list, filled from "credits.txt"; returns the panel.
  CreditsPanel* Build(int width, int height, GuiList* list);
  // Fills the column from the text of a credits file.
  void Fill(const std::string& text);
  // The widest a drawn line may be: its column's share of the text area.
  int LineWidthLimit() const;
  // A line cut into pieces no wider than LineWidthLimit in the entry font.
  std::vector<std::string> FitLine(const std::string& line) const;

  void Update(ZelCanvas& canvas) override;

 private:
  std::vector<ZelGuiLabel*> headings_;
};
