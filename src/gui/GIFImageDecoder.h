#pragma once
#include <cstdint>
#include <memory>
#include <vector>

class DataStream;
class GIFFrame;

// Decodes one frame's LZW data into a screen buffer of 32-bit colours
// (red in the low byte), placing the image at its left and top and putting
// interlaced rows in their places. Only opaque colours are written, so
// transparent pixels leave what was there. Each decoder keeps its own code
// table, allocated on its first frame and reused for the next.
//
// A minimum code size outside 1..11 is refused; a code beyond the next
// free one, the end of the data or a truncated sub-block ends the frame.
class GIFImageDecoder {
 public:
  GIFImageDecoder();
  ~GIFImageDecoder();
  GIFImageDecoder(const GIFImageDecoder&) = delete;
  GIFImageDecoder& operator=(const GIFImageDecoder&) = delete;

  // The stream's position is restored afterwards. pixels holds
  // frame.gif->width x frame.gif->height colours.
  void Decode(DataStream& stream, GIFFrame& frame, std::vector<uint32_t>& pixels);

  int codeWidth = 0;       // bits per code now
  int blockRemaining = 0;  // bytes left in the current data sub-block
  int nextCode = 0;        // the next free table entry

 private:
  struct CodeTable;
  std::unique_ptr<CodeTable> table_;
};
