#pragma once
#include <functional>
#include <unordered_map>

#include "platform/sound/SoundSystem.h"

// The silent backend: used when no audio device opens, and by tests. It keeps
// time like a real device would, so a sound ends after its length (divided by
// the channel's rate) and its channel reports Stopped from then on.
class NullSoundSystem : public SoundSystem {
 public:
  // The clock in seconds; by default the monotonic clock. Tests pass their
  // own to make sounds end when they choose.
  explicit NullSoundSystem(std::function<double()> clockSeconds = {});
  ~NullSoundSystem() override;

  const char* Name() const override { return "null"; }

  // Whether the channel was last started looping (false for a bad channel).
  bool Looping(int channel) const;

 protected:
  bool CreateSample(uint32_t id, const DecodedSound& sound) override;
  void DestroySample(uint32_t id) override;
  void StartChannel(int channel, uint32_t sampleId, bool loop) override;
  void StopChannel(int channel) override;
  void PauseChannel(int channel) override;
  void ResumeChannel(int channel) override;
  ChannelState ChannelStateOf(int channel) override;
  void ApplySettings(int channel, const ChannelSettings& settings) override;

 private:
  struct Channel {
    ChannelState state = ChannelState::Stopped;
    bool loop = false;
    double length = 0.0;    // seconds of the sample
    double position = 0.0;  // seconds played
    double lastTime = 0.0;  // clock at the last advance
    double rate = 1.0;
  };
  // Moves a playing channel's position up to now; ends it when it ran out.
  void Advance(Channel& channel);

  std::function<double()> clock_;
  std::unordered_map<uint32_t, double> lengths_;
  Channel channels_[kChannelCount];
};
