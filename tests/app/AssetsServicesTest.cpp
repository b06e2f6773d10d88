/*
 * Checks that the asset service fills the application state with slider drawings and button
 * sounds, switches and empties the caches, and unpacks packed texts. The fixture adds a service
 * and fake sound channels to the shared asset fixture, whose folders and captured log the tests
 * use. Log lines serve as the evidence: a load that logs nothing was answered by a cache.
 */
#include "app/services/AssetsServices.h"

#include <gtest/gtest.h>

#include "FakeSoundChannels.h"
#include "app/AssetsTestSupport.h"
#include "app/files/Assets.h"
#include "app/sound/SoundAsset.h"
#include "geometry/svg/SVG.h"

namespace {

class AssetsServicesTest : public AssetsTest {
 protected:
  AssetsServices service;
  FakeSoundChannels sound;
};

TEST_F(AssetsServicesTest, StartUpLoadsTheSlidersAndButtonSoundsThroughTheCaches) {
  // Only the end drawing and the hover sound are supplied. The other two drawings must still come
  // out non-null, as empty drawings, whereas a missing sound is null.
  roots.WriteData(AssetsServices::kSliderEnd, "<svg width=\"8\" height=\"4\"><rect width=\"8\" height=\"4\"/></svg>");
  sound.AddFile(AssetsServices::kButtonHover);
  service.LoadSliderDrawings();
  service.LoadButtonSounds();
  ASSERT_TRUE(shared.State().sliderEndSvg && shared.State().sliderEmptySvg && shared.State().sliderFillSvg);
  EXPECT_EQ(shared.State().sliderEndSvg->width, 8);
  // The same reference comes back for the path, so the state and the cache share one drawing.
  EXPECT_EQ(LoadSvgAsset(AssetsServices::kSliderEnd, 0, 0), shared.State().sliderEndSvg);
  ASSERT_TRUE(shared.State().buttonHoverSound);
  EXPECT_EQ(shared.State().buttonHoverSound->path, AssetsServices::kButtonHover);
  EXPECT_EQ(shared.State().buttonSelectSound, nullptr) << "a missing sound is none";
  EXPECT_TRUE(Errors().empty());
}

TEST_F(AssetsServicesTest, LoadsIntoTheStateItIsHanded) {
  AppState* const mine = &shared.State();
  AppState other;  // now the one in force
  FakeSoundChannels otherSound;
  otherSound.AddFile(AssetsServices::kButtonSelect);
  AssetsServices handed(mine);
  handed.LoadSliderDrawings();
  handed.LoadButtonSounds();
  // No slider files are written, so these are empty drawings. What counts is which state receives
  // them.
  EXPECT_TRUE(mine->sliderEmptySvg && mine->sliderFillSvg && mine->sliderEndSvg);
  EXPECT_TRUE(mine->buttonSelectSound);
  EXPECT_FALSE(other.sliderEndSvg || other.buttonSelectSound) << "the state in force is left alone";
}

TEST_F(AssetsServicesTest, TheDeveloperKeysSwitchAndClearTheCaches) {
  roots.WriteData("t.txt", "text");
  roots.WriteData("d.svg", "<svg width=\"2\" height=\"2\"/>");
  WritePng("i.png", 2, 2);
  sound.AddFile("s.ogg");
  auto loadAll = [] {
    LoadTextAsset("t.txt");
    LoadSvgAsset("d.svg", 0.5f, 0.5f);
    LoadImageAsset("i.png");
    LoadSoundAsset("s.ogg");
  };
  loadAll();
  log.lines.clear();
  loadAll();
  EXPECT_TRUE(log.lines.empty()) << "all four cached";

  // F3: caching off reads every file again, sounds included.
  SetAssetCaching(false);
  loadAll();
  EXPECT_EQ(Count("loading txt : 't.txt'"), 1);
  // A drawing's source is read as text, so its file access shows up as a txt line.
  EXPECT_EQ(Count("loading txt : 'd.svg'"), 1);
  EXPECT_EQ(Count("loading gfx : 'i.png'"), 1);
  EXPECT_EQ(Count("loading sfx : 's.ogg'"), 1);
  SetAssetCaching(true);

  // F4: the SVG, text and image caches are emptied; sounds stay.
  service.ClearSvgCache();
  service.ClearTextCache();
  service.ClearImageCache();
  log.lines.clear();
  loadAll();
  // The exact list also proves that no sfx line appeared. The drawing has both lines because its
  // text and its parsed form were each dropped.
  EXPECT_EQ(log.lines, (std::vector<std::string>{"loading txt : 't.txt'", "loading txt : 'd.svg'",
                                                 "processing svg : 'd.svg'", "loading gfx : 'i.png'"}));
}

TEST_F(AssetsServicesTest, PacksGoToTheTextCacheByKind) {
  roots.WriteData("mungedSVG.txt", "<svg/>");
  // The row cuts 6 characters from position 0, which is the whole of "<svg/>". No file gfx/x.svg
  // exists, so the silent load below can only come from the cache.
  roots.WriteData("mungedSVGMap.csv", "name,start,length\ngfx/x.svg,0,6");
  service.LoadMungedTexts("mungedSVG", "mungedSVGMap", true);
  log.lines.clear();
  EXPECT_EQ(LoadTextAsset("gfx/x.svg"), "<svg/>");
  EXPECT_TRUE(log.lines.empty());
}

}  // namespace
