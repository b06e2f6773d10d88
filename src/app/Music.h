#pragma once
#include <string>

// The music player: one looping file on the music channel, changed to
// another after a decay of the fade level.

extern std::string currentMusic;  // the file now playing
extern std::string nextMusic;     // requested, not yet started; empty when none
extern float musicFadeLevel;      // decays while a change waits, recovers after

// Requests a change of music; dropped for the file already playing and
// while another change waits. Paths follow the sound-path rules.
void SwitchMusic(const std::string& path);

// Once per update, after UpdateSoundChannels.
void UpdateMusic();
