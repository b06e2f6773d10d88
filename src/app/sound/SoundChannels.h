#pragma once
#include <cstdint>
#include <string>

// What the sound services need of the platform's sound module: 32 sound
// channels (0..31), the music channel (32) and loaded samples named by id
// (0 = no sample). Unless something else is installed, the platform's
// current sound module (Sound::Get) answers through a thin adapter; tests
// install a fake.
class ISoundChannels {
 public:
  static constexpr int kStopped = 0;
  static constexpr int kPlaying = 1;
  static constexpr int kPaused = 2;
  static constexpr int kMusicChannel = 32;

  virtual ~ISoundChannels() = default;

  // Decodes a sound file (a game path) into a sample; 0 when unreadable.
  virtual uint32_t LoadSample(const std::string& path) = 0;
  // Whether the id names a loaded sample.
  virtual bool HasSample(uint32_t sample) const = 0;

  // Starts the sample on the channel, cutting off what played there.
  virtual void Play(int channel, uint32_t sample, bool loop) = 0;
  virtual void Stop(int channel) = 0;
  virtual void Pause(int channel) = 0;
  virtual void Resume(int channel) = 0;
  // kStopped, kPlaying or kPaused; a sound that ended reads kStopped.
  virtual int State(int channel) = 0;
  // The channel's volume (gain, 0 and up).
  virtual void SetVolume(int channel, float volume) = 0;

  // Plays a music file (game path) looping on the music channel, replacing
  // what played there.
  virtual void PlayMusic(const std::string& path) = 0;
  virtual void SetMusicVolume(float volume) = 0;
};

// The installed channels (not owned; null restores the platform adapter).
void SetSoundChannels(ISoundChannels* channels);
ISoundChannels& SoundChannels();
