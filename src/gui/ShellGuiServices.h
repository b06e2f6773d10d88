#pragma once
#include <memory>
#include <string>

#include "app/services/GuiServices.h"

// The GUI services the shell uses, over the real canvas, dialogs and font
// table.
class ShellGuiServices : public IGuiServices {
 public:
  std::unique_ptr<IModeCanvas> MakeCanvas() override;
  std::unique_ptr<IConfirmModal> MakeConfirmModal() override;
  // Loads the font from fontFolder into the font table.
  void LoadFont(const std::string& name) override;
};
