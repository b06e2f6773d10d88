// gifmake <folder> [<data folder>]: writes small GIF files with frames drawn
// here, for the GUI tests, the GIF fuzz corpus and the GIF benchmark; with a
// data folder, also the animations of the game's manuals.
//
// Every frame's colour index at (x, y) follows a formula that the tests
// compute again (see each file below), so decoding can be checked pixel by
// pixel without a second decoder.
#include <array>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <functional>
#include <string>
#include <vector>

namespace {

using Bytes = std::vector<uint8_t>;

void PutU16(Bytes& out, int v) {
  out.push_back(static_cast<uint8_t>(v & 0xFF));
  out.push_back(static_cast<uint8_t>((v >> 8) & 0xFF));
}

// Codes packed least significant bit first.
class BitPacker {
 public:
  void Put(int code, int width) {
    bits_ |= static_cast<uint64_t>(code) << count_;
    count_ += width;
    while (count_ >= 8) {
      bytes.push_back(static_cast<uint8_t>(bits_ & 0xFF));
      bits_ >>= 8;
      count_ -= 8;
    }
  }
  void Flush() {
    if (count_ > 0) bytes.push_back(static_cast<uint8_t>(bits_ & 0xFF));
    bits_ = 0;
    count_ = 0;
  }
  Bytes bytes;

