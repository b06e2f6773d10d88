/*
 * Gives callers one ISoundChannels to use whether or not a real one is installed. The installed
 * pointer is not owned: its object must outlive its use here, and setting null brings the silent
 * channels back.
 */
#include "app/SoundChannels.h"

namespace {

// Answers like a machine without sound.
class SilentChannels : public ISoundChannels {
 public:
  uint32_t LoadSample(const std::string&) override { return 0; }
  bool HasSample(uint32_t) const override { return false; }
  void Play(int, uint32_t, bool) override {}
  void Stop(int) override {}
  void Pause(int) override {}
  void Resume(int) override {}
  // Stopped even right after Play, since nothing ever starts.
  int State(int) override { return kStopped; }
  void SetVolume(int, float) override {}
  void PlayMusic(const std::string&) override {}
  void SetMusicVolume(float) override {}
};

ISoundChannels*& Installed() {
  static ISoundChannels* installed = nullptr;
  return installed;
}

}  // namespace

void SetSoundChannels(ISoundChannels* channels) { Installed() = channels; }

ISoundChannels& SoundChannels() {
  static SilentChannels silent;
  return Installed() ? *Installed() : silent;
}
