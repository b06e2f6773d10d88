#pragma once
#include <memory>
#include <vector>

#include "gui/GuiList.h"

class Biobit;
class ChoiceMenu;
class ZelGuiElement;

// The option menus at the right of the detail panel: one per option of the
// shown biobit, the neurite type of a simulated axon or dendrite tile, and
// the type, options and strength of the biobit's synapses (shown from the
// first, applied to all). A change goes into the brain at once.
class BiobitOptionSection {
 public:
  BiobitOptionSection();
  ~BiobitOptionSection();

  // No menus without brain editing.
  void Build(Biobit& biobit, ZelGuiElement* panelShape, bool tall, GuiList& guiList, bool editAllowed);
  // Right to left in one row (short) or in columns of two (tall) that stay
  // inside the strip.
  void AddMenu(std::unique_ptr<ChoiceMenu> menu, ZelGuiElement* panelShape, bool tall);
  // Applies every menu the player changed; true when any was.
  bool PollMenus(Biobit& biobit);
  void ApplyChange(ChoiceMenu& menu, Biobit& biobit);
  void Clear(GuiList& guiList);
  int GetWidth() const { return width; }

  std::vector<std::unique_ptr<ChoiceMenu>> menus;
  int width = 0;

 private:
  int columnTop = -1;  // the index of the menu heading the leftmost column
};
