/*
 * Checks bitmap fonts from description to drawn vertices. Parse turns a text or XML description
 * into a FontDescription, Create joins that with its page images into a font, and Load does the
 * whole from files. The first two report failure through their result and an error text, which the
 * tests examine as well. Tests that create images or fonts open a RecordingScope first, so that
 * graphics calls go to a recorder instead of a device.
 */
#include <gtest/gtest.h>

#include <algorithm>

#include "platform/files/Files.h"
#include "platform/gfx/BitmapFont.h"
#include "platform/gfx/DrawList.h"
#include "platform/gfx/Image.h"
#include "support/GfxTestSupport.h"
#include "support/TestSupport.h"

namespace {

// Three glyphs are enough for the layout tests: A (65) and V (86) with a kerning of -2 between
// them, and e-acute (233), which takes two bytes in UTF-8.
const char* kText =
    "info face=\"Test Face\" size=10 bold=0\n"
    "common lineHeight=12 base=9 scaleW=64 scaleH=64 pages=1 packed=0\n"
    "page id=0 file=\"ignored.png\"\n"
    "chars count=3\n"
    "char id=65 x=0 y=0 width=5 height=8 xoffset=0 yoffset=1 xadvance=6 page=0 chnl=15\n"
    "char id=86 x=6 y=0 width=5 height=8 xoffset=0 yoffset=1 xadvance=6 page=0 chnl=15\n"
    "char id=233 x=12 y=0 width=4 height=8 xoffset=1 yoffset=1 xadvance=5 page=0 chnl=15\n"
    "kernings count=1\n"
    "kerning first=65 second=86 amount=-2\n";

// The same font as XML. It starts with a UTF-8 byte order mark and two spaces, which the parser
// must pass over before it can tell the form.
const char* kXml =
    "\xEF\xBB\xBF  <?xml version=\"1.0\"?>\n<font>\n"
    "<info face=\"Test Face\" size=\"10\"/>\n"
    "<common lineHeight=\"12\" base=\"9\" scaleW=\"64\" scaleH=\"64\" pages=\"1\"/>\n"
    "<pages><page id=\"0\" file=\"x.png\"/></pages>\n"
    "<chars count=\"3\">\n"
    "<char id=\"65\" x=\"0\" y=\"0\" width=\"5\" height=\"8\" xoffset=\"0\" yoffset=\"1\" xadvance=\"6\" page=\"0\"/>\n"
    "<char id=\"86\" x=\"6\" y=\"0\" width=\"5\" height=\"8\" xoffset=\"0\" yoffset=\"1\" xadvance=\"6\" page=\"0\"/>\n"
    "<char id=\"233\" x=\"12\" y=\"0\" width=\"4\" height=\"8\" xoffset=\"1\" yoffset=\"1\" xadvance=\"5\" "
    "page=\"0\"/>\n"
    "</chars>\n<kernings count=\"1\"><kerning first=\"65\" second=\"86\" amount=\"-2\"/></kernings>\n</font>\n";

TEST(BitmapFontParse, TextAndXmlFormsAgree) {
  // Both sources face the same expectations, so a field read differently in one form fails here.
  for (const char* source : {kText, kXml}) {
    FontDescription d;
    std::string error;
    ASSERT_TRUE(BitmapFont::Parse(source, d, error)) << error;
    EXPECT_EQ(d.face, "Test Face");
    EXPECT_EQ(d.lineHeight, 12);
    EXPECT_EQ(d.base, 9);
    EXPECT_EQ(d.pages, 1);
    ASSERT_EQ(d.glyphs.size(), 3u);
    EXPECT_EQ(d.glyphs[2].id, 233u);
    EXPECT_EQ(d.glyphs[2].xoffset, 1);
    // ASSERT rather than EXPECT on the sizes, since the element read next would not exist in a
    // shorter list.
    ASSERT_EQ(d.kernings.size(), 1u);
    EXPECT_EQ(d.kernings[0].amount, -2);
  }
}

TEST(BitmapFontParse, MalformedDescriptionsAreRefused) {
  // A valid common line. Cases that append to it have their fault in the added line alone, so they
  // cannot pass because of a bad header.
  const std::string common = "common lineHeight=12 base=9 scaleW=64 scaleH=64 pages=1\n";
  struct Case {
    std::string text;
    const char* why;
  };
  // With pages=1 the only valid page index is 0, so page=1 is refused. 1114112 is 0x110000, one
  // past the last Unicode code point, 0x10FFFF.
  const Case cases[] = {
      {"", "no common line"},
      {"info face=\"x\n" + common, "unclosed quote"},
      {"common lineHeight=12 base=9 scaleW=64 scaleH=64\n", "missing pages"},
      {"common lineHeight=0 base=9 scaleW=64 scaleH=64 pages=1\n", "zero line height"},
      {"common lineHeight=12 base=9 scaleW=64 scaleH=64 pages=99\n", "too many pages"},
      {common + "char id=65 x=0 y=0 width=5 height=8 xoffset=0 yoffset=0\n", "missing xadvance"},
      {common + "char id=65 x=0 y=0 width=5 height=8 xoffset=0 yoffset=0 xadvance=6 page=1\n", "missing page"},
      {common + "char id=x65 x=0 y=0 width=5 height=8 xoffset=0 yoffset=0 xadvance=6\n", "not a number"},
      {common + "char id=1114112 x=0 y=0 width=5 height=8 xoffset=0 yoffset=0 xadvance=6\n", "beyond Unicode"},
      {common + "char id=65 x=0 y=0 width=99999 height=8 xoffset=0 yoffset=0 xadvance=6\n", "huge glyph"},
      {common + "kerning first=65 second=66\n", "kerning without amount"},
      {"<?xml version=\"1.0\"?><font><common", "broken XML"},
      {"<?xml version=\"1.0\"?><nofont/>", "no font element"},
  };
  for (const Case& c : cases) {
    FontDescription d;
    std::string error;
    EXPECT_FALSE(BitmapFont::Parse(c.text, d, error)) << c.why;
    // A refusal must also say why, so an empty error text fails the case.
    EXPECT_FALSE(error.empty()) << c.why;
  }
}

TEST(BitmapFont, GlyphsOutsideTheirPageAreRefused) {
  RecordingScope rec;
  FontDescription d;
  std::string error;
  ASSERT_TRUE(BitmapFont::Parse(kText, d, error));
  std::vector<std::unique_ptr<Image>> pages;
  // Glyph 86 spans x 6 to 11 on a page 8 wide. Parse accepts it, as it sees only the description;
  // Create compares glyphs with the real image size, whatever scaleW says.
  pages.push_back(Image::CreateTarget(8, 8));  // too small for glyph 86 at x 6
  EXPECT_EQ(BitmapFont::Create(d, std::move(pages), error), nullptr);
  EXPECT_NE(error.find("outside"), std::string::npos);
}

TEST(BitmapFont, LayoutUsesAdvanceKerningAndUtf8) {
  RecordingScope rec;
  FontDescription d;
  std::string error;
  ASSERT_TRUE(BitmapFont::Parse(kText, d, error));
  std::vector<std::unique_ptr<Image>> pages;
  pages.push_back(Image::CreateTarget(64, 64));
  auto font = BitmapFont::Create(d, std::move(pages), error);
  ASSERT_TRUE(font) << error;
  EXPECT_FLOAT_EQ(font->TextWidth("AV"), 10);         // 6 - 2 + 6
  // Width adds up advances, 6 + 5. The xoffset of 1 in the second glyph shifts its picture but not
  // the sum.
  EXPECT_FLOAT_EQ(font->TextWidth("A\xC3\xA9"), 11);  // A then e-acute
  EXPECT_FLOAT_EQ(font->TextWidth("AV\nA"), 10);      // widest line
  // Bytes that are not UTF-8 have no glyph to fall back on in this font, so they add no width.
  EXPECT_FLOAT_EQ(font->TextWidth("\xFF\xFE"), 0);    // bad bytes, no '?' glyph

  DrawList list;
  list.DrawText("AV", 100, 50, 0.5f, font.get());
  const auto& records = rec.backend.Records();
  // The text is one record however many glyphs it has, while the list holds two triangles, 6
  // vertices, for each glyph.
  ASSERT_EQ(records.size(), 1u);
  EXPECT_EQ(records[0].op, DrawOp::Text);
  EXPECT_EQ(records[0].text, "AV");
  EXPECT_EQ(records[0].font, font.get());
  // Two glyph quads, centred: the first starts at 100 - 10 / 2.
  EXPECT_EQ(list.VertexCount(), 12u);
  EXPECT_EQ(list.BatchCount(), 1u);
}

// A draw list whose vertices a test may read.
struct OpenDrawList : DrawList {
  using DrawList::vertices_;
};

TEST(BitmapFont, APageThatIsAPieceOfASheetDrawsFromThatPiece) {
  RecordingScope rec;
  FontDescription d;
  std::string error;
  ASSERT_TRUE(BitmapFont::Parse(kText, d, error));
  // A packed page: 64 x 64 at (128, 64) of a 256 x 256 sheet.
  std::shared_ptr<Image> sheet = Image::CreateTarget(256, 256);
  std::vector<std::unique_ptr<Image>> pages;
  // Create takes ownership of the pages, so they are moved in and the vector is not used again.
  pages.push_back(sheet->SubImage(128, 64, 64, 64));
  auto font = BitmapFont::Create(d, std::move(pages), error);
  ASSERT_TRUE(font) << error;
  OpenDrawList list;
  list.DrawText("V", 0, 0, 0, font.get());
  // One glyph makes one quad of 6 vertices.
  ASSERT_EQ(list.vertices_.size(), 6u);
  // The minima start at 1 and the maximum at 0, the ends of the texture range, so any vertex
  // inside it replaces them.
  float u0 = 1, v0 = 1, u1 = 0;
  for (const GfxVertex& v : list.vertices_) u0 = std::min(u0, v.u), v0 = std::min(v0, v.v), u1 = std::max(u1, v.u);
  // Glyph V lies at (6, 0), 5 wide, on its page.
  EXPECT_FLOAT_EQ(u0, (128.0f + 6) / 256);
  EXPECT_FLOAT_EQ(u1, (128.0f + 11) / 256);
  EXPECT_FLOAT_EQ(v0, 64.0f / 256);
}

TEST(BitmapFont, TheGamesFontsLoadWithPrintableAscii) {
  RecordingScope rec;
  // Fonts are read from the source tree, so the test does not depend on the directory it is
  // started in.
  Files::SetDataRoot(SourceDir() + "/data/");
  for (const char* name : {"rawengulk", "rawengulk_bold", "rawengulk_small", "rawengulkPcs"}) {
    std::string error;
    auto font = BitmapFont::Load(std::string("gfx/fonts/") + name, error);
    ASSERT_TRUE(font) << name << ": " << error;
    // 32 to 126 is printable ASCII, from the space to the tilde; 127 is a control code.
    for (uint32_t c = 32; c < 127; ++c) EXPECT_NE(font->Glyph(c), nullptr) << name << " " << c;
    EXPECT_GT(font->LineHeight(), 8);
  }
  std::string error;
  EXPECT_EQ(BitmapFont::Load("gfx/fonts/no_such_font", error), nullptr);
  // The error names the file that was looked for, extension included, though the caller passes
  // none.
  EXPECT_NE(error.find("no_such_font.xml"), std::string::npos);
}

}  // namespace