 private:
  uint64_t bits_ = 0;
  int count_ = 0;
};

// LZW-compresses colour indices. The code width follows the reader's rule:
// after each table entry the reader adds (from the second code after a
// clear on), the width grows once the next free code reaches 2^width.
Bytes Compress(const std::vector<uint8_t>& indices, int minCodeSize) {
  const int clear = 1 << minCodeSize;
  const int end = clear + 1;
  std::vector<int16_t> dict(4096 * 256, -1);  // (prefix code, index) -> code
  BitPacker bits;
  int width = minCodeSize + 1;
  int encoderNext = clear + 2;
  int readerNext = clear + 2;
  int emitted = 0;  // codes since the last clear
  auto reset = [&] {
    std::fill(dict.begin(), dict.end(), -1);
    width = minCodeSize + 1;
    encoderNext = clear + 2;
    readerNext = clear + 2;
    emitted = 0;
  };
  auto emit = [&](int code) {
    bits.Put(code, width);
    if (emitted >= 1 && readerNext < 4096) {
      ++readerNext;
      if (readerNext >= (1 << width) && width < 12) ++width;
    }
    ++emitted;
  };
  bits.Put(clear, width);
  int current = -1;
  for (uint8_t index : indices) {
    if (current < 0) {
      current = index;
      continue;
    }
    const int16_t found = dict[static_cast<size_t>(current) * 256 + index];
    if (found >= 0) {
      current = found;
      continue;
    }
    emit(current);
    if (encoderNext < 4096) {
      dict[static_cast<size_t>(current) * 256 + index] = static_cast<int16_t>(encoderNext++);
    } else {
      bits.Put(clear, width);
      reset();
    }
    current = index;
  }
  if (current >= 0) emit(current);
  bits.Put(end, width);
  bits.Flush();
  return bits.bytes;
}

// The data sub-blocks of at most 255 bytes, then the empty one.
void PutSubBlocks(Bytes& out, const Bytes& data) {
  for (size_t i = 0; i < data.size(); i += 255) {
    const size_t n = std::min<size_t>(255, data.size() - i);
    out.push_back(static_cast<uint8_t>(n));
    out.insert(out.end(), data.begin() + static_cast<long>(i), data.begin() + static_cast<long>(i + n));
  }
  out.push_back(0);
}

struct Rgb {
  uint8_t r, g, b;
};

int TableBits(size_t entries) {
  int bits = 0;
  while ((2u << bits) < entries) ++bits;
  return bits;  // the table holds 2^(bits + 1) entries
}

void PutTable(Bytes& out, const std::vector<Rgb>& table) {
  const size_t n = 2u << TableBits(table.size());
  for (size_t i = 0; i < n; ++i) {
    const Rgb c = i < table.size() ? table[i] : Rgb{0, 0, 0};
    out.push_back(c.r);
    out.push_back(c.g);
    out.push_back(c.b);
  }
}

struct Frame {
  int width = 0, height = 0;
  std::function<int(int, int)> index;  // colour index at (x, y)
  std::vector<Rgb> localTable;         // empty: the global table
  bool interlaced = false;
  int delay = 10;  // hundredths of a second
  int disposal = 1;
  int transparentIndex = -1;  // -1: none
  int minCodeSize = 0;        // 0: from the table size (at least 2)
};

struct File {
  int width = 0, height = 0;
  std::vector<Rgb> globalTable;
  int backgroundIndex = 0;
  std::vector<Frame> frames;
  std::vector<std::string> comments;
  bool loop = false;              // a NETSCAPE2.0 application block
  bool unknownExtension = false;  // an extension of label 0x99 with two sub-blocks
};

std::vector<uint8_t> RowOrder(const Frame& f) {
  std::vector<int> rows;
  if (!f.interlaced) {
    for (int y = 0; y < f.height; ++y) rows.push_back(y);
  } else {
    const int start[4] = {0, 4, 2, 1}, step[4] = {8, 8, 4, 2};
    for (int p = 0; p < 4; ++p) {
      for (int y = start[p]; y < f.height; y += step[p]) rows.push_back(y);
    }
  }
  std::vector<uint8_t> indices;
  for (int y : rows) {
    for (int x = 0; x < f.width; ++x) indices.push_back(static_cast<uint8_t>(f.index(x, y)));
  }
  return indices;
}

Bytes Encode(const File& file) {
  Bytes out;
  for (char c : std::string("GIF89a")) out.push_back(static_cast<uint8_t>(c));
  PutU16(out, file.width);
  PutU16(out, file.height);
  const bool global = !file.globalTable.empty();
  out.push_back(static_cast<uint8_t>((global ? 0x80 : 0) | 0x70 | (global ? TableBits(file.globalTable.size()) : 0)));
  out.push_back(static_cast<uint8_t>(file.backgroundIndex));
  out.push_back(0);
  if (global) PutTable(out, file.globalTable);
  if (file.loop) {
    out.insert(out.end(), {0x21, 0xFF, 11});
    for (char c : std::string("NETSCAPE2.0")) out.push_back(static_cast<uint8_t>(c));
    out.insert(out.end(), {3, 1, 0, 0, 0});
  }
  if (!file.comments.empty()) {
    // One comment block, one sub-block per text.
    out.insert(out.end(), {0x21, 0xFE});
    for (const std::string& text : file.comments) {
      out.push_back(static_cast<uint8_t>(text.size()));
      out.insert(out.end(), text.begin(), text.end());
    }
    out.push_back(0);
  }
  if (file.unknownExtension) {
    out.insert(out.end(), {0x21, 0x99, 3, 0x2C, 0x21, 0x3B, 2, 0x3B, 0x3B, 0});
  }
  for (const Frame& f : file.frames) {
    out.insert(out.end(), {0x21, 0xF9, 4});
    out.push_back(static_cast<uint8_t>((f.disposal << 2) | (f.transparentIndex >= 0 ? 1 : 0)));
    PutU16(out, f.delay);
    out.push_back(static_cast<uint8_t>(f.transparentIndex >= 0 ? f.transparentIndex : 0));
    out.push_back(0);
    out.push_back(0x2C);
    PutU16(out, 0);
    PutU16(out, 0);
    PutU16(out, f.width);
    PutU16(out, f.height);
    const bool local = !f.localTable.empty();
    out.push_back(static_cast<uint8_t>((local ? 0x80 : 0) | (f.interlaced ? 0x40 : 0) |
                                       (local ? TableBits(f.localTable.size()) : 0)));
    if (local) PutTable(out, f.localTable);
    const size_t entries = local ? f.localTable.size() : file.globalTable.size();
    int minCode = f.minCodeSize > 0 ? f.minCodeSize : std::max(2, TableBits(entries) + 1);
    out.push_back(static_cast<uint8_t>(minCode));
    PutSubBlocks(out, Compress(RowOrder(f), minCode));
  }
  out.push_back(0x3B);
  return out;
}

bool Write(const std::string& folder, const std::string& name, const Bytes& bytes) {
  const std::string path = folder + "/" + name;
  FILE* f = std::fopen(path.c_str(), "wb");
  if (f == nullptr) return false;
  const bool ok = std::fwrite(bytes.data(), 1, bytes.size(), f) == bytes.size();
  std::fclose(f);
  std::printf("%s %zu bytes\n", path.c_str(), bytes.size());
  return ok;
}

std::vector<Rgb> Ramp(int n) {
  std::vector<Rgb> t;
  for (int i = 0; i < n; ++i) {
    t.push_back({static_cast<uint8_t>(i * 255 / (n - 1)), static_cast<uint8_t>(255 - i * 255 / (n - 1)),
                 static_cast<uint8_t>((i * 37) & 0xFF)});
  }
  return t;
}

}  // namespace

