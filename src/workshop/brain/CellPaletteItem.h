#pragma once
#include <string>

#include "gui/widgets/ZelGuiElement.h"

// One item of the cell palette: the cached cell graphic of a cell type,
// drawn at the item's centre. It keeps the lower-case cell-type name.
class CellPaletteItem : public ZelGuiElement {
 public:
  CellPaletteItem(const std::string& graphicName, const std::string& cellName);
  void Draw(DrawLayer& layer) override;

  std::string graphic;   // cell graphic name
  std::string cellName;  // lower case
};
