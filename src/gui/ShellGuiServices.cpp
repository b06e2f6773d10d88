/*
 * Makes the shell's canvas and confirm dialog as new objects the caller owns, and fills the font
 * table from the folder named in the current AppState.
 */
#include "gui/ShellGuiServices.h"

#include "gui/Fonts.h"
#include "gui/ModeCanvasOverZel.h"
#include "gui/modals/ShellConfirmModal.h"
#include "render/FontTable.h"

std::unique_ptr<IModeCanvas> ShellGuiServices::MakeCanvas() { return std::make_unique<ModeCanvasOverZel>(); }

std::unique_ptr<IConfirmModal> ShellGuiServices::MakeConfirmModal() { return std::make_unique<ShellConfirmModal>(); }

void ShellGuiServices::LoadFont(const std::string& name) {
  const std::string& folder = reads_.FontFolder();
  // Set before GetFont so that the lookup uses it; an empty setting leaves the table's folder
  // alone.
  if (!folder.empty()) FontTable::SetFolder(folder);
  GetFont(name);
}
