/*
 * Decodes the LZW data of a GIF frame into screen pixels. CodeReader joins the data sub-blocks
 * into a stream of variable-width codes, Decode grows the code table and expands each code into
 * colour indices, and PixelWriter puts those at their screen positions. The table's colours are
 * prepared before the first code is read, since the writer looks up each index there.
 */
#include "gui/GIFImageDecoder.h"

#include <array>

#include "gui/Gif.h"
#include "platform/ConsolePrint.h"

namespace {
constexpr int kMaxCodes = 4096;
}  // namespace

// Each code is its prefix code followed by one colour index; `first` and
// `length` describe its string.
struct GIFImageDecoder::CodeTable {
  // Entries below the clear code stand for themselves, so their prefix and suffix are not read.
  std::array<uint16_t, kMaxCodes> prefix{};
  std::array<uint16_t, kMaxCodes> suffix{};
  std::array<uint16_t, kMaxCodes> first{};
  std::array<uint16_t, kMaxCodes> length{};
  std::array<uint32_t, kMaxCodes> colours{};  // per colour index; 0 is not drawn
  std::array<uint16_t, kMaxCodes> scratch{};  // one string, last index first
};

namespace {

// Codes taken least significant bit first from the data sub-blocks.
class CodeReader {
 public:
  CodeReader(const uint8_t* data, size_t size, size_t position) : data_(data), size_(size), pos_(position) {}
  // The next code, or -1 at the end of the data or a truncated sub-block.
  int Read(int width) {
    // Unused bits stay in bits_ between calls, so a code may span two bytes or two sub-blocks. At
    // most 11 bits are held before a byte is added, which fits easily in 32.
    while (count_ < width) {
      if (blockRemaining == 0) {
        if (pos_ >= size_) return -1;
        blockRemaining = data_[pos_++];
        // A sub-block of length zero ends the image data.
        if (blockRemaining == 0) return -1;
      }
      if (pos_ >= size_) return -1;
      // A new byte goes above the bits already held. With 3-bit codes, the byte 0x4C gives 4, then
      // 1, and leaves two bits for the next code.
      bits_ |= static_cast<uint32_t>(data_[pos_++]) << count_;
      count_ += 8;
      --blockRemaining;
    }
    const int code = static_cast<int>(bits_ & ((1u << width) - 1));
    bits_ >>= width;
    count_ -= width;
    return code;
  }
  int blockRemaining = 0;

 private:
  const uint8_t* data_;
  size_t size_;
  size_t pos_;
  uint32_t bits_ = 0;
  int count_ = 0;
};

// Places colour indices at the frame's rows (interlaced rows in their pass
// order) on the screen buffer, clipped to the screen.
class PixelWriter {
 public:
  PixelWriter(const GIFFrame& f, int screenW, int screenH, uint32_t* out, const uint32_t* colours)
      : frame_(f), screenW_(screenW), screenH_(screenH), out_(out), colours_(colours) {
    remaining_ = static_cast<int64_t>(f.width) * f.height;
    StartRow();
  }
  bool Full() const { return remaining_ <= 0; }
  void Put(uint16_t index) {
    if (remaining_ <= 0) return;
    const uint32_t c = colours_[index];
    // A value above 0xFFFFFF has a non-zero top byte, its alpha; the others are skipped, though
    // the column still advances. The width test keeps a wide frame from running into the next
    // screen row.
    if (c > 0xFFFFFFu && rowVisible_ && frame_.left + col_ < screenW_) out_[rowBase_ + col_] = c;
    --remaining_;
    if (++col_ >= frame_.width) {
      col_ = 0;
      NextRow();
    }
  }

 private:
  void StartRow() {
    const int y = frame_.top + row_;
    // Rows below the screen are still counted, so the codes stay in step with the frame.
    rowVisible_ = y < screenH_;
    rowBase_ = static_cast<int64_t>(y) * screenW_ + frame_.left;
  }
  void NextRow() {
    if (!frame_.interlaced) {
      ++row_;
    } else {
      static constexpr int kStart[4] = {0, 4, 2, 1};
      static constexpr int kStep[4] = {8, 8, 4, 2};
      row_ += kStep[pass_];
      // A loop, since short frames can skip whole passes. Height 10 visits rows 0, 8, 4, 2, 6, 1,
      // 3, 5, 7, 9; height 2 goes from row 0 straight to row 1 in the last pass.
      while (row_ >= frame_.height && pass_ < 3) {
        ++pass_;
        row_ = kStart[pass_];
      }
    }
    StartRow();
  }
  const GIFFrame& frame_;
  int screenW_, screenH_;
  uint32_t* out_;
  const uint32_t* colours_;
  int64_t remaining_ = 0;
  int row_ = 0, col_ = 0, pass_ = 0;
  int64_t rowBase_ = 0;
  bool rowVisible_ = true;
};
}  // namespace

