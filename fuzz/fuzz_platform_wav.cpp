// The WAV reader takes any bytes without harm. (Ogg streams go to the
// system's stb_vorbis, which is not hardened against malformed streams; the
// game's sound files are its own trusted data.)
#include <cstddef>
#include <cstdint>

#include "platform/sound/SoundDecoder.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  auto sound = SoundDecoder::DecodeWav(std::span<const uint8_t>(data, size));
  if (sound) (void)sound->Frames();
  return 0;
}
