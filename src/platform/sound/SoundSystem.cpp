/*
 * Keeps the bookkeeping that backends share: which samples exist, what each channel last started,
 * and its volume, pan and rate. Calls that take a channel or a handle check it first and then
 * drive the backend through its virtual hooks. Settings are held here, so they outlast a sound and
 * are applied again at each start. Loading goes from path to bytes to decoded samples to
 * AddSample, which issues the id that later calls use.
 */
#include "platform/sound/SoundSystem.h"

#include <cmath>

#include "platform/files/Files.h"
#include "platform/sound/SoundDecoder.h"

namespace {
float Finite(float value, float fallback) { return std::isfinite(value) ? value : fallback; }
}  // namespace

SampleHandle SoundSystem::LoadSample(std::span<const uint8_t> bytes) {
  auto sound = SoundDecoder::Decode(bytes);
  if (!sound) return {};
  return AddSample(*sound);
}

SampleHandle SoundSystem::LoadSampleFile(const std::string& path) {
  auto bytes = Files::LoadBytes(path);
  if (!bytes) return {};
  return LoadSample(*bytes);
}

SampleHandle SoundSystem::AddSample(const DecodedSound& sound) {
  if (sound.channels < 1 || sound.channels > 2 || sound.sampleRate <= 0 || sound.Frames() == 0) return {};
  // A failed CreateSample still uses up its id, but leaves no entry in samples_, so HasSample
  // stays false for it.
  uint32_t id = nextSampleId_++;
  if (!CreateSample(id, sound)) return {};
  samples_[id] = SampleInfo{sound.Seconds()};
  return SampleHandle{id};
}

void SoundSystem::ReleaseSample(SampleHandle sample) {
  if (!HasSample(sample)) return;
  // Channels are stopped before the sample is destroyed, because OpenAL refuses to delete a buffer
  // that is still attached to a source.
  for (int channel = 0; channel < kChannelCount; ++channel) {
    if (playing_[channel] == sample.id) Stop(channel);
  }
  if (music_ == sample) music_ = {};
  DestroySample(sample.id);
  samples_.erase(sample.id);
}

bool SoundSystem::HasSample(SampleHandle sample) const { return sample && samples_.count(sample.id) != 0; }

double SoundSystem::SampleSeconds(SampleHandle sample) const {
  auto it = samples_.find(sample.id);
  return it == samples_.end() ? 0.0 : it->second.seconds;
}

bool SoundSystem::Play(int channel, SampleHandle sample, bool loop) {
  if (!ValidChannel(channel) || !HasSample(sample)) return false;
  StopChannel(channel);
  playing_[channel] = sample.id;
  // Applied before the start, so the sound is heard with the channel's own settings from its first
  // moment.
  ApplySettings(channel, settings_[channel]);
  StartChannel(channel, sample.id, loop);
  return true;
}

void SoundSystem::Stop(int channel) {
  if (!ValidChannel(channel)) return;
  StopChannel(channel);
  playing_[channel] = 0;
}

void SoundSystem::Pause(int channel) {
  if (ValidChannel(channel) && ChannelStateOf(channel) == ChannelState::Playing) PauseChannel(channel);
}

void SoundSystem::Resume(int channel) {
  if (ValidChannel(channel) && ChannelStateOf(channel) == ChannelState::Paused) ResumeChannel(channel);
}

ChannelState SoundSystem::State(int channel) {
  // playing_ keeps its id when a sound runs out by itself, so the backend has to be asked whether
  // it still plays.
  if (!ValidChannel(channel) || playing_[channel] == 0) return ChannelState::Stopped;
  return ChannelStateOf(channel);
}

void SoundSystem::SetVolume(int channel, float volume) {
  if (!ValidChannel(channel)) return;
  // Infinity counts as 0 here as well, because Finite rejects it along with NaN.
  settings_[channel].volume = std::fmax(0.0f, Finite(volume, 0.0f));
  ApplySettings(channel, settings_[channel]);
}

float SoundSystem::Volume(int channel) const { return ValidChannel(channel) ? settings_[channel].volume : 0.0f; }

void SoundSystem::SetPan(int channel, float pan) {
  if (!ValidChannel(channel)) return;
  // The clamp also keeps 1 - pan * pan from going negative under the OpenAL backend's square root.
  settings_[channel].pan = std::fmin(1.0f, std::fmax(-1.0f, Finite(pan, 0.0f)));
  ApplySettings(channel, settings_[channel]);
}

float SoundSystem::Pan(int channel) const { return ValidChannel(channel) ? settings_[channel].pan : 0.0f; }

// A rate of 0 becomes 1/64, 100 becomes 64 and NaN becomes 1.
void SoundSystem::SetRate(int channel, float rate) {
  if (!ValidChannel(channel)) return;
  // A rate of zero or less would freeze the channel for good; keep a floor.
  settings_[channel].rate = std::fmin(64.0f, std::fmax(1.0f / 64.0f, Finite(rate, 1.0f)));
  ApplySettings(channel, settings_[channel]);
}

float SoundSystem::Rate(int channel) const { return ValidChannel(channel) ? settings_[channel].rate : 1.0f; }

void SoundSystem::PauseAll() {
  for (int channel = 0; channel < kChannelCount; ++channel) {
    // Channels that are already paused are not recorded, so ResumeAll leaves a pause made earlier
    // through Pause in place.
    if (State(channel) == ChannelState::Playing) {
      PauseChannel(channel);
      suspended_.push_back(channel);
    }
  }
}

void SoundSystem::ResumeAll() {
  for (int channel : suspended_) {
    if (State(channel) == ChannelState::Paused) ResumeChannel(channel);
  }
  suspended_.clear();
}

void SoundSystem::TakeSettings(const SoundSystem& from) {
  for (int channel = 0; channel < kChannelCount; ++channel) {
    settings_[channel] = from.settings_[channel];
    ApplySettings(channel, settings_[channel]);
  }
}

bool SoundSystem::PlayMusic(const std::string& path) {
  SampleHandle next = LoadSampleFile(path);
  if (!next) return false;
  SampleHandle previous = music_;
  // The new music starts before the old sample is released. By then playing_ holds the new id, so
  // ReleaseSample does not stop the music channel. A failed load has returned above and leaves the
  // old music playing.
  Play(kMusicChannel, next, true);
  music_ = next;
  ReleaseSample(previous);
  return true;
}

void SoundSystem::StopMusic() {
  Stop(kMusicChannel);
  ReleaseSample(music_);
}

void SoundSystem::SetMusicVolume(float volume) { SetVolume(kMusicChannel, volume); }

float SoundSystem::MusicVolume() const { return Volume(kMusicChannel); }

void SoundSystem::ReleaseEverything() {
  // Runs while the backend's hooks can still be called: from the base destructor they would no
  // longer reach the derived class.
  for (int channel = 0; channel < kChannelCount; ++channel) Stop(channel);
  for (auto& [id, info] : samples_) DestroySample(id);
  samples_.clear();
  music_ = {};
  suspended_.clear();
}