// Defined here because unique_ptr needs the complete CodeTable to destroy it.
GIFImageDecoder::GIFImageDecoder() = default;
GIFImageDecoder::~GIFImageDecoder() = default;

void GIFImageDecoder::Decode(DataStream& stream, GIFFrame& frame, std::vector<uint32_t>& pixels) {
  const int saved = stream.GetPosition();
  const GIF& gif = *frame.gif;
  if (!stream.buffer || frame.dataPosition < 0 || static_cast<size_t>(frame.dataPosition) >= stream.Size()) return;
  if (pixels.size() < static_cast<size_t>(gif.width) * static_cast<size_t>(gif.height)) return;
  const uint8_t* data = stream.buffer->data();
  const size_t size = stream.Size();
  const int minCodeSize = data[frame.dataPosition];
  frame.codeWidth = minCodeSize + 1;
  // At 11 the first codes are already 12 bits wide, the widest that a table of 4096 entries can
  // serve.
  if (minCodeSize < 1 || minCodeSize > 11) {
    ConsolePrint("ERROR: gif minimum code size out of range");
    return;
  }

  if (!table_) table_ = std::make_unique<CodeTable>();
  CodeTable& t = *table_;
  const std::vector<uint32_t>& table = frame.hasLocalTable ? frame.localTable : gif.globalTable;
  // A minimum size of 2 gives clear code 4, end code 5, first free code 6 and 3-bit codes.
  const int clearCode = 1 << minCodeSize;
  const int endCode = clearCode + 1;
  for (int i = 0; i < clearCode; ++i) {
    uint32_t c = static_cast<size_t>(i) < table.size() ? table[static_cast<size_t>(i)] : 0;
    if (frame.control.transparent && i == frame.control.transparentIndex) c = 0;
    t.colours[static_cast<size_t>(i)] = c;
    t.first[static_cast<size_t>(i)] = static_cast<uint16_t>(i);
    t.length[static_cast<size_t>(i)] = 1;
  }

  CodeReader reader(data, size, static_cast<size_t>(frame.dataPosition) + 1);
  PixelWriter writer(frame, gif.width, gif.height, pixels.data(), t.colours.data());
  // The table need not be wiped: codes beyond nextCode are refused, and entries are rewritten
  // before they can be used again.
  auto reset = [&] {
    codeWidth = minCodeSize + 1;
    nextCode = clearCode + 2;
  };
  reset();
  auto emit = [&](int code) {
    const int n = t.length[static_cast<size_t>(code)];
    int c = code;
    // The prefix chain yields the string from its last index to its first, so scratch is filled
    // from the back and then written out forwards.
    for (int k = n - 1; k >= 0; --k) {
      if (c < clearCode) {
        t.scratch[static_cast<size_t>(k)] = static_cast<uint16_t>(c);
        break;
      }
      t.scratch[static_cast<size_t>(k)] = t.suffix[static_cast<size_t>(c)];
      c = t.prefix[static_cast<size_t>(c)];
    }
    for (int k = 0; k < n; ++k) writer.Put(t.scratch[static_cast<size_t>(k)]);
  };

  int previous = -1;
  bool firstCode = true;
  for (;;) {
    const int code = reader.Read(codeWidth);
    if (code < 0) break;  // end of the data or a truncated sub-block
    if (firstCode && code != clearCode) ConsolePrint("ERROR: First code isn't the Clear code");
    firstCode = false;
    if (code == clearCode) {
      reset();
      previous = -1;
      continue;
    }
    if (code == endCode) break;
    if (previous < 0) {
      // The first code after a clear must be a single colour; it adds no entry, as there is no
      // previous string to extend.
      if (code >= clearCode) break;  // nothing to build a string from
      emit(code);
      previous = code;
      continue;
    }
    // A code equal to nextCode names the entry about to be made: the previous string plus its own
    // first index. After code 1, code 6 with nextCode 6 gives 1, 1. The entry is therefore stored
    // before emit runs.
    if (code > nextCode || (code == nextCode && nextCode >= kMaxCodes)) break;
    const bool known = code < nextCode;
    const uint16_t head = t.first[static_cast<size_t>(known ? code : previous)];
    // Once the table is full, decoding goes on with the existing entries until a clear code.
    if (nextCode < kMaxCodes) {
      const size_t e = static_cast<size_t>(nextCode);
      t.prefix[e] = static_cast<uint16_t>(previous);
      t.suffix[e] = head;
      t.first[e] = t.first[static_cast<size_t>(previous)];
      t.length[e] = static_cast<uint16_t>(t.length[static_cast<size_t>(previous)] + 1);
      ++nextCode;
      // Codes widen as soon as the next free one would not fit: at nextCode 8, from 3 bits to 4.
      if (nextCode >= (1 << codeWidth) && codeWidth < 12) ++codeWidth;
    }
    emit(code);
    previous = code;
    if (writer.Full()) break;
  }
  blockRemaining = reader.blockRemaining;
  stream.SetPosition(saved);
}
