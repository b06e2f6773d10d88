// The game's one asset path, through the whole application without a
// window: start-up puts the packed pieces into the shared caches, sprites,
// GUI images and GUI drawings find them there, and the developer key F4
// empties the caches so that changed files are read again.
#include <gmock/gmock.h>

#include "GuiTestKit.h"
#include "app/files/Assets.h"
#include "app/Dendrell.h"
#include "app/services/ShellAdapters.h"
#include "gui/widgets/ZelGuiGraphic.h"
#include "gui/widgets/ZelGuiSVG.h"
#include "platform/gfx/Image.h"
#include "render/DrawLayer.h"
#include "render/sprites/GraphicSprite.h"
#include "render/sprites/PolySprite.h"
#include "render/SceneAssetsServices.h"
#include "support/HeadlessDriver.h"

namespace {

using testing::Contains;
using testing::Not;

constexpr int kF4 = 115;
constexpr const char* kPackedPicture = "gfx/packed/egg.png";
constexpr const char* kPackedDrawing = "gfx/packed/shape.svg";
constexpr const char* kDrawing = R"(<svg width="30" height="20"><rect width="30" height="20" fill="#ff0000"/></svg>)";

class AssetPathTest : public guitest::GuiTest {
 protected:
  void SetUp() override {
    GuiTest::SetUp();
    // The packs hold a picture and a drawing that exist nowhere as loose files.
    roots.WriteData("mungedPNG.png", guitest::PngBytes(32, 16));
    roots.WriteData("mungedPNGMap.csv", std::string("name,x,y,w,h\n") + kPackedPicture + ",16,0,12,10");
    roots.WriteData("mungedSVG.txt", kDrawing);
    roots.WriteData("mungedSVGMap.csv",
                    std::string("name,start,length\n") + kPackedDrawing + ",0," + std::to_string(strlen(kDrawing)));
    roots.WriteData("notes.txt", "first");
    app.services.assets = &assets;
    app.services.input = &input;
    app.userDataFolder = roots.User() + "internal";
  }
  void InitialiseAll() {
    for (int n = 0; !app.initialised && n < 100; ++n) driver.Updates(1);
    ASSERT_TRUE(app.initialised);
  }
  int Count(const std::string& line) const {
    return static_cast<int>(std::count(logLines.begin(), logLines.end(), line));
  }

  SceneAssetsServices assets;
  KeyCursorInput input{shared.Objects()};
  Dendrell app;
  HeadlessDriver driver{app, 800, 600};
};

TEST_F(AssetPathTest, PackedPiecesShowEverywhereAndF4ReadsChangedFilesAgain) {
  InitialiseAll();
  const ImageRef piece = LoadImageAsset(kPackedPicture);
  ASSERT_TRUE(piece);
  EXPECT_EQ(piece->GetTexture(), LoadImageAsset("mungedPNG.png")->GetTexture()) << "a piece of the sheet";

  // A sprite and a GUI image show the piece; a GUI drawing shows the packed drawing.
  auto sprite = GraphicSprite::New(kPackedPicture, false);
  EXPECT_EQ(sprite->image, piece);
  ZelGuiGraphic graphic;
  graphic.Init(kPackedPicture, 0, 0, 2);
  ASSERT_TRUE(graphic.sprite);
  EXPECT_EQ(graphic.sprite->image, piece);
  EXPECT_TRUE(graphic.size.EqualsXY(24, 20));
  ZelGuiSVG drawing;
  drawing.InitFromPath(kPackedDrawing, "", 0, 0, 1);
  ASSERT_TRUE(drawing.sprite);
  EXPECT_TRUE(drawing.size.EqualsXY(30, 20));
  EXPECT_GT(drawing.sprite->triangleCount, 0);
  for (const char* loose : {"loading gfx : 'gfx/packed/egg.png'", "loading txt : 'gfx/packed/shape.svg'"}) {
    EXPECT_THAT(logLines, Not(Contains(loose))) << "no file was looked for";
  }
  rec.backend.Forget();
  DrawLayer layer;
  sprite->Draw(&layer);
  ASSERT_EQ(rec.backend.Records().size(), 1u);
  EXPECT_EQ(rec.backend.Records()[0].image, piece.get());

  // A missing file gives its lines once.
  logLines.clear();
  for (int i = 0; i < 2; ++i) LoadImageAsset("gfx/none.png");
  EXPECT_EQ(Count("loading gfx : 'gfx/none.png'"), 1);
  EXPECT_EQ(Count("  >>> FAILURE!"), 1);

  // A changed loose text is read again only after F4, which also drops the
  // packed pieces; a sprite that shows one keeps it.
  EXPECT_EQ(LoadTextAsset("notes.txt"), "first");
  roots.WriteData("notes.txt", "second");
  EXPECT_EQ(LoadTextAsset("notes.txt"), "first");
  driver.Tap(kF4);
  driver.Updates(1);
  EXPECT_THAT(logLines, Contains("--CLEARING CACHES--"));
  EXPECT_EQ(LoadTextAsset("notes.txt"), "second");
  EXPECT_EQ(LoadImageAsset(kPackedPicture), nullptr);
  rec.backend.Forget();
  sprite->Draw(&layer);
  ASSERT_EQ(rec.backend.Records().size(), 1u);
  EXPECT_EQ(rec.backend.Records()[0].image, sprite->image.get());
}

}  // namespace
