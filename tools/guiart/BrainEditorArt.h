#pragma once
#include <string>

// The brain editor's pictures under the data folder `root`: the tool tabs
// and their icons, the copy icon of the ganglia menu, the brain button's
// icon and the stimulator's spark. False when one could not be written.
bool DrawBrainEditorArt(const std::string& root);
