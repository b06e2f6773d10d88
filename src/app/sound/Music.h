#pragma once
#include <string>

// The music player: one looping file on the music channel, changed to
// another after a decay of the fade level.
struct MusicState {
  std::string currentMusic;     // the file now playing
  std::string nextMusic;        // requested, not yet started; empty when none
  float musicFadeLevel = 0.0f;  // decays while a change waits, recovers after

  // Requests a change of music; dropped for the file already playing and
  // while another change waits. Paths follow the sound-path rules.
  void Switch(const std::string& path);

  // Once per update, after UpdateSoundChannels.
  void Update();
};
