/*
 * Turns the bytes of a sound file into interleaved 16-bit samples. Decode looks at the first four
 * bytes and hands the whole span to the Ogg or the WAV reader. The Ogg path leaves parsing to
 * stb_vorbis and copies its output; the WAV path walks the RIFF chunks itself and converts samples
 * after the walk, once a format and a data chunk have been found. No state is kept between calls.
 */
#include "platform/sound/SoundDecoder.h"

#include <climits>
#include <cstdlib>
#include <cstring>

#define STB_VORBIS_HEADER_ONLY
#include <stb/stb_vorbis.h>

namespace {

uint32_t ReadU32(const uint8_t* p) {
  return static_cast<uint32_t>(p[0]) | static_cast<uint32_t>(p[1]) << 8 | static_cast<uint32_t>(p[2]) << 16 |
         static_cast<uint32_t>(p[3]) << 24;
}
uint16_t ReadU16(const uint8_t* p) { return static_cast<uint16_t>(p[0] | p[1] << 8); }

bool HasTag(std::span<const uint8_t> bytes, size_t at, const char* tag) {
  // The size is tested before memcmp, so a span too short for the tag gives false instead of a
  // read past its end.
  return bytes.size() >= at + 4 && std::memcmp(bytes.data() + at, tag, 4) == 0;
}

constexpr uint16_t kFormatPcm = 1;
constexpr uint16_t kFormatExtensible = 0xFFFE;

}  // namespace

namespace SoundDecoder {

std::optional<DecodedSound> DecodeOgg(std::span<const uint8_t> bytes) {
  // stb_vorbis takes the length as an int, so longer input is refused before the cast.
  if (bytes.empty() || bytes.size() > static_cast<size_t>(INT_MAX)) return std::nullopt;
  int channels = 0;
  int rate = 0;
  short* output = nullptr;
  int frames = stb_vorbis_decode_memory(bytes.data(), static_cast<int>(bytes.size()), &channels, &rate, &output);
  if (frames < 0 || output == nullptr) {
    std::free(output);
    return std::nullopt;
  }
  std::optional<DecodedSound> result;
  if ((channels == 1 || channels == 2) && rate > 0) {
    result.emplace();
    result->channels = channels;
    result->sampleRate = rate;
    // The frame count is per channel: 1000 stereo frames copy 2000 shorts. The copy has to be made
    // before the decoder's buffer is freed.
    result->samples.assign(output, output + static_cast<size_t>(frames) * static_cast<size_t>(channels));
  }
  std::free(output);
  return result;
}

std::optional<DecodedSound> DecodeWav(std::span<const uint8_t> bytes) {
  if (!HasTag(bytes, 0, "RIFF") || !HasTag(bytes, 8, "WAVE")) return std::nullopt;
  int channels = 0;
  int rate = 0;
  int bits = 0;
  bool haveFormat = false;
  std::span<const uint8_t> data;
  bool haveData = false;

  // Chunks begin after the 12 bytes of "RIFF", size and "WAVE"; that overall size is not
  // consulted.
  size_t at = 12;
  while (at + 8 <= bytes.size()) {
    const uint8_t* header = bytes.data() + at;
    size_t size = ReadU32(header + 4);
    size_t bodyAt = at + 8;
    // A chunk that claims more than the file holds is cut to what is there
    // (writers that never fixed their sizes leave such files behind).
    size_t available = bytes.size() - bodyAt;
    size_t body = size < available ? size : available;
    if (std::memcmp(header, "fmt ", 4) == 0) {
      // The fields read below end at byte 16, with the bit depth at offset 14.
      if (body < 16) return std::nullopt;
      const uint8_t* f = bytes.data() + bodyAt;
      uint16_t format = ReadU16(f);
      if (format == kFormatExtensible && body >= 26) format = ReadU16(f + 24);  // the sub-format's first two bytes
      if (format != kFormatPcm) return std::nullopt;
      channels = ReadU16(f + 2);
      // A rate too large for an int becomes 0, which the check after the loop refuses.
      rate = static_cast<int>(ReadU32(f + 4) > INT_MAX ? 0 : ReadU32(f + 4));
      bits = ReadU16(f + 14);
      haveFormat = true;
    } else if (std::memcmp(header, "data", 4) == 0) {
      data = bytes.subspan(bodyAt, body);
      haveData = true;
    }
    if (body < size) break;
    // An odd body of 5 bytes starting at 20 puts the next header at 26.
    at = bodyAt + body + (body & 1);  // chunks are padded to an even size
  }

  if (!haveFormat || !haveData) return std::nullopt;
  if ((channels != 1 && channels != 2) || (bits != 8 && bits != 16) || rate <= 0) return std::nullopt;

  size_t bytesPerFrame = static_cast<size_t>(channels) * static_cast<size_t>(bits / 8);
  // Whole division drops an incomplete last frame: 10 bytes of 16-bit stereo give 2 frames.
  size_t frames = data.size() / bytesPerFrame;
  DecodedSound sound;
  sound.channels = channels;
  sound.sampleRate = rate;
  sound.samples.resize(frames * static_cast<size_t>(channels));
  // 8-bit values are spread over the 16-bit range: 0 becomes -32768, 128 becomes 0 and 255 becomes
  // 32512.
  if (bits == 8) {
    for (size_t i = 0; i < sound.samples.size(); ++i)  // unsigned, centred on 128
      sound.samples[i] = static_cast<int16_t>((static_cast<int>(data[i]) - 128) * 256);
  } else {
    for (size_t i = 0; i < sound.samples.size(); ++i)
      sound.samples[i] = static_cast<int16_t>(ReadU16(data.data() + 2 * i));
  }
  return sound;
}

std::optional<DecodedSound> Decode(std::span<const uint8_t> bytes) {
  if (HasTag(bytes, 0, "OggS")) return DecodeOgg(bytes);
  if (HasTag(bytes, 0, "RIFF")) return DecodeWav(bytes);
  return std::nullopt;
}

}  // namespace SoundDecoder
