/*
 * Tests the two picture widgets: ZelGuiGraphic, which shows a bitmap, and ZelGuiSVG, which shows
 * vector shapes. The fixture writes small picture files into a test data folder, the widgets load
 * them by path, and their size follows from the picture and the scale. DrawAll then goes to a
 * recording backend, where the tests read back matrices, rectangles and triangles. Both kinds draw
 * about their centre, which is why expected positions are a top-left corner plus half the size.
 */
#include <gtest/gtest.h>

#include "GuiTestKit.h"
#include "app/files/Assets.h"
#include "app/files/PackedAssets.h"
#include "render/sprites/GraphicSprite.h"
#include "render/sprites/PolySprite.h"
#include "gui/widgets/ZelGuiButton.h"
#include "gui/widgets/ZelGuiGraphic.h"
#include "gui/widgets/ZelGuiSVG.h"
#include "platform/gfx/Image.h"

namespace {

class PictureTest : public guitest::GuiTest {
 protected:
  void SetUp() override {
    GuiTest::SetUp();
    roots.WriteData("gfx/test/pic.png", guitest::PngBytes(64, 32));
    roots.WriteData("gfx/test/three.svg",
                    "<svg width=\"100\" height=\"50\">"
                    "<rect x=\"0\" y=\"0\" width=\"10\" height=\"10\" fill=\"#ff0000\"/>"
                    "<rect x=\"20\" y=\"0\" width=\"10\" height=\"10\" fill=\"#00ff00\"/>"
                    "<rect x=\"40\" y=\"0\" width=\"10\" height=\"10\" fill=\"#0000ff\"/>"
                    "</svg>");
  }
};

TEST_F(PictureTest, GraphicSizedByImageAndScale) {
  ZelGuiGraphic g;
  g.Init("gfx/test/pic.png", 0, 0, 0.5f);
  ASSERT_TRUE(g.sprite && g.sprite->image);
  EXPECT_TRUE(g.size.EqualsXY(32, 16));
  const GraphicSprite* first = g.sprite.get();
  g.SetImage("gfx/test/pic");  // the same file: nothing happens
  EXPECT_EQ(g.sprite.get(), first);
  EXPECT_EQ(g.path, "gfx/test/pic.png");
  // A changed scale reaches the size in the next step: 64 x 32 doubled is 128 x 64.
  g.scale = 2;
  StepList({&g});
  EXPECT_TRUE(g.size.EqualsXY(128, 64));
  // An empty path leaves the present sprite in place instead of clearing it.
  g.SetImage("");
  EXPECT_EQ(g.sprite.get(), first);
}

TEST_F(PictureTest, GraphicDrawsAboutItsCentreTurnedAndFlashesOnce) {
  ZelGuiGraphic g;
  // At scale 1 the 64 x 32 picture spans (100, 50) to (164, 82), so its centre is (132, 66).
  g.Init("gfx/test/pic.png", 100, 50, 1);
  g.AddButton(true);
  StepList({&g});
  EXPECT_TRUE(g.Button()->noOverlay);
  // A flash lasts for one draw: two DrawAll calls give two images but a single quad in the flash
  // colour.
  g.flashColour = ZelColor(1, 0, 0, 0.7f);
  g.DrawAll(Layer("hud"));
  g.DrawAll(Layer("hud"));
  auto images = RecordsOf(DrawOp::Image);
  ASSERT_EQ(images.size(), 2u);
  // The image's handle is its centre: the drawing matrix puts it at (132, 66).
  EXPECT_FLOAT_EQ(images[0].matrix.tx, 132);
  EXPECT_FLOAT_EQ(images[0].matrix.ty, 66);
  int flashes = 0;
  for (const auto& q : RecordsOf(DrawOp::Quads)) flashes += q.r == 1 && q.g == 0 && q.alpha == 0.7f;
  EXPECT_EQ(flashes, 1);

  // Turned about the same centre.
  g.rotation = 90;
  g.DrawAll(Layer("hud"));
  images = RecordsOf(DrawOp::Image);
  ASSERT_EQ(images.size(), 3u);
  const Affine2D& turned = images[2].matrix;
  EXPECT_FLOAT_EQ(turned.tx, 132);
  EXPECT_FLOAT_EQ(turned.ty, 66);
  // The cosine of a quarter turn comes out near zero but not exactly zero in floats, hence the
  // tolerance.
  EXPECT_NEAR(turned.ix, 0, 1e-6);
  EXPECT_NEAR(turned.iy, -1, 1e-6);
}

// A picture cut from a packed sheet (its handle at its top-left) covers the
// same rectangle as the loose file of its size (handle at its centre),
// whatever the scale, stretch, turn and anchoring.
TEST_F(PictureTest, APackedPieceDrawsWhereTheLooseImageDraws) {
  roots.WriteData("gfx/test/sheet.png", guitest::PngBytes(100, 60));
  // The piece is 64 x 32 like pic.png, so the two can be compared; it sits at (10, 20) in the
  // sheet, away from the sheet's own corner.
  roots.WriteData("gfx/test/sheetMap.csv", "name,x,y,width,height\ngfx/test/packed.png,10,20,64,32\n");
  LoadMungedImages("gfx/test/sheet", "gfx/test/sheetMap");
  // No loose packed.png was written, so a load by this name has to come from the sheet.
  ASSERT_TRUE(LoadImageAsset("gfx/test/packed.png"));
  const struct {
    float scale, stretchX, rotation;
    bool centred;
  } cases[] = {{1, 1, 0, false}, {1, 1, 0, true}, {0.5f, 1, 90, false}, {2, 1.5f, 30, true}};
  // The corners of the image drawn, in layer units.
  auto corners = [&](const std::string& image, const auto& c) {
    ZelGuiGraphic g;
    g.Init(image, 100, 50, c.scale);
    g.stretchX = c.stretchX;
    g.rotation = c.rotation;
    g.centred = c.centred;
    // Stretch and centring were changed after Init, so the size is worked out again before the
    // draw.
    g.RefreshSize();
    StepList({&g});
    rec.backend.Forget();
    g.DrawAll(Layer("hud"));
    std::vector<Vec2f> out;
    // Two opposite corners are kept per image record, so a list of two points also proves that
    // exactly one image was drawn. rect holds x, y, width and height before the matrix is applied.
    for (const DrawRecord& r : RecordsOf(DrawOp::Image)) {
      out.push_back(r.matrix.Apply(r.rect[0], r.rect[1]));
      out.push_back(r.matrix.Apply(r.rect[0] + r.rect[2], r.rect[1] + r.rect[3]));
    }
    return out;
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(testing::Message() << "scale " << c.scale << " stretch " << c.stretchX << " turned " << c.rotation
                                    << (c.centred ? " centred" : ""));
    const std::vector<Vec2f> loose = corners("gfx/test/pic.png", c), packed = corners("gfx/test/packed.png", c);
    ASSERT_EQ(loose.size(), 2u);
    ASSERT_EQ(packed.size(), 2u);
    for (size_t i = 0; i < 2; ++i) {
      EXPECT_NEAR(packed[i].x, loose[i].x, 1e-3f);
      EXPECT_NEAR(packed[i].y, loose[i].y, 1e-3f);
    }
  }
}

TEST_F(PictureTest, MissingImageDrawsNothing) {
  ZelGuiGraphic g;
  g.Init("gfx/test/none.png", 0, 0, 1);
  EXPECT_TRUE(g.sprite == nullptr || g.sprite->image == nullptr);
  EXPECT_TRUE(g.size.EqualsXY(0, 0));
  g.DrawAll(Layer("hud"));
  EXPECT_TRUE(RecordsOf(DrawOp::Image).empty());
}

TEST_F(PictureTest, SvgObjectsBecomeRootAndChildren) {
  ZelGuiSVG s;
  s.InitFromPath("gfx/test/three", "", 10, 10, 1);
  ASSERT_TRUE(s.sprite);
  EXPECT_EQ(s.path, "gfx/test/three");
  // The size is the drawing's stated 100 x 50, not the 50 x 10 that its squares reach.
  EXPECT_TRUE(s.size.EqualsXY(100, 50));
  ASSERT_EQ(s.sprite->Children().size(), 2u);
  EXPECT_FLOAT_EQ(s.sprite->color.rgb.x, 1);
  EXPECT_FLOAT_EQ(s.sprite->Children()[0]->color.rgb.y, 1);
  EXPECT_FLOAT_EQ(s.sprite->Children()[1]->color.rgb.z, 1);
  // Handle at the centre: the first square starts at (-50, -25).
  EXPECT_FLOAT_EQ(s.sprite->minX, -50);
  EXPECT_FLOAT_EQ(s.sprite->minY, -25);
  s.DrawAll(Layer("hud"));
  auto tris = RecordsOf(DrawOp::Triangles);
  ASSERT_EQ(tris.size(), 6u);  // two per square
  // Drawn with its origin at the element's centre (60, 35): red first.
  EXPECT_FLOAT_EQ(tris[0].r, 1);
  EXPECT_FLOAT_EQ(tris[0].g, 0);
  // The red square's left edge lies 50 left of the centre at x = 60, which gives 10.
  float minX = 1e9f;
  for (const auto& v : tris[0].vertices) minX = std::min(minX, v.x);
  EXPECT_FLOAT_EQ(minX, 10);
}

TEST_F(PictureTest, SvgErrorsLeaveNoPicture) {
  ZelGuiSVG s;
  s.InitFromSvg(nullptr, 0, 0);
  EXPECT_EQ(s.path, "");
  s.LoadByPath("", "", 1);
  EXPECT_EQ(s.path, "");
  EXPECT_FALSE(s.sprite);
  // The whole log is compared, so one error per bad call and nothing else is accepted.
  EXPECT_EQ(logLines, (std::vector<std::string>{"ERROR: tried to set gui element to a null svg",
                                                "ERROR: tried to set gui element to an empty svg path"}));
  s.DrawAll(Layer("hud"));
  EXPECT_TRUE(rec.backend.Records().empty());
}

TEST_F(PictureTest, HandedInPictureAndLoaderHook) {
  auto picture = std::make_shared<PolySprite>();
  picture->SetPolygon({0, 0, 8, 0, 8, 4});
  // The bounds of this triangle, 8 x 4, become the element's size below.
  picture->ComputeBounds();
  ZelGuiSVG s;
  s.InitFromSvg(picture, 0, 0);
  EXPECT_EQ(s.path, "manually-set");
  EXPECT_TRUE(s.size.EqualsXY(8, 4));

  // Any extension asks the image cache for the ".png" of that name.
  logLines.clear();
  ZelGuiGraphic g;
  g.Init("gfx/test/pic.jpg", 0, 0, 1);
  EXPECT_EQ(logLines, std::vector<std::string>{"loading gfx : 'gfx/test/pic.png'"});
  ASSERT_TRUE(g.sprite);
  EXPECT_EQ(g.sprite->image, LoadImageAsset("gfx/test/pic.png"));
}

}  // namespace
