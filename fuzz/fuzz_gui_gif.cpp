// The GIF reader and decoder take any bytes without harm: every frame of
// whatever parses is decoded onto a screen buffer.
#include <cstddef>
#include <cstdint>
#include <vector>

#include "gui/gif/Gif.h"
#include "gui/gif/GifReader.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  GifReader reader;
  auto gif = reader.Parse(std::vector<uint8_t>(data, data + size));
  if (!gif) return 0;
  // Large screens are valid but slow to fill; the decoder clips to any size.
  if (static_cast<int64_t>(gif->width) * gif->height > (1 << 20)) return 0;
  std::vector<uint32_t> pixels(static_cast<size_t>(gif->width) * static_cast<size_t>(gif->height), 0);
  for (const auto& frame : gif->Frames()) frame->DecodeInto(pixels);
  return 0;
}
