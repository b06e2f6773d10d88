#pragma once
#include "app/AppState.h"

// What the sound services read of the running game each update.

// The "volume_sound" setting, clamped into 0..1; 1 before the settings exist.
float SoundVolumeSetting();

// Where a sound controller finds the update rate: the game's timekeeper,
// else the framerate of the AppState in force, read when used.
struct SoundFrameReads {
  AppState* const& state = appState;
  // The frame factor, 30 / the update rate: 0.5 at 60 updates per second.
  float FrameScale() const;
};
