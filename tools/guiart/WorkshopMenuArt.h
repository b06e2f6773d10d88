#pragma once
#include <string>

// The workshop's menu icons under gfx/menus/ (play, stop, undo, redo,
// symmetry, hamburger, save, book, controls, gear, home, clock), below the
// data folder `root`.
// False when one could not be written.
bool DrawWorkshopMenuArt(const std::string& root);
