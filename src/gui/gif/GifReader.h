#pragma once
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "gui/gif/Gif.h"

// Reads a GIF file (GIF87a / GIF89a) into a GIF: header, colour tables,
// extensions and the position of each image's data. Its diagnostics go
// straight to standard output. A file that cannot be read, holds no image,
// or has a screen or an image outside the size bound gives none.
class GifReader {
 public:
  // Largest side and area accepted for the screen and for each image.
  static constexpr int kMaxSide = 8192;
  static constexpr int64_t kMaxArea = 16 * 1024 * 1024;

  // "kestrel://data/" + path, read whole and parsed.
  std::unique_ptr<GIF> Load(const std::string& path);
  // Parses bytes already in memory.
  std::unique_ptr<GIF> Parse(std::vector<uint8_t> bytes);

  bool done = false;  // the last parse reached its end

 private:
  // The block loop up to the trailer (or the end of the data).
  void ParseBlocks(GIF& gif);
  void ReadTable(GIF& gif, int entries, std::vector<uint32_t>& table);
  void SkipSubBlocks(GIF& gif);
};