// The manuals' animations: palette 0 the page colour, 1 a light line
// colour, 2 the accent colour, 3 a dark outline.
bool WriteManualGifs(const std::string& data) {
  const std::vector<Rgb> palette{{36, 64, 71}, {202, 202, 202}, {232, 171, 49}, {10, 10, 10}};
  auto inDisc = [](int x, int y, double cx, double cy, double r) {
    return (x - cx) * (x - cx) + (y - cy) * (y - cy) <= r * r;
  };
  auto nearSegment = [](int x, int y, double ax, double ay, double bx, double by, double w) {
    const double dx = bx - ax, dy = by - ay;
    double t = ((x - ax) * dx + (y - ay) * dy) / (dx * dx + dy * dy);
    t = t < 0 ? 0 : (t > 1 ? 1 : t);
    const double px = ax + t * dx - x, py = ay + t * dy - y;
    return px * px + py * py <= w * w;
  };
  bool ok = true;
  // basics.gif, the book's preview: 200 x 170, a core with a limb that
  // sweeps back and forth over eight frames.
  {
    File f{200, 170, palette, 0, {}, {}, true, false};
    for (int k = 0; k < 8; ++k) {
      Frame fr;
      fr.width = 200;
      fr.height = 170;
      const double angle = 0.6 * std::sin(k * 3.14159265358979 / 4);
      fr.index = [=](int x, int y) {
        const double ex = 100 + 70 * std::cos(angle), ey = 85 + 70 * std::sin(angle);
        if (inDisc(x, y, 70, 85, 26)) return inDisc(x, y, 70, 85, 21) ? 2 : 3;
        if (nearSegment(x, y, 90, 85, ex, ey, 6)) return 1;
        return 0;
      };
      fr.delay = 12;
      f.frames.push_back(fr);
    }
    ok &= Write(data + "/manuals/basics", "basics.gif", Encode(f));
  }
  // basics_2.gif, beside step 2: 160 x 120, a muscle line that flexes.
  {
    File f{160, 120, palette, 0, {}, {}, true, false};
    for (int k = 0; k < 6; ++k) {
      Frame fr;
      fr.width = 160;
      fr.height = 120;
      const double bend = 18 * std::sin(k * 3.14159265358979 / 3);
      fr.index = [=](int x, int y) {
        if (nearSegment(x, y, 20, 60, 80, 60 + bend, 7)) return 1;
        if (nearSegment(x, y, 80, 60 + bend, 140, 60, 7)) return 1;
        if (inDisc(x, y, 80, 60 + bend, 10)) return 2;
        return 0;
      };
      fr.delay = 10;
      f.frames.push_back(fr);
    }
    ok &= Write(data + "/manuals/basics", "basics_2.gif", Encode(f));
  }
  return ok;
}

// The circuit manuals' previews, 200 x 170 like basics.gif: a sending cell,
// a receiving cell and a spike that runs along the wire between them over
// eight frames. Palette 0 page, 1 light, 2 accent, 3 dark, 4 muscle red.
bool WriteCircuitGifs(const std::string& data) {
  const std::vector<Rgb> palette{{36, 64, 71}, {202, 202, 202}, {232, 171, 49}, {10, 10, 10}, {200, 60, 60}};
  auto inDisc = [](int x, int y, double cx, double cy, double r) {
    return (x - cx) * (x - cx) + (y - cy) * (y - cy) <= r * r;
  };
  auto nearSegment = [](int x, int y, double ax, double ay, double bx, double by, double w) {
    const double dx = bx - ax, dy = by - ay;
    double t = ((x - ax) * dx + (y - ay) * dy) / (dx * dx + dy * dy);
    t = t < 0 ? 0 : (t > 1 ? 1 : t);
    const double px = ax + t * dx - x, py = ay + t * dy - y;
    return px * px + py * py <= w * w;
  };
  // The sender's colour index and shape: 0 a round cell, 1 a key cap, 2 an eye, 3 a touch pad.
  struct Preview {
    const char* name;
    int senderColour;
    int senderShape;
  };
  const Preview previews[] = {{"oscillator", 2, 0}, {"reflex", 1, 3}, {"steering", 1, 1}, {"seeking", 1, 2}};
  bool ok = true;
  for (const Preview& pv : previews) {
    File f{200, 170, palette, 0, {}, {}, true, false};
    for (int k = 0; k < 8; ++k) {
      Frame fr;
      fr.width = 200;
      fr.height = 170;
      const double pulse = 62 + (138 - 62) * (k / 7.0);
      const bool fired = k == 7;
      fr.index = [=](int x, int y) {
        // Sender at (40, 85), receiver (a motor cell) at (160, 85).
        switch (pv.senderShape) {
          case 1:
            if (x >= 22 && x <= 58 && y >= 67 && y <= 103) {
              const bool mark =
                  (nearSegment(x, y, 30, 85, 48, 85, 3) || (x >= 44 && x <= 52 && std::abs(y - 85) <= 52 - x));
              return mark ? 3 : pv.senderColour;
            }
            break;
          case 2:
            if (inDisc(x, y, 40, 85, 20)) return inDisc(x, y, 45, 85, 9) ? 3 : 1;
            break;
          case 3:
            if (x >= 22 && x <= 58 && y >= 67 && y <= 103) return inDisc(x, y, 40, 85, 7) ? 2 : pv.senderColour;
            break;
          default:
            if (inDisc(x, y, 40, 85, 22)) return inDisc(x, y, 40, 85, 9) ? 1 : pv.senderColour;
        }
        if (inDisc(x, y, 160, 85, fired ? 25 : 22)) return inDisc(x, y, 160, 85, 9) ? 1 : 4;
        if (inDisc(x, y, pulse, 85, 6)) return 1;
        if (nearSegment(x, y, 62, 85, 138, 85, 2.5)) return 2;
        return 0;
      };
      fr.delay = 10;
      f.frames.push_back(fr);
    }
    const std::string name = pv.name;
    ok &= Write(data + "/manuals/" + name, name + ".gif", Encode(f));
  }
  return ok;
}

