#pragma once
#include <map>
#include <string>

#include "app/services/GuiServices.h"
#include "gui/modals/ConfirmModal.h"

// The toolkit's yes/no dialog as the game modes hold it. The toolkit modal
// keeps the answer; `open` and `result` mirror it after every call that can
// change it. It needs the modes' canvas to be the game canvas
// (ModeCanvasOverZel); over any other canvas it neither updates nor draws.
class ShellConfirmModal : public IConfirmModal {
 public:
  // The dialog, built.
  ShellConfirmModal();

  void Update(IModeCanvas& canvas) override;
  // The mode's activation opens the toolkit modal (its answer forgotten).
  void OnOpen() override;
  void Draw(IModeCanvas& canvas) override;
  void Close(std::map<std::string, std::string> answer) override;
  // Escape answers "no".
  void Ask(const std::string& question, const std::string& key) override;
  bool TakeAnswer(const std::string& key) override;

  ConfirmModal& Zel() { return modal_; }

 private:
  void Mirror();

  ConfirmModal modal_;
};
