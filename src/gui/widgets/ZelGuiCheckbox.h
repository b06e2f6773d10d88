#pragma once
#include "gui/widgets/ZelGuiShape.h"

// A square box with a round mark that flips between checked and unchecked
// on a click. Owners poll `checked`, and `toggled` for the frame of a click.
class ZelGuiCheckbox : public ZelGuiShape {
 public:
  ZelGuiCheckbox();
  ~ZelGuiCheckbox() override;

  // Position, a highlighted button with the default sounds, a 3-pixel
  // border and the centred mark; the box is boxSize square, the mark 0.8 of
  // it. Joins the list when one is given.
  ZelGuiCheckbox* Init(int x, int y, GuiList* list = nullptr);
  // The box n x n, the mark (when made) 0.8 n square.
  void SetBoxSize(int n);
  // Flips `checked` and raises `toggled`; returns the new state.
  bool Toggle();

  void Update(ZelCanvas& canvas) override;
  void Draw(DrawLayer& layer) override;

  ZelGuiShape* mark = nullptr;                     // the inner mark (owned by the box)
  int boxSize = 20;                                // side of the box
  bool checked = false;                            // the state
  bool toggled = false;                            // a click flipped the state this frame
  bool disabled = false;                           // shown unchecked; the button takes no clicks
  bool clickable = true;                           // clicks flip the state
  ZelColor offColour{0.4f, 0.4f, 0.4f, 1};         // body when unchecked or disabled
  ZelColor onColour = ZelColor::NewHex(0x9BC53D);  // body when checked
  ZelColor markColour{0.95f, 0.24f, 0.24f, 1};     // mark and border when checked
  ZelGuiElement* extra = nullptr;                  // updated and drawn with the box (not owned)
};
