/*
 * Checks how assets bundled into one text or image file are found again by name. The first tests
 * feed index text to the parsers and compare the entries kept and the errors logged. The next ones
 * write packs under the test's data root, load them and ask for single assets, where the log tells
 * whether a file was read. The last ones run the packer script through the shell, so they need
 * python3, and compare its packs with the loose originals.
 */
#include "app/files/PackedAssets.h"

#include <gtest/gtest.h>
#include <stb/stb_image.h>

#include <climits>
#include <map>
#include <cstdlib>

#include "app/AssetsTestSupport.h"
#include "platform/gfx/Image.h"
#include "support/TestSupport.h"

namespace {

// Reading stops at the first character that is no digit, and a field without digits gives 0 rather
// than a refusal. The minus sign alone does not refuse: -0 passes, -1 does not. With 63 zeros the
// 5 is character 64 and is lost; with 62 it is character 63 and counts.
TEST(PackNumbers, ReadLikeAtoiButRefuseNegativeAndOverflowingValues) {
  struct Case {
    std::string field;
    std::optional<int> value;
  } cases[] = {
      {"12", 12},
      {"  +7px", 7},
      {"\t 3 4", 3},
      {"abc", 0},
      {"", 0},
      {"-0", 0},
      {"-1", std::nullopt},
      {" -25", std::nullopt},
      {"2147483647", INT_MAX},
      {"2147483648", std::nullopt},
      {"99999999999999999999", std::nullopt},
      {std::string(63, '0') + "5", 0},  // only 63 characters are looked at
      {std::string(62, '0') + "5", 5},
  };
  for (const auto& c : cases) EXPECT_EQ(ReadPackNumber(c.field), c.value) << "'" << c.field << "'";
}

class PackedAssetsTest : public AssetsTest {};

// A bad entry is reported and dropped, and the entries after it are still read. Errors number the
// entries from 0 after the header. The sheet is 10 by 8: full ends at 0 + 10 and fits, wide ends
// at 1 + 10 = 11 and does not. The x of huge is a valid int, so it passes the number check and has
// to fail at the bounds.
TEST_F(PackedAssetsTest, ImageIndexChecksFieldsNumbersAndBounds) {
  const std::string index =
      "name,x,y,width,height\n"
      "full,0,0,10,8\n"               // 0: exactly the sheet
      "four,1,2,3\n"                  // 1: too few fields
      "wide,1,0,10,8\n"               // 2: one pixel past the right edge
      "low,0,1,10,8\n"                // 3: one pixel past the bottom
      "neg,-2,0,4,4\n"                // 4: negative
      "huge,2147483647,0,1,1\n"       // 5: would overflow x + width
      "big,0,0,99999999999,1\n"       // 6: overflowing number
      "extra,2,4,3,3,more,fields\n";  // a line break at the end gives an empty entry 8
  auto pieces = ReadImageIndex(index, 10, 8);
  ASSERT_EQ(pieces.size(), 2u);
  EXPECT_EQ(pieces[0].name, "full");
  EXPECT_EQ(pieces[1].name, "extra");
  EXPECT_EQ(pieces[1].x, 2);
  EXPECT_EQ(pieces[1].height, 3);
  EXPECT_EQ(Errors(), (std::vector<std::string>{
                          "ERROR: invalid data on line 1!",
                          "ERROR: wide dimensions out-of-bounds!",
                          "ERROR: low dimensions out-of-bounds!",
                          "ERROR: neg has a negative or overflowing number!",
                          "ERROR: huge dimensions out-of-bounds!",
                          "ERROR: big has a negative or overflowing number!",
                          "ERROR: invalid data on line 8!",
                      }));
}

// The bound is a length in characters: end needs 6 + 4 = 10 and fits, past needs 11. No line break
// follows the last entry, so there is no empty one to report. Both numbers of max are valid ints,
// but their sum would wrap to -2 and look in range.
TEST_F(PackedAssetsTest, TextIndexChecksFieldsNumbersAndTheEnd) {
  const std::string index =
      "name,start,length\r\n"
      "a,0,4\r\n"
      "end,6,4\r\n"   // ends exactly at the end of 10 characters
      "past,7,4\r\n"  // one past
      "short,1\r\n"   // too few fields
      "neg,-1,2\r\n"  // negative start
      "len,0,-3\r\n"  // negative length
      "max,2147483647,2147483647";
  auto slices = ReadTextIndex(index, 10);
  ASSERT_EQ(slices.size(), 2u);
  EXPECT_EQ(slices[1].name, "end");
  EXPECT_EQ(Errors(), (std::vector<std::string>{
                          "ERROR: past reached end-of-munged-data prematurely!",
                          "ERROR: invalid data on line 3!",
                          "ERROR: neg has a negative or overflowing number!",
                          "ERROR: len has a negative or overflowing number!",
                          "ERROR: max reached end-of-munged-data prematurely!",
                      }));
}

TEST_F(PackedAssetsTest, TextPackSlicesCountCharactersNotBytes) {
  // "é" is two bytes, the emoji four, each one character.
  roots.WriteData("pack.txt",
                  "\xEF\xBB\xBF"
                  "ab\xC3\xA9"
                  "cd\xF0\x9F\x90\x9F"
                  "e<svg/>");
  // Positions start after the byte order mark: a, b and é are 0 to 2, c, d, the emoji and e are 3
  // to 6, the drawing is 7 to 12. An empty slice may start at 13, right at the end.
  roots.WriteData("packMap.csv", "name,start,length\nt/one.txt,0,3\nt/two.txt,3,4\nt/svg.svg,7,6\nt/empty.txt,13,0");
  LoadMungedTexts(kPackedTextKind, "pack", "packMap");
  EXPECT_TRUE(Errors().empty());
  EXPECT_EQ(Count("== caching munged data text file : 'pack.txt' =="), 1);
  log.lines.clear();
  EXPECT_EQ(LoadTextAsset("t/one.txt"), "ab\xC3\xA9");
  // Split because e is a hex digit and would be read as part of the escape before it.
  EXPECT_EQ(LoadTextAsset("t/two.txt"),
            "cd\xF0\x9F\x90\x9F"
            "e");
  EXPECT_EQ(LoadTextAsset("t/svg.svg"), "<svg/>");
  EXPECT_EQ(LoadTextAsset("t/empty.txt"), "");
  EXPECT_TRUE(log.lines.empty()) << "packed texts need no file";

  // Another kind stores nothing; the pack files themselves stay cached.
  UncacheAsset("t/");
  LoadMungedTexts(1, "pack.txt", "packMap.csv");
  log.lines.clear();
  // An empty result could also be a packed empty text; the loading line shows that the cache had
  // no entry and the missing file was tried.
  EXPECT_EQ(LoadTextAsset("t/one.txt"), "");
  EXPECT_EQ(Count("loading txt : 't/one.txt'"), 1);
}

TEST_F(PackedAssetsTest, ImagePiecesShowTheSheetFromEvenCoordinates) {
  WritePng("sheet.png", 12, 10);
  roots.WriteData("sheetMap.csv",
                  "name,x,y,width,height\ngfx/a.png,4,2,3,5\ngfx/odd.png,3,5,2,2\ngfx/edge.png,10,0,2,10");
  LoadMungedImages("sheet", "sheetMap");
  EXPECT_TRUE(Errors().empty());
  EXPECT_EQ(Count("== caching munged data gfx file : 'sheet.png' (12x10) =="), 1);
  ImageRef sheet = LoadImageAsset("sheet.png");
  // Texture positions are the index positions rounded down to even: odd.png is listed at 3,5 and
  // shown from 2,4, its size still 2 by 2. edge.png ends at 10 + 2 = 12 and 0 + 10 = 10, exactly
  // the sheet's corner.
  struct Case {
    std::string name;
    int textureX, textureY, width, height;
  } cases[] = {{"gfx/a.png", 4, 2, 3, 5}, {"gfx/odd.png", 2, 4, 2, 2}, {"gfx/edge.png", 10, 0, 2, 10}};
  for (const auto& c : cases) {
    ImageRef piece = LoadImageAsset(c.name);
    ASSERT_TRUE(piece) << c.name;
    EXPECT_EQ(piece->GetTexture(), sheet->GetTexture()) << c.name;
    EXPECT_EQ(piece->TextureX(), c.textureX) << c.name;
    EXPECT_EQ(piece->TextureY(), c.textureY) << c.name;
    EXPECT_EQ(piece->Width(), c.width) << c.name;
    EXPECT_EQ(piece->Height(), c.height) << c.name;
    EXPECT_EQ(piece->HandleX(), 0) << c.name;
    EXPECT_EQ(piece->HandleY(), 0) << c.name;
  }
  EXPECT_EQ(Count("loading gfx : 'gfx/a.png'"), 0);

  // Cleared caches send a packed name to its (missing) file.
  ClearImageCache();
  EXPECT_EQ(LoadImageAsset("gfx/a.png"), nullptr);
  EXPECT_EQ(Count("  >>> FAILURE!"), 1);
}

TEST_F(PackedAssetsTest, AbsentPacksArePassedOverAndHalfPacksReported) {
  LoadMungedTexts(kPackedTextKind, kMungedTextName, kMungedTextIndex);
  LoadMungedTexts(kPackedSvgKind, kMungedSvgName, kMungedSvgIndex);
  LoadMungedImages(kMungedImageName, kMungedImageIndex);
  EXPECT_TRUE(Errors().empty()) << "a game shipped with loose files starts without ERROR lines";
  EXPECT_EQ(Count("== no packed data 'mungedPNG.png': loose files are used =="), 1);

  // The text pack now has an index but no text, the image pack a sheet that is no image and no
  // index. Each gives a single error line.
  roots.WriteData("mungedTextMap.csv", "name,start,length\na,0,1");
  roots.WriteData("mungedPNG.png", "not an image");
  LoadMungedTexts(kPackedTextKind, kMungedTextName, kMungedTextIndex);
  LoadMungedImages(kMungedImageName, kMungedImageIndex);
  EXPECT_EQ(Errors(), (std::vector<std::string>{"ERROR: Failed to load munged txt files.",
                                                "ERROR: Failed to load munged gfx files."}));
}

// The packer's output read back by the game equals the loose files.
class PackerRoundTrip : public AssetsTest {
 protected:
  // Returns the status of std::system, 0 when the script succeeded. The script's own messages are
  // discarded, and callers must quote paths in the arguments themselves.
  int Pack(const std::string& arguments) {
    const std::string command = "python3 '" + SourceDir() + "/tools/packer/pack.py' " + arguments + " >/dev/null 2>&1";
    return std::system(command.c_str());
  }
  // Pixels of a PNG under the data root, RGBA top row first.
  std::vector<uint8_t> Pixels(const std::string& relative, int& w, int& h) {
    int channels = 0;
    // The 4 makes stb expand every colour type to RGBA, so a source and the sheet compare byte for
    // byte. A failed load leaves the result empty.
    stbi_uc* px = stbi_load((roots.Data() + relative).c_str(), &w, &h, &channels, 4);
    std::vector<uint8_t> out;
    if (px) out.assign(px, px + static_cast<size_t>(w) * h * 4);
    stbi_image_free(px);
    return out;
  }
};

TEST_F(PackerRoundTrip, TextsAndDrawingsComeBackAsTheLooseFiles) {
  // utf16.txt passes its length because its first zero byte would otherwise end the string after
  // h.
  const std::map<std::string, std::string> files = {
      {"texts/a.txt", "plain\r\nlines\n"},
      {"texts/deeper/b.json", "{\"name\": \"Gr\xC3\xBC\xC3\x9F \xE2\x82\xAC \xF0\x9F\x90\x99\"}"},
      {"texts/marked.txt", "\xEF\xBB\xBFmarked \xC3\xA9"},
      {"texts/utf16.txt", std::string("\xFF\xFEh\0i\0", 6)},
      {"texts/empty.txt", ""},
      {"gfx/shape.svg", "<svg width=\"4\" height=\"4\"><rect width=\"4\" height=\"4\"/></svg>"},
      {"gfx/skipped.png", "not text"},
  };
  for (const auto& [name, text] : files) roots.WriteData(name, text);
  ASSERT_EQ(Pack("text '" + roots.Data() + "' mungedText mungedTextMap texts"), 0);
  ASSERT_EQ(Pack("text '" + roots.Data() + "' mungedSVG mungedSVGMap gfx --ext .svg"), 0);
  EXPECT_EQ(ReadFile(roots.Data() + "mungedSVGMap.csv"), "name,start,length\ngfx/shape.svg,0,60");

  std::map<std::string, std::string> loose;
  for (const auto& [name, text] : files) loose[name] = LoadTextAsset(name);
  // The loop above loaded the loose files; their cached texts could otherwise answer the
  // comparisons below in place of the packed ones.
  UncacheAsset("");
  LoadMungedTexts(kPackedTextKind, kMungedTextName, kMungedTextIndex);
  LoadMungedTexts(kPackedSvgKind, kMungedSvgName, kMungedSvgIndex);
  EXPECT_TRUE(Errors().empty());
  for (const auto& [name, text] : files) {
    if (name == "gfx/skipped.png") continue;
    log.lines.clear();
    EXPECT_EQ(LoadTextAsset(name), loose[name]) << name;
    EXPECT_TRUE(log.lines.empty()) << name << " was not in the pack";
  }
  // A text that is no UTF-8 is refused rather than miscounted.
  roots.WriteData("texts/bad.txt", "\xC3(");
  // C3 opens a two-byte character and ( cannot continue it. The same command succeeded above, so
  // the new file is what makes it fail.
  EXPECT_NE(Pack("text '" + roots.Data() + "' mungedText mungedTextMap texts"), 0);
}

TEST_F(PackerRoundTrip, ImagesComeBackPixelForPixelOnEvenCoordinates) {
  // Odd sizes and every colour type stb writes (grey, grey + alpha, RGB, RGBA).
  struct Source {
    std::string name;
    int w, h, comp;
  } sources[] = {{"gfx/a/grey.png", 5, 3, 1},
                 {"gfx/a/ga.png", 3, 7, 2},
                 {"gfx/rgb.png", 9, 4, 3},
                 {"gfx/rgba.png", 1, 1, 4},
                 {"gfx/b/wide.png", 31, 2, 4}};
  for (const auto& s : sources) {
    std::vector<uint8_t> px(static_cast<size_t>(s.w) * s.h * s.comp);
    // 37 is odd, so values repeat only after 256 bytes. The largest image has 31 * 2 * 4 = 248, so
    // no two bytes within an image are equal and a shifted piece cannot match by chance.
    for (size_t i = 0; i < px.size(); ++i) px[i] = static_cast<uint8_t>(i * 37 + s.w);
    // stbi_write_png makes no folders; writing an empty file first puts them in place.
    roots.WriteData(s.name, "");
    ASSERT_TRUE(stbi_write_png((roots.Data() + s.name).c_str(), s.w, s.h, s.comp, px.data(), s.w * s.comp));
  }
  // wide.png is 31 pixels wide, more than the 16 asked for, and must still come back whole.
  ASSERT_EQ(Pack("images '" + roots.Data() + "' mungedPNG mungedPNGMap gfx --width 16"), 0);
  LoadMungedImages(kMungedImageName, kMungedImageIndex);
  EXPECT_TRUE(Errors().empty());

  int sw = 0, sh = 0;
  std::vector<uint8_t> sheet = Pixels("mungedPNG.png", sw, sh);
  ASSERT_FALSE(sheet.empty());
  for (const auto& s : sources) {
    ImageRef piece = LoadImageAsset(s.name);
    ASSERT_TRUE(piece) << s.name;
    EXPECT_EQ(piece->TextureX() % 2, 0) << s.name;
    EXPECT_EQ(piece->TextureY() % 2, 0) << s.name;
    ASSERT_EQ(piece->Width(), s.w) << s.name;
    ASSERT_EQ(piece->Height(), s.h) << s.name;
    int w = 0, h = 0;
    std::vector<uint8_t> want = Pixels(s.name, w, h);
    for (int y = 0; y < h; ++y) {
      for (int x = 0; x < w; ++x) {
        // The piece gives only the position; the pixels come from the sheet's file. With a sheet
        // 32 wide and a piece at 2,4, pixel 1,0 starts at byte ((4 + 0) * 32 + 2 + 1) * 4 = 524.
        const uint8_t* got = &sheet[((static_cast<size_t>(piece->TextureY()) + y) * sw + piece->TextureX() + x) * 4];
        const uint8_t* expected = &want[(static_cast<size_t>(y) * w + x) * 4];
        ASSERT_TRUE(std::equal(got, got + 4, expected)) << s.name << " at " << x << "," << y;
      }
    }
  }
}

}  // namespace
