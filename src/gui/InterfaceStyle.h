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
extern ZelColor sliderEmptyDotColour;      // #474747
extern ZelColor sliderFilledDotColour;     // #EF2525
extern ZelColor sliderEmptyTrackColour;    // #2B2B2B, also the far end cap
extern ZelColor sliderFilledTrackColour;   // #7F0909, also the near end cap
extern ZelColor sliderCaptionColour;       // #7FDE74, caption and notch tooltip titles
extern ZelColor draggablePanelBodyColour;  // black, alpha 0.95
extern ZelColor choiceMenuColour;          // #2593EF, choice-menu highlight and caption

}  // namespace InterfaceStyle
