#pragma once
#include <string>

// The play HUD's pictures under the data folder `root`: the calorie flame,
// the open and closed hand of the creature drag tool and the keyboard
// arrow key, lit and unlit. False when one could not be written.
bool DrawHudArt(const std::string& root);
