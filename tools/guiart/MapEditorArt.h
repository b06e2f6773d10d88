#pragma once
#include <string>

// The room editor's tool and bar icons under the data folder `root`
// (gfx/menus/): terrain, solid and background walls, points, markers,
// currents, creatures, objects, stamp scripts and the two resize arrows;
// and the picture tile of the reef tileset its objects tool offers
// (tilesets/reef/shell.png). False when one could not be written.
bool DrawMapEditorArt(const std::string& root);
