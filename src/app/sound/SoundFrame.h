#pragma once
#include "app/AppState.h"

struct SharedObjects;

// What a sound controller reads of the running game each update: the
// settings and the timekeeper of the shared objects it is handed, those of
// the moment, else the framerate of the AppState in force, read when used.
struct SoundFrameReads {
  explicit SoundFrameReads(const SharedObjects& objects) : objects(objects) {}
  const SharedObjects& objects;
  AppState* const& state = appState;
  // The "volume_sound" setting, clamped into 0..1; 1 before the settings exist.
  float SoundVolume() const;
  // The frame factor, 30 / the update rate: 0.5 at 60 updates per second.
  float FrameScale() const;
};
