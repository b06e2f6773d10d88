#pragma once
#include <string>

#include "geometry/ZelColor.h"

// The module colours and texts the widgets read, with the values the game
// starts with. They never change while the game runs.
namespace InterfaceStyle {

extern const std::string tooltipLayer;            // "tooltips"
extern const std::string titleFont;               // "rawengulk_bold"
extern const std::string textFont;                // "rawengulk_small"
extern const ZelColor titleColour;                // #3197FF
extern const ZelColor textColour;                 // white
extern const ZelColor outlineColour;              // black
extern const ZelColor highlightColour;            // #E8AB31
extern const ZelColor panelButtonColour;          // #E8AB31
extern const ZelColor panelLabelColour;           // black
extern const ZelColor panelDisabledButtonColour;  // (0.1, 0.1, 0.1)
extern const ZelColor panelDisabledLabelColour;   // (0.3, 0.3, 0.3)
extern const ZelColor panelTrashColour;           // #A71E39
extern const ZelColor sliderEmptyDotColour;       // #474747
extern const ZelColor sliderFilledDotColour;      // #EF2525
extern const ZelColor sliderEmptyTrackColour;     // #2B2B2B, also the far end cap
extern const ZelColor sliderFilledTrackColour;    // #7F0909, also the near end cap
extern const ZelColor sliderCaptionColour;        // #7FDE74, caption and notch tooltip titles
extern const ZelColor draggablePanelBodyColour;   // black, alpha 0.95
extern const ZelColor choiceMenuColour;           // #2593EF, choice-menu highlight and caption

}  // namespace InterfaceStyle
