#include "gui/InterfaceStyle.h"

namespace InterfaceStyle {

std::string tooltipLayer = "tooltips";
std::string titleFont = "rawengulk_bold";
std::string textFont = "rawengulk_small";
ZelColor titleColour = ZelColor::NewHex(0x3197FF);
ZelColor textColour{1, 1, 1, 1};
ZelColor outlineColour{0, 0, 0, 1};
ZelColor highlightColour = ZelColor::NewHex(0xE8AB31);
ZelColor panelButtonColour = ZelColor::NewHex(0xE8AB31);
ZelColor panelLabelColour{0, 0, 0, 1};
ZelColor panelDisabledButtonColour{0.1f, 0.1f, 0.1f, 1};
ZelColor panelDisabledLabelColour{0.3f, 0.3f, 0.3f, 1};
ZelColor panelTrashColour = ZelColor::NewHex(0xA71E39);
ZelColor sliderEmptyDotColour = ZelColor::NewHex(0x474747);
ZelColor sliderFilledDotColour = ZelColor::NewHex(0xEF2525);
ZelColor sliderEmptyTrackColour = ZelColor::NewHex(0x2B2B2B);
ZelColor sliderFilledTrackColour = ZelColor::NewHex(0x7F0909);
ZelColor sliderCaptionColour = ZelColor::NewHex(0x7FDE74);
ZelColor draggablePanelBodyColour{0, 0, 0, 0.95f};
ZelColor choiceMenuColour = ZelColor::NewHex(0x2593EF);

}  // namespace InterfaceStyle
