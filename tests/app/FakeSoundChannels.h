#pragma once
#include <map>
#include <set>
#include <string>
#include <vector>

#include "app/sound/SoundChannels.h"

// Sound channels that only keep books: which sample plays where, at what
// volume, looping or not. Files load when the test has declared them; a
// sound ends when the test says so.
class FakeSoundChannels : public ISoundChannels {
 public:
  struct Channel {
    int state = kStopped;
    uint32_t sample = 0;
    bool loop = false;
    float volume = 1.0f;
    int starts = 0;  // Play calls on this channel
    int stops = 0;   // Stop calls on this channel
  };

  FakeSoundChannels() { SetSoundChannels(this); }
  ~FakeSoundChannels() override { SetSoundChannels(nullptr); }

  // A file LoadSample will read; returns its sample id.
  uint32_t AddFile(const std::string& path) {
    files[path] = nextId;
    return nextId++;
  }
  // The sound on the channel runs out.
  void End(int channel) { channels[channel].state = kStopped; }

  uint32_t LoadSample(const std::string& path) override {
    ++loads;
    auto found = files.find(path);
    return found == files.end() ? 0 : found->second;
  }
  bool HasSample(uint32_t sample) const override {
    for (const auto& [path, id] : files) {
      if (id == sample) return true;
    }
    return false;
  }
  void Play(int channel, uint32_t sample, bool loop) override {
    Channel& c = channels[channel];
    c.state = kPlaying;
    c.sample = sample;
    c.loop = loop;
    ++c.starts;
  }
  void Stop(int channel) override {
    channels[channel].state = kStopped;
    ++channels[channel].stops;
  }
  void Pause(int channel) override {
    if (channels[channel].state == kPlaying) channels[channel].state = kPaused;
  }
  void Resume(int channel) override {
    if (channels[channel].state == kPaused) channels[channel].state = kPlaying;
  }
  int State(int channel) override { return channels[channel].state; }
  void SetVolume(int channel, float volume) override { channels[channel].volume = volume; }
  void PlayMusic(const std::string& path) override { musicPlayed.push_back(path); }
  void SetMusicVolume(float volume) override { musicVolume = volume; }

  std::map<std::string, uint32_t> files;
  std::map<int, Channel> channels;
  std::vector<std::string> musicPlayed;
  float musicVolume = 1.0f;
  int loads = 0;
  uint32_t nextId = 1;
};