int main(int argc, char** argv) {
  if (argc < 2) {
    std::fprintf(stderr, "usage: gifmake <folder>\n");
    return 1;
  }
  const std::string folder = argv[1];
  bool ok = true;

  // two_colour.gif: 16 x 8, black and white, index ((x / 2) + y) % 2.
  {
    File f{16, 8, {{0, 0, 0}, {255, 255, 255}}, 0, {}, {}, false, false};
    Frame fr;
    fr.width = 16;
    fr.height = 8;
    fr.index = [](int x, int y) { return (x / 2 + y) % 2; };
    f.frames.push_back(fr);
    ok &= Write(folder, "two_colour.gif", Encode(f));
  }
  // local_table.gif: 12 x 10, four frames with delays 10. Global table of
  // 4 ramp colours, background 3. Frame k index (x + 2y + k) % n: frame 0
  // (n 4) disposal 2; frame 1 (n 8) with a local table of 8 ramp colours;
  // frame 2 (n 4) transparent index 0; frame 3 (n 4). A loop block, a comment
  // of two sub-blocks and an extension of unknown label come first.
  {
    File f{12, 10, Ramp(4), 3, {}, {"made by gifmake", "second"}, true, true};
    for (int k = 0; k < 4; ++k) {
      Frame fr;
      fr.width = 12;
      fr.height = 10;
      const int n = k == 1 ? 8 : 4;
      fr.index = [k, n](int x, int y) { return (x + 2 * y + k) % n; };
      if (k == 1) fr.localTable = Ramp(8);
      if (k == 0) fr.disposal = 2;
      if (k == 2) fr.transparentIndex = 0;
      f.frames.push_back(fr);
    }
    ok &= Write(folder, "local_table.gif", Encode(f));
  }
  // interlaced.gif: 10 x 19, 16 ramp colours, index (y + x / 5) % 16.
  {
    File f{10, 19, Ramp(16), 0, {}, {}, false, false};
    Frame fr;
    fr.width = 10;
    fr.height = 19;
    fr.interlaced = true;
    fr.index = [](int x, int y) { return (y + x / 5) % 16; };
    f.frames.push_back(fr);
    ok &= Write(folder, "interlaced.gif", Encode(f));
  }
  // gradient.gif: 128 x 128, 256 ramp colours, four frames, frame k index
  // (x * 3 + y * 5 + (x * y) / 7 + 13k) % 256: long enough that the code
  // table fills and clears. The benchmark decodes it.
  {
    File f{128, 128, Ramp(256), 0, {}, {}, true, false};
    for (int k = 0; k < 4; ++k) {
      Frame fr;
      fr.width = 128;
      fr.height = 128;
      fr.index = [k](int x, int y) { return (x * 3 + y * 5 + (x * y) / 7 + 13 * k) % 256; };
      f.frames.push_back(fr);
    }
    ok &= Write(folder, "gradient.gif", Encode(f));
  }
  if (argc > 2) ok &= WriteManualGifs(argv[2]);
  if (argc > 2) ok &= WriteCircuitGifs(argv[2]);
  return ok ? 0 : 1;
}
