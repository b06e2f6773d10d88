#pragma once
#include <memory>
#include <string>

#include "app/AppState.h"
#include "app/services/GuiServices.h"

// What the shell's GUI services read: the font folder of the AppState in
// force, read when used.
struct ShellGuiReads {
  AppState* const& state = appState;
  const std::string& FontFolder() const { return state->fontFolder; }
};

// The GUI services the shell uses, over the real canvas, dialogs and font
// table.
class ShellGuiServices : public IGuiServices {
 public:
  explicit ShellGuiServices(ShellGuiReads reads = {}) : reads_(reads) {}

  std::unique_ptr<IModeCanvas> MakeCanvas() override;
  std::unique_ptr<IConfirmModal> MakeConfirmModal() override;
  // Loads the font from the font folder into the font table.
  void LoadFont(const std::string& name) override;

 private:
  ShellGuiReads reads_;
};
