/*
 * Manages the one current sound system, held in PlatformState. Start opens an audio device and
 * falls back to a silent system, so callers get a usable object either way. Settings move from the
 * old system to the new one.
 */
#include "platform/sound/Sound.h"

#include "platform/ConsolePrint.h"
#include "platform/PlatformState.h"
#include "platform/sound/null/NullSoundSystem.h"
#include "platform/sound/openal/OpenALSoundSystem.h"

namespace Sound {

std::unique_ptr<SoundSystem> OpenBackend(const char* deviceName) {
  if (auto openal = OpenALSoundSystem::Open(deviceName)) return openal;
  // The flag lives in PlatformState, so repeated failed starts report the silence once.
  bool& toldSilent = PlatformState::Current().toldSilent;
  if (!toldSilent) {
    Report("Sound: no audio device could be opened; the game runs without sound.");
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
  // Get does not try to open a device; before Start or after Shutdown it yields a silent system.
  if (!current) current = std::make_unique<NullSoundSystem>();
  return *current;
}

void Shutdown() { PlatformState::Current().sound.reset(); }

void SetLogSink(std::function<void(const std::string&)> sink) {
  PlatformState::Current().soundLogSink = std::move(sink);
}
bool HasLogSink() { return static_cast<bool>(PlatformState::Current().soundLogSink); }

void Report(const std::string& message) {
  // Without a sink, messages go to the console.
  if (const auto& sink = PlatformState::Current().soundLogSink) {
    sink(message);
  } else {
    ConsolePrint(message);
  }
}

}  // namespace Sound
