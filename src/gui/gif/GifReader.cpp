/*
 * Turns the bytes of a GIF into a GIF object in one forward pass: screen header, optional global
 * colour table, then blocks until the trailer or the end of the data. Load finds the bytes and
 * Parse does the rest. Image data is stepped over with just its position stored, so frames point
 * back into the GIF and its stream and depend on both staying alive. A truncated file is kept if
 * it yielded a frame and its sizes are within bounds.
 */
#include "gui/gif/GifReader.h"

#include "app/files/Assets.h"
#include "platform/ConsolePrint.h"
#include "platform/files/Files.h"

namespace {
uint32_t PackColour(uint8_t r, uint8_t g, uint8_t b) {
  return 0xFF000000u | (static_cast<uint32_t>(b) << 16) | (static_cast<uint32_t>(g) << 8) | r;
}

bool SaneSize(int w, int h) {
  // The side limit alone is not enough: 8192 x 8192 is 67108864 pixels, four times kMaxArea, while
  // 4096 x 4096 just fits. The product is taken in 64 bits so that it cannot overflow.
  return w >= 1 && h >= 1 && w <= GifReader::kMaxSide && h <= GifReader::kMaxSide &&
         static_cast<int64_t>(w) * h <= GifReader::kMaxArea;
}
}  // namespace

std::unique_ptr<GIF> GifReader::Load(const std::string& path) {
  // A packed GIF waits in the text cache under its data path, byte for
  // byte (a GIF begins with no byte-order mark); others are read from the
  // data folder.
  if (std::optional<std::string> packed = CachedTextAsset(path); packed && !packed->empty()) {
    return Parse(std::vector<uint8_t>(packed->begin(), packed->end()));
  }
  std::optional<std::vector<uint8_t>> bytes = Files::LoadBytes("kestrel://data/" + path);
  if (!bytes) return nullptr;
  return Parse(std::move(*bytes));
}

std::unique_ptr<GIF> GifReader::Parse(std::vector<uint8_t> bytes) {
  done = false;
  // Frames store the addresses of this object and its stream. Being on the heap, both stay where
  // they are when the pointer is returned.
  auto gif = std::make_unique<GIF>();
  gif->stream.Init(std::make_shared<const std::vector<uint8_t>>(std::move(bytes)), 0);
  DataStream& s = gif->stream;
  gif->descriptor.signature = s.ReadString(3);
  gif->descriptor.version = s.ReadString(3);
  gif->width = s.ReadU16();
  gif->height = s.ReadU16();
  const uint8_t p = s.ReadU8();
  // The packed byte 0xF7, for example, means a global table, resolution 7, unsorted, and 1 << (7 +
  // 1) = 256 entries.
  gif->descriptor.hasGlobalTable = (p & 0x80) != 0;
  gif->descriptor.colorResolution = (p >> 4) & 7;
  gif->descriptor.sorted = (p & 0x08) != 0;
  gif->descriptor.globalTableSize = 1 << ((p & 7) + 1);
  gif->descriptor.backgroundIndex = s.ReadU8();
  gif->descriptor.aspect = (s.ReadU8() + 15) >> 6;
  if (gif->descriptor.hasGlobalTable) ReadTable(*gif, gif->descriptor.globalTableSize, gif->globalTable);
  ParseBlocks(*gif);
  if (gif->Frames().empty()) {
    ConsolePrint("ERROR: gif has no image");
    return nullptr;
  }
  // Parsing allocates nothing from the width and height, so checking them can wait until here,
  // before a caller sizes a pixel buffer by them.
  if (!SaneSize(gif->width, gif->height)) {
    ConsolePrint("ERROR: gif screen size out of bounds");
    return nullptr;
  }
  for (const auto& frame : gif->Frames()) {
    if (!SaneSize(frame->width, frame->height)) {
      ConsolePrint("ERROR: gif image size out of bounds");
      return nullptr;
    }
  }
  return gif;
}

void GifReader::ReadTable(GIF& gif, int entries, std::vector<uint32_t>& table) {
  DataStream& s = gif.stream;
  table.clear();
  table.reserve(static_cast<size_t>(entries));
  // The overrun is tested before each entry, so a file cut inside one still adds it, with zeros
  // for the lost channels, and then stops. The table can therefore hold fewer than `entries`
  // colours.
  for (int i = 0; i < entries && !s.Overrun(); ++i) {
    const uint8_t r = s.ReadU8();
    const uint8_t g = s.ReadU8();
    const uint8_t b = s.ReadU8();
    table.push_back(PackColour(r, g, b));
  }
}

