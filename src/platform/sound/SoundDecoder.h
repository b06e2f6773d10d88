#pragma once
#include <cstdint>
#include <optional>
#include <span>
#include <vector>

// A whole sound decoded to signed 16-bit samples, channels interleaved.
struct DecodedSound {
  int channels = 0;    // 1 (mono) or 2 (stereo)
  int sampleRate = 0;  // frames per second
  std::vector<int16_t> samples;

  // Number of frames (one sample per channel each).
  size_t Frames() const { return channels > 0 ? samples.size() / static_cast<size_t>(channels) : 0; }
  // Length in seconds.
  double Seconds() const { return sampleRate > 0 ? static_cast<double>(Frames()) / sampleRate : 0.0; }
};

// Turns sound files into samples. Both readers take untrusted bytes and give
// nothing for anything they cannot read.
namespace SoundDecoder {

// An Ogg Vorbis stream, mono or stereo.
std::optional<DecodedSound> DecodeOgg(std::span<const uint8_t> bytes);

// A RIFF WAVE file holding PCM, 8 or 16 bits, mono or stereo.
std::optional<DecodedSound> DecodeWav(std::span<const uint8_t> bytes);

// Chooses the reader by the file's own signature, not by its name: the game
// names some Ogg files ".wav" and the other way round.
std::optional<DecodedSound> Decode(std::span<const uint8_t> bytes);

}  // namespace SoundDecoder
