/*
 * Changes music in two steps: Switch stores a request, and Update decays the fade level before
 * starting it, then lets the level recover.
 */
#include "app/sound/Music.h"

#include <cmath>

#include "app/Log.h"
#include "app/sound/SoundAsset.h"
#include "app/sound/SoundChannels.h"

void MusicState::Switch(const std::string& path) {
  if (path == currentMusic || !nextMusic.empty()) return;
  if (!IsSafeSoundPath(path)) {
    Log("ERROR: refused music path");
    return;
  }
  Log("playing music file : '" + path + "'");
  nextMusic = path;
}

void MusicState::Update() {
  if (!nextMusic.empty()) {
    // Losing a tenth per update takes about 88 updates from 1; at level 0, as at startup, the file
    // starts at once.
    if (std::fabs(musicFadeLevel) < 0.0001f) {
      musicFadeLevel = 0.0f;
      SoundChannels().PlayMusic(nextMusic);
      currentMusic = nextMusic;
      nextMusic.clear();
    } else {
      musicFadeLevel -= musicFadeLevel * 0.1f;
    }
    return;
  }
  if (std::fabs(musicFadeLevel - 1.0f) < 0.0001f) {
    musicFadeLevel = 1.0f;
  } else {
    musicFadeLevel += (1.0f - musicFadeLevel) * 0.1f;
  }
}
