/*
 * Supplies the byte reader over a loaded file and the small operations on frames and the parsed
 * animation. One stream, with one read position, serves the parser and is handed to the decoder
 * for each frame. A failed read yields zero and sets a flag that later reads do not clear, so a
 * caller can check it after a run of reads.
 */
#include "gui/gif/Gif.h"

#include "gui/gif/GIFImageDecoder.h"

void DataStream::Init(std::shared_ptr<const std::vector<uint8_t>> bytes, int startPosition) {
  buffer = std::move(bytes);
  position = startPosition;
  overrun = false;
}

uint8_t DataStream::ReadU8() {
  if (position < 0 || static_cast<size_t>(position) >= Size()) {
    overrun = true;
    return 0;
  }
  return (*buffer)[static_cast<size_t>(position++)];
}

int8_t DataStream::ReadS8() { return static_cast<int8_t>(ReadU8()); }

uint16_t DataStream::ReadU16() {
  // Two statements fix the order of the reads; inside one expression it would be unspecified.
  // Bytes 0x34, 0x12 give 0x1234.
  const uint16_t lo = ReadU8();
  const uint16_t hi = ReadU8();
  return static_cast<uint16_t>(lo | (hi << 8));
}

std::string DataStream::ReadString(int n) {
  std::string s;
  for (int i = 0; i < n && !overrun; ++i) {
    const uint8_t b = ReadU8();
    // The zero from a failed read is not appended, so a truncated string comes out shorter than n.
    if (!overrun) s.push_back(static_cast<char>(b));
  }
  return s;
}

void DataStream::Skip(int n) {
  if (n <= 0) return;
  // Landing exactly on the end is allowed: position 8 plus 2 in 10 bytes gives 10 without an
  // overrun.
  if (static_cast<size_t>(position) + static_cast<size_t>(n) > Size()) {
    position = static_cast<int>(Size());
    overrun = true;
    return;
  }
  position += n;
}

void GIFFrame::DecodeInto(std::vector<uint32_t>& pixels) {
  GIFImageDecoder decoder;
  DecodeInto(pixels, decoder);
}

void GIFFrame::DecodeInto(std::vector<uint32_t>& pixels, GIFImageDecoder& decoder) {
  if (stream == nullptr || gif == nullptr) return;
  decoder.Decode(*stream, *this, pixels);
}

GIFFrame* GIF::AddFrame(std::unique_ptr<GIFFrame> frame) {
  frames_.push_back(std::move(frame));
  return frames_.back().get();
}

bool GIF::BackgroundColour(uint32_t& colour) const {
  // Compared with the entries actually held, as a truncated file can leave the table shorter than
  // declared.
  if (descriptor.backgroundIndex < 0 || static_cast<size_t>(descriptor.backgroundIndex) >= globalTable.size())
    return false;
  colour = globalTable[static_cast<size_t>(descriptor.backgroundIndex)];
  return true;
}
