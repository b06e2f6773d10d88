/*
 * Defines the shell's shared values as they stand before start-up, with the sounds and drawings
 * still null.
 */
#include "app/Globals.h"

int framerate = 60;
std::string userDataRoot;
bool assetCaching = true;
std::string fontFolder;
std::string tooltipLayerName;
std::string buttonSoundGroup;
std::shared_ptr<SoundAsset> buttonHoverSound;
std::shared_ptr<SoundAsset> buttonSelectSound;
std::shared_ptr<SVG> sliderEmptySvg;
std::shared_ptr<SVG> sliderFillSvg;
std::shared_ptr<SVG> sliderEndSvg;

// The extern declarations in the header give these constants external linkage.
const uint32_t pridePink = 0xF7A8B8;
const uint32_t prideBlue = 0x55CDFC;
const uint32_t prideWhite = 0xFFFFFF;

ZelColor accentColor = ZelColor::NewHex(0xCD3B2F);
ZelColor accentShade(0.65f, 0.18f, 0.18f);
