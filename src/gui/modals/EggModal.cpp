/*
 * Supplies the building blocks of panel dialogs, most of which leave a pointer in a member for
 * subclasses and later calls. Some rely on earlier steps: AddTitle hangs its label on the panel
 * and AddOneButton hangs its button on the backdrop, so both must exist by then. OnOpen gives the
 * keyboard to the name box if there is one, and Close releases it before passing the result to the
 * base class.
 */
#include "gui/modals/EggModal.h"

#include "app/FontNames.h"
#include "app/Key.h"
#include "gui/InterfaceStyle.h"
#include "gui/widgets/ZelGuiButton.h"
#include "gui/widgets/ZelGuiGraphic.h"
#include "gui/widgets/ZelGuiLabel.h"
#include "gui/widgets/ZelGuiShape.h"
#include "gui/widgets/ZelGuiTextBox.h"

namespace {
constexpr float kButtonY = 153;
constexpr int kButtonW = 290;
constexpr int kButtonH = 46;
}  // namespace

EggModal::EggModal() = default;
EggModal::~EggModal() = default;

void EggModal::AddPanel() {
  panel = Make<ZelGuiGraphic>();
  panel->Init("gfx/unsheeted/menupanels/save_panel.png", 0, 0, 1);
  panel->centred = true;
  panel->CentreOnScreen();
}

ZelGuiLabel* EggModal::AddTitle(const std::string& text) {
  ZelGuiLabel* title = Make<ZelGuiLabel>();
  title->Init(text, FontName::kPixel, 0, static_cast<int>(kTitleY));
  title->colour = ZelColor(1, 1, 1, 1);
  title->SetParent(panel, 2, 2, 0);
  title->centred = true;
  return title;
}

void EggModal::AddNameBox(int maxLength) {
  // Created outside the modal because two needs collide: the bar takes the box as its parent, yet
  // the box has to be added after the bar to be drawn over it.
  auto box = std::make_unique<ZelGuiTextBox>();
  box->Build(FontName::kRegular, 0, 94, maxLength);
  box->allowed.upper = false;
  box->allowed.symbols = false;
  box->showClearButton = true;
  box->centred = true;
  box->CentreOnScreen();
  nameBar = Make<ZelGuiGraphic>();
  nameBar->Init("gfx/unsheeted/menupanels/save_panel_bar.png", 0, 0, 1);
  // The raw pointer stays good after the move below, since moving a unique_ptr hands over
  // ownership without moving the object.
  nameBar->SetParent(box.get(), 2, 2, 0);
  nameBar->centred = true;
  nameBox = Add(std::move(box));  // after the bar: drawn over it
}

ZelGuiShape* EggModal::AddPanelButton(float x, float y, const std::string& text) {
  ZelGuiShape* shape = Make<ZelGuiShape>();
  shape->Init(0, 0, kButtonW, kButtonH, 0);
  shape->position = {x, y};
  shape->colour.CopyFrom(InterfaceStyle::panelButtonColour);
  shape->centred = true;
  shape->AddButton(true);
  auto* label = shape->Make<ZelGuiLabel>();
  label->Init(text, FontName::kRegular, 0, 0);
  label->colour.CopyFrom(InterfaceStyle::panelLabelColour);
  shape->SetLabel(label);
  return shape;
}

void EggModal::AddOneButton(const std::string& text) {
  // Stored as the right button, so a subclass reads the same member for a single button as for the
  // right one of a pair. leftButton is not touched, and the calls that dim or restore it do
  // nothing while it is null.
  rightButton = AddPanelButton(0, kButtonY, text);
  rightButton->SetParent(backdrop, 2, 2, 0);
}

void EggModal::AddTwoButtons(const std::string& leftText, const std::string& rightText) {
  // Half of 290 is 145, so the pair covers -332..-42 and 42..332 around the centre. The gap of 84
  // takes the 46 wide trash button at -23..23 with 19 to spare on each side.
  leftButton = AddPanelButton(-187, kButtonY, leftText);
  leftButton->CentreOnScreen();
  rightButton = AddPanelButton(187, kButtonY, rightText);
  rightButton->CentreOnScreen();
}

void EggModal::AddTrashButton() {
  trashButton = Make<ZelGuiShape>();
  trashButton->Init(0, 0, kButtonH, kButtonH, 0);
  trashButton->position = {0, kButtonY};
  trashButton->colour.SetRgb(InterfaceStyle::panelTrashColour.rgb);
  trashButton->centred = true;
  trashButton->CentreOnScreen();
  trashButton->AddButton(true);
  auto* icon = trashButton->Make<ZelGuiGraphic>();
  icon->Init("gfx/menus/icon_trash", 0, 0, 1);
  trashButton->SetIcon(icon);
}

void EggModal::DisableLeftButton() {
  if (leftButton == nullptr) return;
  leftButton->colour.SetRgb(InterfaceStyle::panelDisabledButtonColour.rgb);
  if (leftButton->label) leftButton->label->colour.SetRgb(InterfaceStyle::panelDisabledLabelColour.rgb);
  // The colours change only the look; this flag is what stops the clicks, so the two must be
  // changed together, as EnableLeftButton does.
  if (leftButton->Button()) leftButton->Button()->enabled = false;
}

void EggModal::EnableLeftButton() {
  if (leftButton == nullptr) return;
  if (leftButton->label) leftButton->label->colour = ZelColor(0, 0, 0, 1);
  leftButton->colour = InterfaceStyle::panelButtonColour;
  // The assignment above may bring the style colour's alpha with it, so the button is made opaque
  // explicitly.
  leftButton->colour.alpha = 1;
  if (leftButton->Button()) leftButton->Button()->enabled = true;
}

void EggModal::OnOpen() {
  if (nameBox) Key::SetOwner(nameBox->ownerName);
}

void EggModal::Close(ModalResult newResult) {
  // Released only while the name box still owns it. If another owner has taken the keyboard since
  // OnOpen, clearing it here would take it away from that owner.
  if (nameBox && Key::Owner() == nameBox->ownerName) Key::ClearOwner();
  Modal::Close(std::move(newResult));
}
