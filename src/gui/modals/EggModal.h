#pragma once
#include <string>

#include "gui/modals/Modal.h"

class ZelGuiGraphic;
class ZelGuiLabel;
class ZelGuiShape;
class ZelGuiTextBox;

// The common base of the game's panel dialogs: builds on request a centred
// panel picture, a name box on a bar picture, one wide button or two side by
// side, and a square trash button, at fixed places around the screen centre.
// Subclasses call the builders they need after AddBackdrop, add their own
// elements, and read the buttons' flags and the name box's text.
//
// While it is open with a name box, the name box holds the keyboard: key
// queries under any other owner name read nothing until it closes.
class EggModal : public Modal {
 public:
  EggModal();
  ~EggModal() override;

  // "gfx/unsheeted/menupanels/save_panel.png", centred on the screen centre.
  void AddPanel();
  // Height of a title in the lighter band along the panel's top, from the
  // panel's centre.
  static constexpr float kTitleY = -160;
  // A white title in that band (font "rawengulkPcs"), on the panel.
  ZelGuiLabel* AddTitle(const std::string& text);
  // A name box (font "rawengulk", small letters, no symbols, clear button
  // shown) centred 94 below the screen centre, over its bar picture.
  void AddNameBox(int maxLength);
  // One 290 x 46 button centred 153 below the screen centre (on the backdrop).
  void AddOneButton(const std::string& text);
  // Two 290 x 46 buttons centred at (-187, 153) and (187, 153).
  void AddTwoButtons(const std::string& leftText, const std::string& rightText);
  // A 46 x 46 trash button centred at (0, 153) with the trash icon.
  void AddTrashButton();
  // Dim colours and no clicks for the left button; Enable restores it.
  void DisableLeftButton();
  void EnableLeftButton();

  void OnOpen() override;
  void Close(ModalResult newResult) override;

  ZelGuiGraphic* panel = nullptr;
  ZelGuiShape* rightButton = nullptr;  // the single button, or the right one
  ZelGuiTextBox* nameBox = nullptr;
  ZelGuiShape* leftButton = nullptr;
  ZelGuiGraphic* nameBar = nullptr;
  ZelGuiShape* trashButton = nullptr;

 private:
  ZelGuiShape* AddPanelButton(float x, float y, const std::string& text);
};
