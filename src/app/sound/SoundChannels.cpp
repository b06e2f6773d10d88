/*
 * Decides which implementation answers sound channel calls: one installed through
 * SetSoundChannels, or else an adapter that forwards to the platform's sound module. The choice is
 * made anew at each SoundChannels call, so a reference held across an install may still lead to
 * the former one.
 */
#include "app/sound/SoundChannels.h"

#include "app/AppState.h"
#include "platform/sound/Sound.h"

namespace {

// The platform's current sound module, asked afresh on every call so that
// a module started or replaced later is the one used.
class PlatformChannels : public ISoundChannels {
 public:
  uint32_t LoadSample(const std::string& path) override { return Sound::Get().LoadSampleFile(path).id; }
  bool HasSample(uint32_t sample) const override { return Sound::Get().HasSample(SampleHandle{sample}); }
  void Play(int channel, uint32_t sample, bool loop) override {
    Sound::Get().Play(channel, SampleHandle{sample}, loop);
  }
  void Stop(int channel) override { Sound::Get().Stop(channel); }
  void Pause(int channel) override { Sound::Get().Pause(channel); }
  void Resume(int channel) override { Sound::Get().Resume(channel); }
  // The plain cast needs the platform's state values to match kStopped 0, kPlaying 1 and kPaused
  // 2.
  int State(int channel) override { return static_cast<int>(Sound::Get().State(channel)); }
  void SetVolume(int channel, float volume) override { Sound::Get().SetVolume(channel, volume); }
  void PlayMusic(const std::string& path) override { Sound::Get().PlayMusic(path); }
  void SetMusicVolume(float volume) override { Sound::Get().SetMusicVolume(volume); }
};

struct Channels {
  static constexpr SharedSlot kSlot = SharedSlot::kSoundChannels;
  // Not owned: it must stay alive until another one or null is installed.
  ISoundChannels* installed = nullptr;
  PlatformChannels platform;
};

}  // namespace

void SetSoundChannels(ISoundChannels* channels) { appState->Owned<Channels>().installed = channels; }

ISoundChannels& SoundChannels() {
  Channels& channels = appState->Owned<Channels>();
  return channels.installed ? *channels.installed : channels.platform;
}
