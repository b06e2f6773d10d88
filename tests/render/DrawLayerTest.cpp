/*
 * Checks the state a layer keeps, the triangles its line calls emit, and how its text calls find,
 * load and give up on fonts. Drawing is observed through a RecordingScope, whose backend collects
 * records that the tests then index in call order. The text tests also lean on global state: the
 * font table, the asset caches and the log mirror outlive a test, so the fixture points them at a
 * temporary folder and resets them afterwards. A text call goes from the layer to the font table,
 * which either yields a font or logs the failure and remembers it.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <filesystem>
#include <fstream>

#include "app/files/Assets.h"
#include "app/Log.h"
#include "platform/files/Files.h"
#include "platform/gfx/BitmapFont.h"
#include "platform/gfx/Image.h"
#include "render/DrawLayer.h"
#include "render/FontTable.h"
#include "support/GfxTestSupport.h"
#include "support/TestSupport.h"

namespace {

TEST(DrawLayer, ZoomNeverBelowATenth) {
  struct Case {
    float in, out;
  };
  // NaN compares false with everything, so the limit has to be written so that a failed comparison
  // gives 0.1; -3 and 0.05 are the plain low cases.
  for (Case c : {Case{0.05f, 0.1f}, Case{0.1f, 0.1f}, Case{0.2f, 0.2f}, Case{NAN, 0.1f}, Case{-3, 0.1f}}) {
    DrawLayer layer;
    layer.SetZoom(c.in);
    EXPECT_FLOAT_EQ(layer.zoom, c.out) << c.in;
  }
}

TEST(DrawLayer, CopyViewCopiesValuesAndOptionallyTheMatrix) {
  DrawLayer source, target;
  source.persistent = true;
  source.screenSpace = true;
  source.position = {3, 4};
  source.parallax = {0.5f, 0.25f};
  source.depthFactor = 2;
  source.scale = 20;
  // Written straight to the field, past the limit in SetZoom, so the 0.1 expected in the target
  // shows that CopyView applies the limit itself.
  source.zoom = 0;
  source.rotation = 45;
  source.Translate(7, 8);
  // Gives the target a translation of its own. With the matrix left out it must stay 1, and with
  // it included it must become 7, not 1 + 7 = 8.
  target.Translate(1, 1);
  target.CopyView(source, false);
  EXPECT_TRUE(target.persistent);
  EXPECT_TRUE(target.screenSpace);
  EXPECT_FLOAT_EQ(target.position.y, 4);
  EXPECT_FLOAT_EQ(target.parallax.x, 0.5f);
  EXPECT_FLOAT_EQ(target.depthFactor, 2);
  EXPECT_FLOAT_EQ(target.scale, 20);
  EXPECT_FLOAT_EQ(target.zoom, 0.1f);
  EXPECT_FLOAT_EQ(target.rotation, 45);
  EXPECT_FLOAT_EQ(target.Matrix().tx, 1);  // untouched
  target.CopyView(source, true);
  EXPECT_FLOAT_EQ(target.Matrix().tx, 7);
  source.position.x = 99;  // copies, not shared
  EXPECT_FLOAT_EQ(target.position.x, 3);
}

TEST(DrawLayer, ThickAndTexturedLines) {
  RecordingScope rec;
  DrawLayer layer;
  layer.DrawThickLine(0, 0, 10, 0, 4);
  layer.DrawTexturedLine(0, 0, 10, 0, 4);
  layer.DrawThickLine(3, 3, 3, 3, 0);  // degenerate, still two triangles
  const auto& r = rec.backend.Records();
  // Two triangles per call: records 0 and 1 are the thick line, 2 and 3 the textured one, 4 and 5
  // the degenerate one.
  ASSERT_EQ(r.size(), 6u);
  for (const auto& rec1 : r) EXPECT_EQ(rec1.op, DrawOp::Triangles);
  // P0 = (x1 + c, y1 + s): perpendicular of a segment pointing back along -x.
  EXPECT_NEAR(r[0].vertices[0].x, 0, 1e-4);
  // A width of 4 puts the corners 2 to either side of the line. The absolute value leaves open
  // which side comes first; the next check needs them to be opposite.
  EXPECT_NEAR(std::fabs(r[0].vertices[0].y), 2, 1e-4);
  EXPECT_NEAR(r[0].vertices[0].y, -r[0].vertices[1].y, 1e-4);
  EXPECT_FLOAT_EQ(r[0].vertices[0].u, 0.5f);
  EXPECT_FLOAT_EQ(r[0].vertices[1].v, 1);
  EXPECT_NEAR(r[0].vertices[2].x, 10, 1e-4);
  // Tapered: pointed ends, full width at the middle.
  EXPECT_NEAR(r[2].vertices[0].x, 0, 1e-4);
  EXPECT_NEAR(r[2].vertices[1].x, 5, 1e-4);
  EXPECT_NEAR(std::fabs(r[2].vertices[1].y), 2, 1e-4);
  EXPECT_NEAR(r[2].vertices[2].x, 10, 1e-4);
  // A segment without length has no direction, so normalising it would divide zero by zero and
  // spread NaN into the vertices.
  for (const auto& v : r[4].vertices) EXPECT_TRUE(std::isfinite(v.x) && std::isfinite(v.y));
}

TEST(DrawLayer, SetDrawColour) {
  DrawLayer layer;
  layer.SetAlpha(0.3f);
  struct V {
    float x, y, z;
  };
  // The Rgb variant takes a type with x, y and z and must leave alpha alone: the 0.3 set above
  // survives here, while the four-part colour below replaces it with 0.75.
  SetDrawColorRgb(layer, V{0.1f, 0.2f, 0.3f});
  EXPECT_FLOAT_EQ(layer.ColorB(), 0.3f);
  EXPECT_FLOAT_EQ(layer.Alpha(), 0.3f);
  SetDrawColor(layer, ZelColor(1, 0.5f, 0.25f, 0.75f));
  EXPECT_FLOAT_EQ(layer.ColorG(), 0.5f);
  EXPECT_FLOAT_EQ(layer.Alpha(), 0.75f);
}

// Fonts come from a temporary folder so that broken ones can be made.
class DrawLayerTextTest : public ::testing::Test {
 protected:
  void SetUp() override {
    FontTable::Clear();
    // The process id keeps test processes running side by side apart. Tests within one process
    // share the folder, so TearDown has to remove it: copy_file throws when its target already
    // exists.
    dir_ = std::filesystem::temp_directory_path() / ("dendrell_fonts_" + std::to_string(::getpid()));
    std::filesystem::create_directories(dir_);
    const std::string fonts = SourceDir() + "/data/gfx/fonts/";
    std::filesystem::copy_file(fonts + "rawengulk_small.xml", dir_ / "good.xml");
    std::filesystem::copy_file(fonts + "rawengulk_small_0.png", dir_ / "good_0.png");
    // A line height that is not a number makes the description itself unusable, whereas nopage
    // below has a good description but no nopage_0.png beside it.
    std::ofstream(dir_ / "broken.xml") << "common lineHeight=oops\n";
    std::filesystem::copy_file(fonts + "rawengulk_small.xml", dir_ / "nopage.xml");
    FontTable::SetFolder(dir_.string() + "/");
    SetLogMirror([this](const std::string& m) { lines.push_back(m); });
  }
  void TearDown() override {
    // The mirror captures this fixture, so it has to be gone before the fixture is destroyed.
    SetLogMirror(nullptr);
    FontTable::Clear();
    FontTable::SetFolder("gfx/fonts/");
    std::filesystem::remove_all(dir_);
  }
  std::filesystem::path dir_;
  std::vector<std::string> lines;
};

TEST_F(DrawLayerTextTest, MissingFontIsLoadedForTheNextCall) {
  RecordingScope rec;
  DrawLayer layer;
  layer.DrawText("hello", 10, 20, "", 0);
  EXPECT_TRUE(lines.empty());
  layer.DrawText("hello", 10, 20, "good", 1);
  EXPECT_TRUE(rec.backend.Records().empty());  // nothing drawn by this call
  // The failed lookup and the load attempt log one line apiece. The count is still 2 after the
  // second draw, which shows that the loaded font is reused.
  ASSERT_EQ(lines.size(), 2u);
  EXPECT_EQ(lines[0], "ERROR: Font 'good' not loaded, attempting to load...");
  EXPECT_EQ(lines[1], "Loading font file '" + dir_.string() + "/good'");
  layer.DrawText("hello", 10, 20, "good", 1);
  ASSERT_EQ(rec.backend.Records().size(), 1u);
  const DrawRecord& r = rec.backend.Records()[0];
  EXPECT_EQ(r.text, "hello");
  const float width = FontTable::Find("good")->TextWidth("hello");
  EXPECT_FLOAT_EQ(r.rect[2], width);
  EXPECT_EQ(lines.size(), 2u);
}

TEST_F(DrawLayerTextTest, APackedFontIsFoundInTheAssetCaches) {
  // As the packed assets leave a font: its description in the text cache
  // and its page a piece of a sheet in the image cache, no files.
  RecordingScope rec;
  // Folder plus font name without an extension; the table's lookups append .xml for the
  // description and _0.png for the first page.
  const std::string base = dir_.string() + "/packed";
  StoreTextAsset(base + ".xml", Files::LoadText((dir_ / "good.xml").string()).value_or(""));
  std::unique_ptr<Image> page = Image::Load((dir_ / "good_0.png").string());
  ASSERT_TRUE(page);
  // The sheet is larger than the page by 32 and 16, and the page sits at that offset. The texture
  // position checked below can therefore come only from the piece in the cache.
  std::shared_ptr<Image> sheet = Image::CreateTarget(page->Width() + 32, page->Height() + 16);
  StoreImageAsset(base + "_0.png", sheet->SubImage(32, 16, page->Width(), page->Height()));
  BitmapFont* font = FontTable::Get("packed");
  // Both cache entries are dropped before the assertion on the font, because a failing ASSERT
  // returns at once and would leave them to later tests.
  UncacheAsset(base + ".xml");
  StoreImageAsset(base + "_0.png", nullptr);
  ASSERT_NE(font, nullptr);
  EXPECT_EQ(font->Page(0)->TextureX(), 32);
  EXPECT_EQ(font->Page(0)->TextureY(), 16);
  EXPECT_FLOAT_EQ(font->TextWidth("hello"), FontTable::Get("good")->TextWidth("hello"));
}

TEST_F(DrawLayerTextTest, BrokenFontsAreReportedOnceAndNeverRetried) {
  RecordingScope rec;
  DrawLayer layer;
  // Four ways to fail: a description that does not parse, a missing page image, no description at
  // all, and a name that climbs out of the font folder.
  for (const char* name : {"broken", "nopage", "absent", "../escape"}) {
    lines.clear();
    for (int i = 0; i < 5; ++i) layer.DrawText("x", 0, 0, name, 0);
    // The first call reports it and tries once; the rest stay silent.
    ASSERT_GE(lines.size(), 2u) << name;
    EXPECT_LE(lines.size(), 3u) << name;
    // rfind with start position 0 can match only at the beginning, so this is a prefix test.
    EXPECT_EQ(lines.back().rfind("ERROR:", 0), 0u) << name;
    EXPECT_TRUE(FontTable::Failed(name)) << name;
  }
  EXPECT_TRUE(rec.backend.Records().empty());
  // The files are not read again: a font appearing later stays failed.
  std::filesystem::copy_file(dir_ / "good.xml", dir_ / "absent.xml");
  // With its page in place too, absent is now a complete font, so only the remembered failure can
  // keep it from loading.
  std::filesystem::copy_file(dir_ / "good_0.png", dir_ / "absent_0.png");
  lines.clear();
  layer.DrawText("x", 0, 0, "absent", 0);
  EXPECT_TRUE(lines.empty());
  EXPECT_EQ(FontTable::Find("absent"), nullptr);
  // With a default font, text in a failed font falls back to it.
  BitmapFont* good = FontTable::Get("good");
  ASSERT_NE(good, nullptr);
  FontTable::SetDefaultFont(good);
  lines.clear();
  layer.DrawText("x", 0, 0, "broken", 0);
  ASSERT_EQ(rec.backend.Records().size(), 1u);
  // Compares the font pointer, so the record must carry the default font itself and not another
  // copy of it.
  EXPECT_EQ(rec.backend.Records()[0].font, good);
  EXPECT_TRUE(lines.empty());
}

}  // namespace
