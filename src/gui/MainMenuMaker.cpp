/*
 * Makes a new main menu window on each call, owned by the caller.
 */
#include "gui/MainMenuMaker.h"

#include "gui/MainMenuWindow.h"

std::unique_ptr<MainMenuMode> MainMenuMaker::MakeMainMenu() { return std::make_unique<MainMenuWindow>(); }
