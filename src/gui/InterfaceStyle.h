#pragma once
#include <string>

#include "render/ZelColor.h"

// The module colours and texts the widgets read, with the values the game
// starts with. The start-up may change them before any widget is built.
namespace InterfaceStyle {

extern std::string tooltipLayer;   // "tooltips"
extern std::string titleFont;      // "rawengulk_bold"
extern std::string textFont;       // "rawengulk_small"
extern ZelColor titleColour;       // #3197FF
extern ZelColor textColour;        // white
extern ZelColor outlineColour;     // black
extern ZelColor highlightColour;   // #E8AB31
extern ZelColor panelButtonColour;         // #E8AB31
extern ZelColor panelLabelColour;          // black
extern ZelColor panelDisabledButtonColour; // (0.1, 0.1, 0.1)
extern ZelColor panelDisabledLabelColour;  // (0.3, 0.3, 0.3)
extern ZelColor panelTrashColour;          // #A71E39

}  // namespace InterfaceStyle
