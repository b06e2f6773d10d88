/*
 * Plays samples through OpenAL, with the channel number as index into a fixed set of sources and
 * the sample id as key to the buffers. Open makes the device, the context and the sources in that
 * order; the destructor frees buffers and sources first, then the context, then the device. The AL
 * calls act on the current context, which Open sets. Volume, rate and pan become the gain, pitch
 * and position of a source.
 */
#include "platform/sound/openal/OpenALSoundSystem.h"

#include <AL/al.h>
#include <AL/alc.h>

#include <climits>
#include <cmath>

#include "platform/sound/SoundDecoder.h"

std::unique_ptr<OpenALSoundSystem> OpenALSoundSystem::Open(const char* deviceName) {
  ALCdevice* device = alcOpenDevice(deviceName);
  if (device == nullptr) return nullptr;
  ALCcontext* context = alcCreateContext(device, nullptr);
  if (context == nullptr || alcMakeContextCurrent(context) != ALC_TRUE) {
    if (context != nullptr) alcDestroyContext(context);
    alcCloseDevice(device);
    return nullptr;
  }
  // From here on the object owns the device and context, so a later failure needs no closing by
  // hand.
  std::unique_ptr<OpenALSoundSystem> system(new OpenALSoundSystem(device, context));
  // Clears any older error, which would otherwise be taken for a failure of alGenSources.
  alGetError();
  alGenSources(kChannelCount, system->sources_);
  if (alGetError() != AL_NO_ERROR) return nullptr;  // the destructor closes the device
  for (int channel = 0; channel < kChannelCount; ++channel) {
    ALuint source = system->sources_[channel];
    // Channels are not placed in a scene: position only carries the pan.
    alSourcei(source, AL_SOURCE_RELATIVE, AL_TRUE);
    // Without rolloff the distance has no effect on loudness, which leaves that to the gain.
    alSourcef(source, AL_ROLLOFF_FACTOR, 0.0f);
    system->ApplySettings(channel, ChannelSettings{});
  }
  return system;
}

OpenALSoundSystem::OpenALSoundSystem(void* device, void* context) : device_(device), context_(context) {}

OpenALSoundSystem::~OpenALSoundSystem() {
  ReleaseEverything();
  // The array starts as zeros, so a zero first entry means that no sources were generated.
  if (sources_[0] != 0) alDeleteSources(kChannelCount, sources_);
  // The context is made non-current before it is destroyed, and the device is closed once the
  // context is gone.
  alcMakeContextCurrent(nullptr);
  alcDestroyContext(static_cast<ALCcontext*>(context_));
  alcCloseDevice(static_cast<ALCdevice*>(device_));
}

bool OpenALSoundSystem::CreateSample(uint32_t id, const DecodedSound& sound) {
  size_t bytes = sound.samples.size() * sizeof(int16_t);
  // OpenAL takes the size as an ALsizei, an int, so larger data is refused before the cast.
  // AddSample then returns an empty handle.
  if (bytes > static_cast<size_t>(INT_MAX)) return false;
  alGetError();
  ALuint buffer = 0;
  alGenBuffers(1, &buffer);
  if (alGetError() != AL_NO_ERROR) return false;
  ALenum format = sound.channels == 2 ? AL_FORMAT_STEREO16 : AL_FORMAT_MONO16;
  alBufferData(buffer, format, sound.samples.data(), static_cast<ALsizei>(bytes), sound.sampleRate);
  // The buffer name already exists when the upload fails and would leak if it were not deleted
  // here.
  if (alGetError() != AL_NO_ERROR) {
    alDeleteBuffers(1, &buffer);
    return false;
  }
  buffers_[id] = buffer;
  return true;
}

void OpenALSoundSystem::DestroySample(uint32_t id) {
  auto it = buffers_.find(id);
  if (it == buffers_.end()) return;
  alDeleteBuffers(1, &it->second);
  buffers_.erase(it);
}

void OpenALSoundSystem::StartChannel(int channel, uint32_t sampleId, bool loop) {
  ALuint source = sources_[channel];
  // A buffer can be attached only while the source is not playing or paused; Play calls
  // StopChannel first for that reason.
  alSourcei(source, AL_BUFFER, static_cast<ALint>(buffers_[sampleId]));
  alSourcei(source, AL_LOOPING, loop ? AL_TRUE : AL_FALSE);
  alSourcePlay(source);
}

void OpenALSoundSystem::StopChannel(int channel) {
  ALuint source = sources_[channel];
  alSourceStop(source);
  alSourcei(source, AL_BUFFER, 0);  // lets the sample's buffer be freed
}

void OpenALSoundSystem::PauseChannel(int channel) { alSourcePause(sources_[channel]); }

// On a paused source this continues from where it paused. On a stopped one it would start from the
// beginning, which the base class prevents by checking for Paused first.
void OpenALSoundSystem::ResumeChannel(int channel) { alSourcePlay(sources_[channel]); }

ChannelState OpenALSoundSystem::ChannelStateOf(int channel) {
  ALint state = AL_STOPPED;
  alGetSourcei(sources_[channel], AL_SOURCE_STATE, &state);
  if (state == AL_PLAYING) return ChannelState::Playing;
  if (state == AL_PAUSED) return ChannelState::Paused;
  return ChannelState::Stopped;
}

void OpenALSoundSystem::ApplySettings(int channel, const ChannelSettings& settings) {
  ALuint source = sources_[channel];
  alSourcef(source, AL_GAIN, settings.volume);
  alSourcef(source, AL_PITCH, settings.rate);
  // On the unit circle in front of the listener: -1 hard left, 1 hard right.
  float x = settings.pan;
  // A pan of 0.6 gives z = -0.8, so the source stays at distance 1 whatever the pan.
  alSource3f(source, AL_POSITION, x, 0.0f, -std::sqrt(1.0f - x * x));
}
