#include "app/sound/SoundAsset.h"

#include <map>

#include "app/AppState.h"
#include "app/Log.h"
#include "app/files/Assets.h"
#include "app/sound/SoundChannels.h"
#include "platform/files/Files.h"

namespace {

struct SoundCache {
  static constexpr SharedSlot kSlot = SharedSlot::kSounds;
  std::map<std::string, SoundRef> sounds;
};

// Sounds found are as many as the data's files; names found missing or
// refused are kept up to this many in all.
constexpr size_t kMostRemembered = 4096;

std::map<std::string, SoundRef>& Sounds() { return appState->Owned<SoundCache>().sounds; }

// A refused path may come from a level or creature file: print a short,
// printable form of it.
std::string PrintablePath(const std::string& text) {
  std::string out;
  for (char c : text.substr(0, 80)) out += (c >= 32 && c < 127) ? c : '?';
  if (text.size() > 80) out += "...";
  return out;
}

}  // namespace

bool IsSafeSoundPath(const std::string& path) {
  if (path.empty()) return false;
  size_t start = 0;
  while (true) {
    size_t slash = path.find('/', start);
    std::string_view part(path.data() + start, (slash == std::string::npos ? path.size() : slash) - start);
    if (!Files::IsSafeName(part)) return false;
    if (slash == std::string::npos) return true;
    start = slash + 1;
  }
}

SoundRef LoadSoundAsset(const std::string& path) {
  auto found = Sounds().find(path);
  if (found != Sounds().end() && AssetCachingOn()) return found->second;
  if (!IsSafeSoundPath(path)) {
    Log("ERROR: refused sound path '" + PrintablePath(path) + "'");
    if (Sounds().size() < kMostRemembered) Sounds()[path] = nullptr;  // said once
    return nullptr;
  }
  Log("loading sfx : '" + path + "'");
  SoundRef sound;
  uint32_t sample = SoundChannels().LoadSample(path);
  if (sample != 0) sound = std::make_shared<SoundAsset>(SoundAsset{path, sample});
  // A missing sound is remembered while there is room: a level may name a
  // new one each frame.
  if (sound || Sounds().size() < kMostRemembered) Sounds()[path] = sound;
  if (!sound) Log("  >>> FAILURE!");
  return sound;
}

void ClearSoundCache() { Sounds().clear(); }
