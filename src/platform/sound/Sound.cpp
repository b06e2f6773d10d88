#include "platform/sound/Sound.h"

#include "platform/ConsolePrint.h"
#include "platform/PlatformState.h"
#include "platform/sound/null/NullSoundSystem.h"
#include "platform/sound/openal/OpenALSoundSystem.h"

namespace Sound {

std::unique_ptr<SoundSystem> OpenBackend(const char* deviceName) {
  if (auto openal = OpenALSoundSystem::Open(deviceName)) return openal;
  bool& toldSilent = PlatformState::Current().toldSilent;
  if (!toldSilent) {
    ConsolePrint("Sound: no audio device could be opened; the game runs without sound.");
    toldSilent = true;
  }
  return std::make_unique<NullSoundSystem>();
}

SoundSystem& Start(const char* deviceName) {
  std::unique_ptr<SoundSystem>& current = PlatformState::Current().sound;
  std::unique_ptr<SoundSystem> before = std::move(current);
  if (before) {
    // One device at a time: keep only the settings of the one closing.
    auto settings = std::make_unique<NullSoundSystem>();
    settings->TakeSettings(*before);
    before = std::move(settings);
  }
  current = OpenBackend(deviceName);
  if (before) current->TakeSettings(*before);
  return *current;
}

void Install(std::unique_ptr<SoundSystem> system) { PlatformState::Current().sound = std::move(system); }

SoundSystem& Get() {
  std::unique_ptr<SoundSystem>& current = PlatformState::Current().sound;
  if (!current) current = std::make_unique<NullSoundSystem>();
  return *current;
}

void Shutdown() { PlatformState::Current().sound.reset(); }

}  // namespace Sound
