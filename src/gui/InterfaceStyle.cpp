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

}  // namespace InterfaceStyle
