#pragma once
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

// A GIF animation as read from its file: the logical screen, the colour
// tables, the extension data kept, and one frame per image whose LZW data
// is only located here and decoded later (GIFImageDecoder).

// The file's bytes and a read position. Reads past the end give 0 and set
// `overrun`, so a truncated file reads as one that ends early.
class DataStream {
 public:
  void Init(std::shared_ptr<const std::vector<uint8_t>> bytes, int startPosition);
  uint8_t ReadU8();
  int8_t ReadS8();
  // Little-endian.
  uint16_t ReadU16();
  // n bytes as text (bytes kept as they are).
  std::string ReadString(int n);
  // Skips n bytes.
  void Skip(int n);
  int GetPosition() const { return position; }
  void SetPosition(int p) { position = p; }
  // True once a read went past the end of the bytes.
  bool Overrun() const { return overrun; }
  size_t Size() const { return buffer ? buffer->size() : 0; }

  std::shared_ptr<const std::vector<uint8_t>> buffer;  // the whole file
  int position = 0;                                    // next byte read
  bool overrun = false;                                // a read went past the end
};

// The graphic control extension in force for the images after it.
struct GraphicControlExtension {
  int disposal = 0;  // 0..7; 2 restores the background
  bool userInput = false;
  bool transparent = false;  // transparentIndex is not drawn
  float delay = 0;           // hundredths of a second
  int transparentIndex = 0;
};

class GIF;
class GIFImageDecoder;

// One image of the file: its descriptor, its colour table and where its
// compressed data begins.
class GIFFrame {
 public:
  // Decodes the frame into the screen buffer (gif->width x gif->height).
  void DecodeInto(std::vector<uint32_t>& pixels);
  // The same with a decoder kept across frames, so its code table is reused.
  void DecodeInto(std::vector<uint32_t>& pixels, GIFImageDecoder& decoder);

  GIF* gif = nullptr;               // the owner
  GraphicControlExtension control;  // in force for this image
  int left = 0, top = 0, width = 0, height = 0;
  bool hasLocalTable = false;
  bool interlaced = false;  // rows stored in four passes
  bool sorted = false;
  int localTableSize = 0;
  std::vector<uint32_t> localTable;  // 0xAABBGGRR colours
  DataStream* stream = nullptr;      // the reader's stream (owned by the GIF)
  int dataPosition = 0;              // the LZW minimum-code-size byte
  int codeWidth = 0;                 // minimum code size + 1
};

// The logical screen descriptor's other fields, as the file gives them.
struct GifScreenDescriptor {
  std::string signature;  // "GIF"
  std::string version;    // "87a" or "89a"
  bool hasGlobalTable = false;
  int colorResolution = 0;
  bool sorted = false;
  int globalTableSize = 0;  // 2^((packed & 7) + 1), even without a table
  int backgroundIndex = 0;
  int aspect = 0;  // (aspect byte + 15) / 64
};

// The last application extension read.
struct GifApplication {
  bool present = false;
  std::string id;    // 8 bytes
  std::string code;  // 3 bytes
};

// The parsed file. Colours are 0xFF000000 | blue << 16 | green << 8 | red.
class GIF {
 public:
  int GetFrameCount() const { return static_cast<int>(frames_.size()); }
  // Takes the frame and makes this GIF its owner; returns it.
  GIFFrame* AddFrame(std::unique_ptr<GIFFrame> frame);
  // The frames in file order.
  const std::vector<std::unique_ptr<GIFFrame>>& Frames() const { return frames_; }
  // The global table's entry at backgroundIndex; false when there is none.
  bool BackgroundColour(uint32_t& colour) const;

  int width = 0, height = 0;  // logical screen
  GifScreenDescriptor descriptor;
  std::vector<uint32_t> globalTable;
  GifApplication application;
  bool hasComments = false;
  std::vector<std::string> comments;  // one per comment sub-block
  DataStream stream;                  // the file, shared by the frames

 private:
  std::vector<std::unique_ptr<GIFFrame>> frames_;  // in file order
};
