#pragma once
#include <map>
#include <string>

#include "app/services/GuiServices.h"

class Modal;

// A dialog of the GUI toolkit as a game mode's active modal.
class ModalOnMode : public IModal {
 public:
  explicit ModalOnMode(Modal& modal) : modal_(modal) {}
  void Update(IModeCanvas& canvas) override;
  void OnOpen() override;
  void Draw(IModeCanvas& canvas) override;
  void Close(std::map<std::string, std::string> answer) override;

 private:
  Modal& modal_;
};
