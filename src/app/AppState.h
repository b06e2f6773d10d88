#pragma once
#include <cstdint>
#include <memory>
#include <string>

#include "app/Music.h"
#include "app/PulseTimers.h"
#include "geometry/ZelColor.h"

class SVG;
struct SoundAsset;

// The values the whole game shares: set by the start-up and the settings,
// read by the shell, the GUI and the creatures' drawing. The application
// owns one and makes it `appState` while it lives; a test or tool that sets
// these values owns its own the same way, so nothing outlives its owner.
// While no one owns one, `appState` holds the starting values below.
class AppState {
 public:
  // Becomes appState; when it goes, the one it replaced is appState again.
  AppState();
  ~AppState();
  AppState(const AppState&) = delete;
  AppState& operator=(const AppState&) = delete;

  // Updates per second; set whenever the "framerate" setting is applied.
  int framerate = 60;

  // The asset loaders use their caches while true; F3 toggles it.
  bool assetCaching = true;

  // Folder of the bitmap fonts ("gfx/fonts/" from start-up on).
  std::string fontFolder;

  // Draw layer of tooltips ("tooltips" from start-up on).
  std::string tooltipLayerName;

  // Sound group in which GUI buttons play ("buttons" once start-up loads them).
  std::string buttonSoundGroup;

  // The GUI buttons' default hover and select sounds; none until start-up
  // loads them.
  std::shared_ptr<SoundAsset> buttonHoverSound;
  std::shared_ptr<SoundAsset> buttonSelectSound;

  // The slider's drawings (empty track, filled track, end cap); none until
  // start-up loads them.
  std::shared_ptr<SVG> sliderEmptySvg;
  std::shared_ptr<SVG> sliderFillSvg;
  std::shared_ptr<SVG> sliderEndSvg;

  // The user-data folder as an absolute path with "/" at the end; empty until
  // InitUserDataRoot has run (the platform's user root follows it).
  std::string userDataRoot;

  // Accent of the workshop's menus (opaque); pink while trans_pride is applied.
  ZelColor accentColor = ZelColor::NewHex(0xCD3B2F);

  // Accent of the workshop's panels and the neuron recorder; pink likewise.
  ZelColor accentShade{0.65f, 0.18f, 0.18f};

  // The shared pulses and blink (made by the start-up).
  PulseTimers pulses;

  // The music playing and the change waiting.
  MusicState music;

 private:
  struct Unowned {};
  explicit AppState(Unowned) {}
  friend AppState* StartingAppState();

  AppState* replaced_ = nullptr;
  bool installed_ = false;
};

// The state of the application that owns one now, else the starting values.
extern AppState* appState;

// The trans_pride colours as 24-bit values (red in the high byte).
inline constexpr uint32_t pridePink = 0xF7A8B8;
inline constexpr uint32_t prideBlue = 0x55CDFC;
inline constexpr uint32_t prideWhite = 0xFFFFFF;
