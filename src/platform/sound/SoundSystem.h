#pragma once
#include <cstdint>
#include <span>
#include <string>
#include <unordered_map>
#include <vector>

struct DecodedSound;

// What a channel is doing. The numbers are the ones the game reads.
enum class ChannelState { Stopped = 0, Playing = 1, Paused = 2 };

// A loaded sample. Id 0 is "no sample"; ids are never reused, so a handle to
// a released sample is simply refused.
struct SampleHandle {
  uint32_t id = 0;
  explicit operator bool() const { return id != 0; }
  bool operator==(const SampleHandle&) const = default;
};

// The sound module: 32 sound channels (0..31) and the music channel (32).
// Backends (OpenAL, null) derive from it; the checks on channels and handles
// live here, so a backend only ever sees valid ones.
class SoundSystem {
 public:
  static constexpr int kSoundChannels = 32;
  static constexpr int kMusicChannel = 32;
  static constexpr int kChannelCount = 33;

  virtual ~SoundSystem() = default;

  // "openal" or "null".
  virtual const char* Name() const = 0;

  // Decodes Ogg Vorbis or WAV bytes into a sample; an empty handle when they
  // cannot be read.
  SampleHandle LoadSample(std::span<const uint8_t> bytes);
  // Same, reading a game path through Files.
  SampleHandle LoadSampleFile(const std::string& path);
  // A sample from samples already decoded (generated sounds, tests).
  SampleHandle AddSample(const DecodedSound& sound);
  // Frees a sample; channels playing it are stopped first.
  void ReleaseSample(SampleHandle sample);
  // True while the handle names a loaded sample.
  bool HasSample(SampleHandle sample) const;
  // Length of a sample in seconds (0 for an unknown handle).
  double SampleSeconds(SampleHandle sample) const;

  // Starts a sample on a channel (0..32), cutting off what played there.
  // False for a bad channel or handle.
  bool Play(int channel, SampleHandle sample, bool loop);
  // Stops a channel; it reports Stopped from then on.
  void Stop(int channel);
  // Pauses a playing channel.
  void Pause(int channel);
  // Resumes a paused channel.
  void Resume(int channel);
  // Stopped for a bad channel, and for a channel whose sound has ended.
  ChannelState State(int channel);
  // Volume (gain), 0 and up; NaN counts as 0.
  void SetVolume(int channel, float volume);
  float Volume(int channel) const;
  // Left (-1) to right (1); applies to mono samples.
  void SetPan(int channel, float pan);
  float Pan(int channel) const;
  // Playback rate (1 = as recorded); also shifts the pitch.
  void SetRate(int channel, float rate);
  float Rate(int channel) const;

  // Pauses every playing channel, music included (the frame loop's suspend).
  void PauseAll();
  // Resumes exactly the channels PauseAll paused and that are still paused.
  void ResumeAll();

  // Takes every channel's volume, pan and rate from another module (the
  // one this replaces); samples and what plays stay behind.
  void TakeSettings(const SoundSystem& from);

  // Plays a music file (game path) looping on the music channel, replacing
  // the music before it. False when the file cannot be read.
  bool PlayMusic(const std::string& path);
  void StopMusic();
  // The music channel's volume.
  void SetMusicVolume(float volume);
  float MusicVolume() const;

 protected:
  struct ChannelSettings {
    float volume = 1.0f;
    float pan = 0.0f;
    float rate = 1.0f;
  };

  // Backend hooks; called with valid channels and ids only.
  virtual bool CreateSample(uint32_t id, const DecodedSound& sound) = 0;
  virtual void DestroySample(uint32_t id) = 0;
  virtual void StartChannel(int channel, uint32_t sampleId, bool loop) = 0;
  virtual void StopChannel(int channel) = 0;
  virtual void PauseChannel(int channel) = 0;
  virtual void ResumeChannel(int channel) = 0;
  virtual ChannelState ChannelStateOf(int channel) = 0;
  virtual void ApplySettings(int channel, const ChannelSettings& settings) = 0;

  // Backends call this from their destructor's start, while they can still
  // free their own sample storage.
  void ReleaseEverything();

 private:
  static bool ValidChannel(int channel) { return channel >= 0 && channel < kChannelCount; }

  struct SampleInfo {
    double seconds = 0.0;
  };
  std::unordered_map<uint32_t, SampleInfo> samples_;
  uint32_t nextSampleId_ = 1;
  ChannelSettings settings_[kChannelCount];
  uint32_t playing_[kChannelCount] = {};  // sample last started per channel, 0 after a stop
  std::vector<int> suspended_;            // channels PauseAll paused
  SampleHandle music_;
};
