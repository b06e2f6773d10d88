/*
 * Makes the main menu as a MainMenuWindow over the shared objects.
 */
#include "gui/title/MainMenuMaker.h"

#include "gui/title/MainMenuWindow.h"

std::unique_ptr<MainMenuMode> MainMenuMaker::MakeMainMenu() {
  return std::make_unique<MainMenuWindow>(MainMenuReads{objects_});
}
