#pragma once
#include <cstdint>
#include <memory>
#include <string>

#include "geometry/ZelColor.h"

class SVG;
struct SoundAsset;

// Shared values of the application shell, each with its starting value.
// Singletons (the settings store, the timekeeper, the run logger, the pulse
// timers) live beside their classes.

// Updates per second; set whenever the "framerate" setting is applied.
extern int framerate;

// The asset loaders use their caches while true; F3 toggles it.
extern bool assetCaching;

// Folder of the bitmap fonts ("gfx/fonts/" from start-up on).
extern std::string fontFolder;

// Draw layer of tooltips ("tooltips" from start-up on).
extern std::string tooltipLayerName;

// Sound group in which GUI buttons play ("buttons" once start-up loads them).
extern std::string buttonSoundGroup;

// The GUI buttons' default hover and select sounds; none until start-up
// loads them.
extern std::shared_ptr<SoundAsset> buttonHoverSound;
extern std::shared_ptr<SoundAsset> buttonSelectSound;

// The slider's drawings (empty track, filled track, end cap); none until
// start-up loads them.
extern std::shared_ptr<SVG> sliderEmptySvg;
extern std::shared_ptr<SVG> sliderFillSvg;
extern std::shared_ptr<SVG> sliderEndSvg;

// The user-data folder as an absolute path with "/" at the end; empty until
// InitUserDataRoot has run.
extern std::string userDataRoot;

// The trans_pride colours as 24-bit values (red in the high byte).
extern const uint32_t pridePink;
extern const uint32_t prideBlue;
extern const uint32_t prideWhite;

// Accent of the workshop's menus (opaque); pink while trans_pride is applied.
extern ZelColor accentColor;

// Accent of the workshop's panels and the neuron recorder; pink likewise.
extern ZelColor accentShade;