void GifReader::SkipSubBlocks(GIF& gif) {
  DataStream& s = gif.stream;
  // Each sub-block is a length byte and that many bytes, and a length of zero ends the chain: 02
  // AA BB 00 skips two bytes and stops. At the end of the data ReadU8 gives 0, which also ends the
  // loop.
  while (!s.Overrun()) {
    const int size = s.ReadU8();
    if (size == 0) break;
    s.Skip(size);
  }
}

void GifReader::ParseBlocks(GIF& gif) {
  DataStream& s = gif.stream;
  // Lives outside the loop, so its values go to each following image until another control
  // extension replaces them.
  GraphicControlExtension control;
  // The signed read does no harm to the comparisons, since 0x3B and 0x21 both lie below 0x80.
  int8_t b = s.ReadS8();
  while (b != 0x3B && !s.Overrun()) {
    if (b == 0x21) {
      const uint8_t label = s.ReadU8();
      if (label == 0xFF) {
        gif.application.present = true;
        if (s.ReadU8() != 11) ConsolePrint("ERROR: Application Extension Problem");
        gif.application.id = s.ReadString(8);
        gif.application.code = s.ReadString(3);
        SkipSubBlocks(gif);
      } else if (label == 0xF9) {
        control = GraphicControlExtension();
        s.ReadU8();  // block size
        const uint8_t q = s.ReadU8();
        // The flags 0x09 give disposal 2, no user input and a transparent index in use.
        control.disposal = (q >> 2) & 7;
        control.userInput = ((q >> 1) & 1) != 0;
        control.transparent = (q & 1) != 0;
        control.delay = s.ReadU16();
        control.transparentIndex = s.ReadU8();
        if (s.ReadU8() != 0) ConsolePrint("ERROR: Graphics Control Extension Problem");
      } else if (label == 0x01) {
        s.Skip(s.ReadU8());  // the plain text header
        SkipSubBlocks(gif);
      } else if (label == 0xFE) {
        gif.hasComments = true;
        // Cleared for each comment extension, so the list ends up holding the sub-blocks of the
        // last one.
        gif.comments.clear();
        while (!s.Overrun()) {
          const int size = s.ReadU8();
          if (size == 0) break;
          gif.comments.push_back(s.ReadString(size));
        }
      } else {
        // Unknown extensions still follow the sub-block layout.
        SkipSubBlocks(gif);
      }
    } else {
      auto frame = std::make_unique<GIFFrame>();
      frame->gif = &gif;
      frame->control = control;
      frame->left = s.ReadU16();
      frame->top = s.ReadU16();
      frame->width = s.ReadU16();
      frame->height = s.ReadU16();
      const uint8_t q = s.ReadU8();
      // When the byte is zero the defaults stand and localTableSize stays 0. A byte of 0x81 gives
      // a local table of 1 << 2 = 4 entries.
      if (q != 0) {
        frame->hasLocalTable = (q & 0x80) != 0;
        frame->interlaced = (q & 0x40) != 0;
        frame->sorted = (q & 0x20) != 0;
        frame->localTableSize = 1 << ((q & 7) + 1);
        if (frame->hasLocalTable) ReadTable(gif, frame->localTableSize, frame->localTable);
      }
      frame->stream = &gif.stream;
      // Noted before the code size byte is consumed, so that the decoder can start from that byte.
      // A byte of 8 makes codeWidth 9.
      frame->dataPosition = s.GetPosition();
      frame->codeWidth = s.ReadU8() + 1;
      SkipSubBlocks(gif);
      // An image cut off partway through its data is still kept; one whose data would start at the
      // end of the file is dropped.
      if (s.Overrun() && frame->dataPosition >= static_cast<int>(s.Size())) break;  // no data at all
      gif.AddFrame(std::move(frame));
    }
    b = s.ReadS8();
  }
  ConsolePrint(">> Loaded Gif <<");
  // Set after the trailer and after a truncated end alike, and before Parse checks the result, so
  // it can be true although Parse returns null.
  done = true;
}
