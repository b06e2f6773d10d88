#pragma once
#include <memory>
#include <unordered_map>

#include "platform/sound/SoundSystem.h"

// Sound through OpenAL Soft: one source per channel, one buffer per sample.
class OpenALSoundSystem : public SoundSystem {
 public:
  // Opens the named device (the default one for nullptr); nothing when no
  // device or context can be made.
  static std::unique_ptr<OpenALSoundSystem> Open(const char* deviceName = nullptr);
  ~OpenALSoundSystem() override;

  const char* Name() const override { return "openal"; }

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
  OpenALSoundSystem(void* device, void* context);

  // The OpenAL device and context, kept opaque so that callers need no AL headers.
  void* device_;
  void* context_;
  unsigned int sources_[kChannelCount] = {};
  std::unordered_map<uint32_t, unsigned int> buffers_;  // sample id -> AL buffer
};
