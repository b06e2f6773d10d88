#include "platform/sound/Sound.h"

#include "platform/ConsolePrint.h"
#include "platform/sound/null/NullSoundSystem.h"
#include "platform/sound/openal/OpenALSoundSystem.h"

namespace {
std::unique_ptr<SoundSystem> currentSystem;
bool toldSilent = false;
}  // namespace

namespace Sound {

std::unique_ptr<SoundSystem> OpenBackend(const char* deviceName) {
  if (auto openal = OpenALSoundSystem::Open(deviceName)) return openal;
  if (!toldSilent) {
    ConsolePrint("Sound: no audio device could be opened; the game runs without sound.");
    toldSilent = true;
  }
  return std::make_unique<NullSoundSystem>();
}

SoundSystem& Start(const char* deviceName) {
  currentSystem.reset();  // one device at a time
  currentSystem = OpenBackend(deviceName);
  return *currentSystem;
}

void Install(std::unique_ptr<SoundSystem> system) { currentSystem = std::move(system); }

SoundSystem& Get() {
  if (!currentSystem) currentSystem = std::make_unique<NullSoundSystem>();
  return *currentSystem;
}

void Shutdown() { currentSystem.reset(); }

}  // namespace Sound
