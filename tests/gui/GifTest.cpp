/*
 * Tests the GIF path from bytes to screen: the reader parses a file into frames, each frame
 * decodes its LZW data into a pixel buffer, the player composes frames over time, and a GUI
 * element wraps the player. Well-formed files come from fixtures whose pixels follow formulas
 * repeated here, while Builder assembles small or damaged ones byte by byte. Player tests depend
 * on a clock that moves only through Advance, so frame changes are exact.
 */
#include <gtest/gtest.h>

#include <fstream>
#include <functional>
#include <iterator>

#include "GuiTestKit.h"
#include "app/files/Assets.h"
#include "gui/gif/GIFPlayer.h"
#include "gui/gif/Gif.h"
#include "gui/gif/GifReader.h"
#include "gui/widgets/ZelGuiGif.h"
#include "platform/gfx/Image.h"

namespace {

using Bytes = std::vector<uint8_t>;

// A file that can't be opened yields no bytes, which the reader refuses, so the ASSERT after Parse
// catches it.
Bytes Fixture(const std::string& name) {
  std::ifstream in(SourceDir() + "/tests/fixtures/gif/" + name, std::ios::binary);
  return Bytes(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

// The ramp colours the fixture tool writes, as the reader stores them.
uint32_t Ramp(int i, int n) {
  // Red rises from 0 to 255 while green falls, and blue is the low byte of i * 37. Ramp(1, 4) has
  // red 0x55, green 0xAA and blue 0x25, packed with red lowest as 0xFF25AA55.
  const uint32_t r = static_cast<uint32_t>(i * 255 / (n - 1));
  const uint32_t g = 255 - r;
  const uint32_t b = static_cast<uint32_t>((i * 37) & 0xFF);
  return 0xFF000000u | b << 16 | g << 8 | r;
}

// Builds the picture row by row from the top, the order of the decoded buffer.
std::vector<uint32_t> Expected(int w, int h, const std::function<uint32_t(int, int)>& colour) {
  std::vector<uint32_t> out;
  for (int y = 0; y < h; ++y) {
    for (int x = 0; x < w; ++x) out.push_back(colour(x, y));
  }
  return out;
}

// Pixels the frame does not write keep the fill, which is how the tests tell transparent or
// undecoded pixels from black ones.
std::vector<uint32_t> DecodeFrame(GIF& gif, int index, uint32_t fill = 0) {
  std::vector<uint32_t> pixels(static_cast<size_t>(gif.width * gif.height), fill);
  gif.Frames()[static_cast<size_t>(index)]->DecodeInto(pixels);
  return pixels;
}

// A hand-made file: header with an optional global table, then raw blocks.
struct Builder {
  Bytes b;
  // In the GIF format the low three bits of the packed byte, N, announce a table of 2^(N+1)
  // entries. The caller must pick packedBits to match rgbTable: 0 for two colours.
  Builder(int w, int h, const std::vector<uint32_t>& rgbTable, int packedBits) {
    for (char c : std::string("GIF89a")) b.push_back(static_cast<uint8_t>(c));
    U16(w);
    U16(h);
    b.push_back(static_cast<uint8_t>(rgbTable.empty() ? 0 : 0x80 | packedBits));
    // This is byte 11, the background index, which the wrap test overwrites; the aspect ratio
    // follows.
    b.push_back(0);
    b.push_back(0);
    for (uint32_t c : rgbTable) b.insert(b.end(), {uint8_t(c >> 16), uint8_t(c >> 8), uint8_t(c)});
  }
  // GIF stores 16-bit numbers low byte first.
  void U16(int v) { b.insert(b.end(), {uint8_t(v & 0xFF), uint8_t(v >> 8)}); }
  void Raw(std::initializer_list<int> bytes) {
    for (int v : bytes) b.push_back(static_cast<uint8_t>(v));
  }
  // An image descriptor (packed byte 0) and its LZW data from codes.
  void Image(int w, int h, int minCodeSize, const std::vector<std::pair<int, int>>& codes) {
    Raw({0x2C});
    U16(0);
    U16(0);
    U16(w);
    U16(h);
    // The zero means no local table and no interlacing; the minimum code size opens the image
    // data.
    Raw({0, minCodeSize});
    Bytes data;
    uint32_t bits = 0;
    int count = 0;
    for (auto [code, width] : codes) {
      // Codes are packed from the lowest bit up: 4 and then 1, three bits each, give 4 | 1 << 3 =
      // 12. At most 7 bits are left over from before, so even a 13-bit code fits in the 32.
      bits |= static_cast<uint32_t>(code) << count;
      count += width;
      while (count >= 8) {
        data.push_back(static_cast<uint8_t>(bits));
        bits >>= 8;
        count -= 8;
      }
    }
    // The last partial byte goes out with zeros in its unused high bits.
    if (count > 0) data.push_back(static_cast<uint8_t>(bits));
    // All data goes into one sub-block whose length is a single byte, so an image must stay within
    // 255 bytes. The zero after it ends the chain.
    b.push_back(static_cast<uint8_t>(data.size()));
    b.insert(b.end(), data.begin(), data.end());
    b.push_back(0);
  }
};

class GifTest : public guitest::GuiTest {};

TEST_F(GifTest, FixturesDecodeToTheirFrames) {
  GifReader reader;
  auto two = reader.Parse(Fixture("two_colour.gif"));
  ASSERT_TRUE(two);
  EXPECT_TRUE(reader.done);
  EXPECT_EQ(two->descriptor.signature, "GIF");
  EXPECT_EQ(two->descriptor.version, "89a");
  EXPECT_EQ(two->descriptor.globalTableSize, 2);
  EXPECT_EQ(DecodeFrame(*two, 0),
            Expected(16, 8, [](int x, int y) { return (x / 2 + y) % 2 ? 0xFFFFFFFFu : 0xFF000000u; }));

  auto interlaced = reader.Parse(Fixture("interlaced.gif"));
  ASSERT_TRUE(interlaced);
  // Interlaced files store rows in four passes, beginning with rows 0, 8 and 16; the decoded
  // buffer must be back in top-down order.
  EXPECT_TRUE(interlaced->Frames()[0]->interlaced);
  EXPECT_EQ(DecodeFrame(*interlaced, 0), Expected(10, 19, [](int x, int y) { return Ramp((y + x / 5) % 16, 16); }));

  // Long enough to fill the code table and clear it.
  auto gradient = reader.Parse(Fixture("gradient.gif"));
  ASSERT_TRUE(gradient);
  EXPECT_EQ(DecodeFrame(*gradient, 3),
            Expected(128, 128, [](int x, int y) { return Ramp((x * 3 + y * 5 + (x * y) / 7 + 39) % 256, 256); }));
}

TEST_F(GifTest, ExtensionsTablesAndTransparency) {
  GifReader reader;
  auto gif = reader.Parse(Fixture("local_table.gif"));
  ASSERT_TRUE(gif);
  EXPECT_EQ(gif->GetFrameCount(), 4);  // the unknown extension was skipped whole
  EXPECT_TRUE(gif->application.present);
  // The format's 11 bytes are split into an 8-character name and a 3-character code.
  EXPECT_EQ(gif->application.id, "NETSCAPE");
  EXPECT_EQ(gif->application.code, "2.0");
  EXPECT_EQ(gif->comments, (std::vector<std::string>{"made by gifmake", "second"}));
  EXPECT_EQ(gif->Frames()[0]->control.disposal, 2);
  EXPECT_EQ(gif->Frames()[1]->control.disposal, 1);
  // Delays count hundredths of a second, so 10 is 100 ms.
  EXPECT_FLOAT_EQ(gif->Frames()[3]->control.delay, 10);
  EXPECT_TRUE(gif->Frames()[1]->hasLocalTable);
  EXPECT_EQ(gif->Frames()[1]->localTableSize, 8);
  EXPECT_FALSE(gif->Frames()[0]->hasLocalTable);

  // This frame has its own table of 8 colours, hence the ramp of 8 where the next frame uses 4.
  EXPECT_EQ(DecodeFrame(*gif, 1), Expected(12, 10, [](int x, int y) { return Ramp((x + 2 * y + 1) % 8, 8); }));
  // An alpha of 0x11 can't come from a table colour, so finding this value proves the transparent
  // pixel was left untouched.
  const uint32_t under = 0x11223344;
  EXPECT_EQ(DecodeFrame(*gif, 2, under), Expected(12, 10, [&](int x, int y) {
              const int i = (x + 2 * y + 2) % 4;
              return i == 0 ? under : Ramp(i, 4);
            }));
}

TEST_F(GifTest, HandMadeCodeStreams) {
  GifReader reader;
  const std::vector<uint32_t> bw{0x000000, 0xFFFFFF};
  struct Case {
    const char* name;
    int minCodeSize;
    std::vector<std::pair<int, int>> codes;
    std::vector<uint32_t> pixels;  // 4 pixels of a 4 x 1 image
  };
  const uint32_t B = 0xFF000000u, W = 0xFFFFFFFFu, none = 0;
  // With a minimum code size of 2, code 4 clears, 5 ends, and new entries start at 6. A 6 straight
  // after 1 names the entry just being made: the previous string plus its own first index, 1 1, so
  // three white pixels in all. A 7 there refers to nothing yet, and decoding stops after one
  // pixel.
  const std::vector<Case> cases{
      // A minimum code size of 1: clear 2, end 3; after the first entry codes take 3 bits.
      {"clear 0 1 end", 1, {{2, 2}, {0, 2}, {1, 2}, {3, 3}}, {B, W, none, none}},
      {"code is the next free one", 2, {{4, 3}, {1, 3}, {6, 3}, {5, 3}}, {W, W, W, none}},
      {"code beyond the next free one ends", 2, {{4, 3}, {1, 3}, {7, 3}, {0, 3}}, {W, none, none, none}},
      {"second clear restarts the table", 2, {{4, 3}, {0, 3}, {4, 3}, {1, 3}, {0, 3}, {5, 3}}, {B, W, B, none}},
      {"no clear first still decodes", 2, {{1, 3}, {0, 3}, {5, 3}}, {W, B, none, none}},
      {"minimum code size 0 is refused", 0, {{1, 1}, {0, 1}}, {none, none, none, none}},
      {"minimum code size 12 is refused", 12, {{4096, 13}, {1, 13}}, {none, none, none, none}},
  };
  for (const Case& c : cases) {
    Builder file(4, 1, bw, 0);
    file.Image(4, 1, c.minCodeSize, c.codes);
    file.Raw({0x3B});
    auto gif = reader.Parse(file.b);
    // A refused code size still gives a GIF; only its frame stays unpainted.
    ASSERT_TRUE(gif) << c.name;
    EXPECT_EQ(DecodeFrame(*gif, 0), c.pixels) << c.name;
  }
}

TEST_F(GifTest, DamagedAndOddFiles) {
  GifReader reader;
  const Bytes good = Fixture("two_colour.gif");
  // Cut inside the image data: the frame ends where the data does.
  Bytes cut(good.begin(), good.begin() + static_cast<long>(good.size() - 12));
  auto gif = reader.Parse(cut);
  ASSERT_TRUE(gif);
  std::vector<uint32_t> pixels = DecodeFrame(*gif, 0);
  // Pixels decoded before the cut are kept, and those after it stay at the fill of 0.
  EXPECT_EQ(pixels[0], 0xFF000000u);
  EXPECT_EQ(pixels.back(), 0u);

  // No image, nothing at all, or an image beyond the size bound: no GIF.
  Builder empty(4, 4, {0, 0xFFFFFF}, 0);
  empty.Raw({0x3B});
  EXPECT_FALSE(reader.Parse(empty.b));
  EXPECT_FALSE(reader.Parse({}));
  Builder huge(4, 4, {0, 0xFFFFFF}, 0);
  // 60000 * 60000 is 3.6 billion pixels, more than a signed 32-bit int can count, although the
  // screen is only 4 by 4.
  huge.Image(60000, 60000, 2, {{4, 3}, {5, 3}});
  EXPECT_FALSE(reader.Parse(huge.b));

  // No colour table anywhere: nothing opaque is written.
  Builder bare(4, 1, {}, 0);
  bare.Image(4, 1, 2, {{4, 3}, {1, 3}, {0, 3}, {1, 3}, {0, 3}, {5, 3}});
  auto plain = reader.Parse(bare.b);
  ASSERT_TRUE(plain);
  EXPECT_EQ(DecodeFrame(*plain, 0), std::vector<uint32_t>(4, 0));
  EXPECT_FALSE(plain->Frames()[0]->interlaced);
  EXPECT_EQ(plain->Frames()[0]->localTableSize, 0);

  // A graphic control block applies to both images after it; an application
  // block with a wrong size byte is reported and still read as 8 + 3 bytes.
  Builder two(4, 1, {0, 0xFFFFFF}, 0);
  // The size byte says 10 where the format has 11. After the 11 characters come a one-byte
  // sub-block and the terminator, which must still be found at the right place.
  two.Raw({0x21, 0xFF, 10, 'A', 'B', 'C', 'D', 'E', 'F', 'G', 'H', '1', '2', '3', 1, 0, 0});
  // Disposal sits in bits 2 to 4 of the packed byte, hence 2 << 2; 25 is the low byte of the
  // delay.
  two.Raw({0x21, 0xF9, 4, 2 << 2, 25, 0, 0, 0});
  // Clear followed by end holds no pixels, which is enough, as only the control values are
  // checked.
  two.Image(4, 1, 2, {{4, 3}, {5, 3}});
  two.Image(4, 1, 2, {{4, 3}, {5, 3}});
  two.Raw({0x3B});
  testing::internal::CaptureStdout();
  auto both = reader.Parse(two.b);
  // The capture ends before the next ASSERT, so a failure there can't leave stdout redirected.
  const std::string out = testing::internal::GetCapturedStdout();
  ASSERT_TRUE(both);
  EXPECT_NE(out.find("ERROR: Application Extension Problem"), std::string::npos);
  EXPECT_NE(out.find(">> Loaded Gif <<"), std::string::npos);
  EXPECT_EQ(both->application.id, "ABCDEFGH");
  ASSERT_EQ(both->GetFrameCount(), 2);
  for (const auto& f : both->Frames()) {
    EXPECT_FLOAT_EQ(f->control.delay, 25);
    EXPECT_EQ(f->control.disposal, 2);
  }
}

class GifPlayerTest : public guitest::GuiTest {
 protected:
  void SetUp() override {
    GuiTest::SetUp();
    const Bytes bytes = Fixture("local_table.gif");
    // Building the string from a range keeps the zero bytes, at which a C string would stop.
    roots.WriteData("gifs/anim.gif", std::string(bytes.begin(), bytes.end()));
  }
  void Advance(int ms) { clock.now += ms; }
};

TEST_F(GifPlayerTest, FramesFollowTheirDelaysAndDisposal) {
  GifReader reader;
  auto gif = reader.Load("gifs/anim.gif");
  ASSERT_TRUE(gif);
  GIFPlayer player;
  player.Init(gif.get());
  ASSERT_TRUE(player.image);
  EXPECT_EQ(player.image->Width(), 12);
  player.ResetClock();
  DrawLayer& layer = Layer("hud");
  std::vector<int> shown;
  // Plays come 50 ms apart and a frame lasts 100 ms, so each index shows twice before the fourth
  // frame wraps to 0.
  for (int i = 0; i < 12; ++i) {
    player.Play(layer, 0, 0, 1);
    shown.push_back(player.frameIndex);
    Advance(50);
  }
  // 100 ms per frame at speed 1.
  EXPECT_EQ(shown, (std::vector<int>{0, 0, 1, 1, 2, 2, 3, 3, 0, 0, 1, 1}));

  // Frame 0 has disposal 2: frame 1 is drawn over the background, and at
  // speed 2 each frame lasts 50 ms.
  GIFPlayer fast;
  fast.Init(gif.get());
  fast.ResetClock();
  // 50 ms at speed 2 uses up the whole 100 ms delay.
  Advance(50);
  fast.Play(layer, 0, 0, 2);
  EXPECT_EQ(fast.frameIndex, 1);
  Advance(50);
  fast.Play(layer, 0, 0, 2);
  EXPECT_EQ(fast.frameIndex, 2);
  // Frame 2's transparent pixels (index 0) show frame 1 beneath (disposal 1).
  EXPECT_EQ(fast.pixels[2], Ramp((2 + 0 + 1) % 8, 8));  // frame 2 has index 0 at (2, 0)
  // At (1, 0) frame 2 has index (1 + 0 + 2) % 4 = 3, which is opaque and covers frame 1.
  EXPECT_EQ(fast.pixels[1], Ramp(3, 4));
  Advance(50);
  fast.Play(layer, 0, 0, 2);
  Advance(50);
  fast.Play(layer, 0, 0, 2);
  EXPECT_EQ(fast.frameIndex, 0);
}

TEST_F(GifPlayerTest, APackedGifIsFoundInTheTextCache) {
  // The packed assets leave a GIF's bytes in the text cache under its path;
  // no file of that name exists.
  const Bytes bytes = Fixture("local_table.gif");
  StoreTextAsset("gifs/packed.gif", std::string(bytes.begin(), bytes.end()));
  GifReader reader;
  auto gif = reader.Load("gifs/packed.gif");
  // The cache is shared, so the entry is removed before the ASSERT, which could otherwise leave it
  // behind for later tests.
  UncacheAsset("gifs/packed.gif");
  ASSERT_TRUE(gif);
  EXPECT_EQ(gif->width, 12);
  EXPECT_EQ(gif->GetFrameCount(), 4);
}

TEST_F(GifPlayerTest, WrapRestoresTheBackground) {
  // Two frames, the second transparent where index 0 lies: after the wrap
  // frame 0 starts from the background (entry 1), never from frame 1.
  Builder file(2, 1, {0x000000, 0x00FF00}, 0);
  file.b[11] = 1;  // background index 1
  // The low bit turns transparency on, with index 0 as the transparent one, and 1 << 2 is disposal
  // 1, which leaves the frame in place. The control block of the next image has that bit off, so
  // its index 0 is opaque black.
  file.Raw({0x21, 0xF9, 4, 1 << 2 | 1, 0, 0, 0, 0});
  file.Image(2, 1, 2, {{4, 3}, {0, 3}, {0, 3}, {5, 3}});  // index 0 everywhere: transparent
  file.Raw({0x21, 0xF9, 4, 1 << 2, 0, 0, 0, 0});
  file.Image(2, 1, 2, {{4, 3}, {0, 3}, {1, 3}, {5, 3}});
  file.Raw({0x3B});
  GifReader reader;
  auto gif = reader.Parse(file.b);
  ASSERT_TRUE(gif);
  GIFPlayer player;
  player.Init(gif.get());
  // Init already shows frame 0, but being transparent throughout it leaves the buffer at zero.
  EXPECT_EQ(player.pixels, (std::vector<uint32_t>{0, 0}));
  DrawLayer& layer = Layer("hud");
  player.Play(layer, 0, 0, 1);  // delay 0: every call moves on
  EXPECT_EQ(player.pixels, (std::vector<uint32_t>{0xFF000000u, 0xFF00FF00u}));
  player.Play(layer, 0, 0, 1);
  EXPECT_EQ(player.frameIndex, 0);
  // The wrap fills the buffer with background green before frame 0 is drawn. Without that, the
  // black pixel of frame 1 would show through at the left.
  EXPECT_EQ(player.pixels, (std::vector<uint32_t>{0xFF00FF00u, 0xFF00FF00u}));
}

TEST_F(GifPlayerTest, ElementLoadsWhenFirstDrawn) {
  ZelGuiGif element;
  element.Init("gifs/anim.gif", 100, 50, false);
  // Init only notes the path; reading waits for the first DrawAll, which also sets the size from
  // the file and starts the player's clock at the current time.
  EXPECT_FALSE(element.gif);
  element.DrawAll(Layer("hud"));
  ASSERT_TRUE(element.gif);
  EXPECT_TRUE(element.size.EqualsXY(12, 10));
  EXPECT_EQ(element.player->lastTime, clock.now);
  const auto images = RecordsOf(DrawOp::Image);
  ASSERT_EQ(images.size(), 1u);

  ZelGuiGif missing;
  missing.Init("gifs/none.gif", 0, 0, false);
  // The first failed load clears the path, so the second draw does not try again and the log line
  // appears once.
  missing.DrawAll(Layer("hud"));
  missing.DrawAll(Layer("hud"));
  EXPECT_TRUE(missing.path.empty());
  EXPECT_FALSE(missing.player);
  EXPECT_EQ(std::count(logLines.begin(), logLines.end(), "loading gif : 'gifs/none.gif"), 1);
}

}  // namespace
