#pragma once
#include <cstdint>
#include <memory>
#include <string>

// A loaded sound: the platform sample it holds and the path it came from.
struct SoundAsset {
  std::string path;     // the game path it was loaded from
  uint32_t sample = 0;  // the platform's sample id; 0 holds none
};

// Sounds are shared: the cache keeps them, players and lines hold them.
using SoundRef = std::shared_ptr<SoundAsset>;

// The sound loader with its cache, keyed by the exact path text. The first
// request prints "loading sfx : '<path>'" and loads the file through the
// installed sound channels; a failure prints "  >>> FAILURE!" and is
// remembered, so later requests return none silently. While asset caching
// is off (AssetCachingOn) every request loads again and replaces the entry
// (the samples of replaced sounds stay loaded). Paths are game data
// paths whose every "/"-separated part is a safe name; anything else is
// refused with an ERROR line and gives none.
SoundRef LoadSoundAsset(const std::string& path);

// Whether a data path may name a sound: relative, each part a safe name.
bool IsSafeSoundPath(const std::string& path);

// Forgets every cached sound (tests; the game never clears this cache).
void ClearSoundCache();
