/*
 * Defines the colours, font names and tooltip layer that widgets share. Other files' static
 * initialisers must not rely on them, since C++ leaves the order of dynamic initialisation between
 * files open.
 */
#include "gui/InterfaceStyle.h"

#include "app/FontNames.h"

namespace InterfaceStyle {

// The header's extern declarations give these constants external linkage; without them a const at
// namespace scope would be private to this file.
const std::string tooltipLayer = "tooltips";
const std::string titleFont = FontName::kBold;
const std::string textFont = FontName::kSmall;
const ZelColor titleColour = ZelColor::NewHex(0x3197FF);
const ZelColor textColour{1, 1, 1, 1};
const ZelColor outlineColour{0, 0, 0, 1};
const ZelColor highlightColour = ZelColor::NewHex(0xE8AB31);
const ZelColor panelButtonColour = ZelColor::NewHex(0xE8AB31);
const ZelColor panelLabelColour{0, 0, 0, 1};
const ZelColor panelDisabledButtonColour{0.1f, 0.1f, 0.1f, 1};
const ZelColor panelDisabledLabelColour{0.3f, 0.3f, 0.3f, 1};
const ZelColor panelTrashColour = ZelColor::NewHex(0xA71E39);
const ZelColor sliderEmptyDotColour = ZelColor::NewHex(0x474747);
const ZelColor sliderFilledDotColour = ZelColor::NewHex(0xEF2525);
const ZelColor sliderEmptyTrackColour = ZelColor::NewHex(0x2B2B2B);
const ZelColor sliderFilledTrackColour = ZelColor::NewHex(0x7F0909);
const ZelColor sliderCaptionColour = ZelColor::NewHex(0x7FDE74);
const ZelColor draggablePanelBodyColour{0, 0, 0, 0.95f};
const ZelColor choiceMenuColour = ZelColor::NewHex(0x2593EF);

}  // namespace InterfaceStyle
