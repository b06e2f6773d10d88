#include "workshop/StandInPanels.h"

#include "app/Key.h"
#include "gui/ZelGuiLabel.h"
#include "gui/ZelGuiShape.h"
#include "platform/KeyCodes.h"

StandInObjectiveBox::StandInObjectiveBox() = default;

StandInObjectiveBox::~StandInObjectiveBox() = default;

void StandInObjectiveBox::Build(GuiList* list) {
  box_ = std::make_unique<ZelGuiShape>();
  box_->Init(0, 0, 166, 60, 0, list);
  box_->colour = ZelColor{0, 0, 0, 0.95f};
  label_ = box_->Make<ZelGuiLabel>();
  label_->Init("", "rawengulk_small", 0, 0);
  box_->SetLabel(label_);
  box_->HideNow();
}

ZelGuiElement* StandInObjectiveBox::Element() { return box_.get(); }

void StandInObjectiveBox::SetText(const std::string& newText) {
  text = newText;
  if (label_ != nullptr) label_->SetText(newText, 150);
  if (!box_) return;
  if (newText.empty()) {
    box_->HideNow();
  } else {
    box_->shown = true;
  }
}

void StandInModal::Update(IModeCanvas&) {
  if (Key::Hit("", KeyCode::kEscape) > 0) Close({});
}
