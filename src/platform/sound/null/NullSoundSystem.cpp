/*
 * Imitates playback without sound by working out how much of a sample would have been heard. Each
 * channel has a position that Advance moves on from the clock, scaled by the rate. No timer runs,
 * so the end of a sound is noticed when a hook next advances the channel.
 */
#include "platform/sound/null/NullSoundSystem.h"

#include <chrono>

#include "platform/sound/SoundDecoder.h"

NullSoundSystem::NullSoundSystem(std::function<double()> clockSeconds) : clock_(std::move(clockSeconds)) {
  // Calling an empty std::function throws, so the monotonic clock takes its place.
  if (!clock_) {
    clock_ = [] { return std::chrono::duration<double>(std::chrono::steady_clock::now().time_since_epoch()).count(); };
  }
}

NullSoundSystem::~NullSoundSystem() { ReleaseEverything(); }

bool NullSoundSystem::Looping(int channel) const {
  return channel >= 0 && channel < kChannelCount && channels_[channel].loop;
}

bool NullSoundSystem::CreateSample(uint32_t id, const DecodedSound& sound) {
  lengths_[id] = sound.Seconds();
  return true;
}

void NullSoundSystem::DestroySample(uint32_t id) { lengths_.erase(id); }

void NullSoundSystem::StartChannel(int channel, uint32_t sampleId, bool loop) {
  Channel& c = channels_[channel];
  c.state = ChannelState::Playing;
  c.loop = loop;
  c.length = lengths_[sampleId];
  c.position = 0.0;
  c.lastTime = clock_();
}

void NullSoundSystem::StopChannel(int channel) { channels_[channel].state = ChannelState::Stopped; }

void NullSoundSystem::PauseChannel(int channel) {
  Channel& c = channels_[channel];
  Advance(c);
  if (c.state == ChannelState::Playing) c.state = ChannelState::Paused;
}

void NullSoundSystem::ResumeChannel(int channel) {
  Channel& c = channels_[channel];
  if (c.state != ChannelState::Paused) return;
  c.state = ChannelState::Playing;
  // Restarts the measurement here, so the time spent paused is not counted as played.
  c.lastTime = clock_();
}

ChannelState NullSoundSystem::ChannelStateOf(int channel) {
  Advance(channels_[channel]);
  return channels_[channel].state;
}

void NullSoundSystem::ApplySettings(int channel, const ChannelSettings& settings) {
  Channel& c = channels_[channel];
  Advance(c);  // time so far counts at the old rate
  c.rate = settings.rate;
}

void NullSoundSystem::Advance(Channel& c) {
  if (c.state != ChannelState::Playing) return;
  double now = clock_();
  // Half a second on the clock at rate 2 adds 1.0 to the position, so a 2-second sample ends after
  // one second. A looping channel's position just keeps growing.
  c.position += (now - c.lastTime) * c.rate;
  c.lastTime = now;
  if (!c.loop && c.position >= c.length) c.state = ChannelState::Stopped;
}
