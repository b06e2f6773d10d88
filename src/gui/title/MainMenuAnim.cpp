/*
 * Builds the title picture once and then moves it every update. Build places the pictures as a
 * tree of parents, so the island, sunset and clouds follow the band, and the egg, creature and
 * title follow the logo. Update first fits the scales to the window, then takes the sway from the
 * shared pulses and the swing from its own timer, and lays the elements out last. Build must run
 * before Update, which follows the pointers it sets. The order in which elements join the list is
 * the drawing order.
 */
#include "gui/title/MainMenuAnim.h"

#include <algorithm>
#include <cmath>
#include <numbers>

#include "app/Options.h"
#include "geometry/Angles.h"
#include "app/AppState.h"
#include "gui/GuiFrame.h"
#include "gui/widgets/ZelGuiButton.h"
#include "gui/widgets/ZelGuiGraphic.h"
#include "gui/widgets/ZelGuiShape.h"
#include "platform/gfx/Image.h"
#include "render/DrawLayer.h"
#include "render/sprites/GraphicSprite.h"

namespace {

constexpr int32_t kSwingMs = 50000;
constexpr float kTwoPi = 2.0f * std::numbers::pi_v<float>;

}  // namespace

MainMenuAnim::MainMenuAnim(MainMenuAnimReads reads) : reads_(reads) {}
// Defined here because the header only forward-declares the element types, and unique_ptr needs
// them complete to destroy them.
MainMenuAnim::~MainMenuAnim() = default;

bool MainMenuAnim::PrideOn() const { return reads_.objects.options && reads_.objects.options->GetBool("trans_pride"); }

// Keeps the picture alive as long as the animation and returns a plain pointer. With `join` false
// it stays out of the drawing list, so the caller can add it later at the right depth.
ZelGuiGraphic* MainMenuAnim::Picture(const std::string& name, float x, float y, float scale, bool join) {
  owned_.push_back(std::make_unique<ZelGuiGraphic>());
  ZelGuiGraphic* g = owned_.back().get();
  g->Init(std::string(kFolder) + name, x, y, scale, join ? &elements_ : nullptr);
  g->centred = true;
  return g;
}

float MainMenuAnim::IslandScaleFor(float screenWidth) const {
  // A missing island picture has width 0: keep the pictures at their size.
  if (!(islandWidth_ > 0)) return 1;
  // With an island 2400 pixels wide, a screen of 1920 gives 1920 * 0.92 / 2400 = 0.736.
  return screenWidth * islandWidthFraction_ / islandWidth_;
}

void MainMenuAnim::CoverWithShades(const Vector2& screen) {
  // At least scale 1; more only when the window outgrows the picture.
  auto cover = [](ZelGuiGraphic* shade, float width, float height) {
    const Image* image = shade->sprite ? shade->sprite->image.get() : nullptr;
    if (image == nullptr || image->Width() <= 0 || image->Height() <= 0) return;
    // A 64-pixel strip stretched 40 times is 2560 wide: a 3840 window needs scale 1.5, while a
    // 1920 one stays at 1 unless the height asks for more.
    const float s = std::max({1.0f, width / (static_cast<float>(image->Width()) * shade->stretchX),
                              height / static_cast<float>(image->Height())});
    if (s != shade->scale) shade->SetScale(s);
  };
  cover(shadeTop_, screen.x, screen.y * (1 - bandFraction_));
  cover(shadeBottom_, screen.x, 0);
  // Scaling changes the height, so the offset that lifts the shade by its own height is set again.
  shadeBottom_->SetPosition(0, -shadeBottom_->size.y);
}

void MainMenuAnim::Build() {
  const Vector2 screen = GuiDeviceSize();

  ownedBand_ = std::make_unique<ZelGuiShape>();
  band_ = ownedBand_.get();
  band_->Init(0, 0, static_cast<int>(screen.x), static_cast<int>(screen.y * bandFraction_), 0, &elements_);
  band_->centred = false;
  band_->stretchWidth = true;
  band_->stretchHeight = true;
  band_->stretchFraction = {1, bandFraction_};
  band_->colour.SetHex(0x463634);

  // Not joined yet: the top shade and the sunset must come earlier in the list for the island to
  // be drawn over them.
  island_ = Picture("island.png", 0, 0, 1, false);
  islandWidth_ = island_->size.x;
  island_->SetParent(band_, 2, 4, 0);
  islandScale_ = IslandScaleFor(screen.x);
  island_->SetScale(islandScale_);

  // A strip widened to the shades' width (a picture already that wide
  // keeps its own).
  auto widen = [](ZelGuiGraphic* shade) {
    const Image* image = shade->sprite ? shade->sprite->image.get() : nullptr;
    if (image == nullptr || image->Width() <= 0) return;
    shade->stretchX = std::max(1.0f, kShadeWidth / static_cast<float>(image->Width()));
    shade->RefreshSize();
  };
  shadeTop_ = Picture("shade_top.png", 0, 0, 1, true);
  widen(shadeTop_);
  shadeTop_->centred = false;  // the shades lie along the screen's edges
  shadeTop_->SetParent(band_, -1, 4, 0);

  shadeBottom_ = Picture("shade_bottom.png", 0, 0, 1, true);
  widen(shadeBottom_);
  shadeBottom_->centred = false;
  shadeBottom_->SetPosition(0, -shadeBottom_->size.y);
  shadeBottom_->SetAnchor(-1, 5, 0);
  shadeBottom_->SetAnchorFactorY(1);
  CoverWithShades(screen);

  sunset_ = Picture("sunset.png", 0, 0, islandScale_, true);
  sunset_->SetParent(band_, 2, 4, 0);
  sunset_->SetPosition(0, -sunset_->size.y * 0.5f);

  elements_.push_back(island_);

  for (int i = 0; i < kCloudCount; ++i) {
    ZelGuiGraphic* cloud = Picture("clouds_" + std::to_string(i) + ".png", 0, 0, islandScale_, true);
    cloud->SetParent(band_, 2, 2, 0);
    // The clouds are staggered around the middle one, from -0.1 to +0.1 of their own height.
    cloud->position.y += static_cast<float>(i - 2) * 0.05f * cloud->size.y;
    clouds_[static_cast<size_t>(i)] = cloud;
  }

  islandShadow_ = Picture("island_shadow.png", 0, 0, islandScale_, true);
  islandShadow_->SetParent(island_, 2, 2, 0);
  islandShadow_->SetPosition(0, 0.45f * islandShadow_->size.y);

  swingTimer_ = NewTimer(kSwingMs, true);
  // A quarter of the way in, the sine in Update is 1, so the swing begins at about 180 degrees and
  // not upright.
  swingTimer_.SetProgress(0.25f);

  // The division is on whole numbers, so the logo has two sizes here: a height of 999 gives 0,
  // clamped to 0.5, and 1000 or more gives 1.
  logoScale_ = std::clamp(static_cast<float>(static_cast<int>(screen.y) / 1000), 0.5f, 1.0f);

  logo_ = Picture("logo_quillon.png", 0, 0, logoScale_, true);
  logo_->SetAnchor(5, 5, 0);
  logo_->SetAnchorFactor(0.5f, 0.35f);
  logo_->AddButton(false);
  logo_->Button()->InitDefaultSounds();

  egg_ = Picture("logo_egg.png", 0, 0, logoScale_, true);
  egg_->SetParent(logo_, 2, 2, 0);

  creature_ = Picture("logo_creature.png", 7, 7, logoScale_, true);
  creature_->SetParent(egg_, 2, 2, 0);

  title_ = Picture("title.png", 0, 0, logoScale_, true);
  title_->SetParent(logo_, 2, 4, 60);
}

void MainMenuAnim::Update(ZelCanvas& canvas) {
  const Vector2 screen = GuiDeviceSize();
  const PulseTimers& pulses = reads_.pulses.Pulses();
  const float S = pulses.pulseSlow, M = pulses.pulseMedium, Mu = pulses.pulseMediumUnit;

  const float s = IslandScaleFor(screen.x);
  if (s != islandScale_) {
    islandScale_ = s;
    island_->SetScale(s);
    sunset_->SetScale(s);
    for (ZelGuiGraphic* cloud : clouds_) cloud->SetScale(s);
    logoScale_ = 0.5f;
    for (ZelGuiGraphic* g : {logo_, egg_, creature_, title_}) g->SetScale(0.5f);
    islandShadow_->SetScale(s);
    islandShadow_->SetPosition(0, 0.45f * islandShadow_->size.y);
  }
  CoverWithShades(screen);

  const std::array<float, kCloudCount> drift = {5 * M, 12 * S + 5 * M, 9 * S * S - 2 * M, 4 * M * M - 12 * S, -5 * S};
  for (int i = 0; i < kCloudCount; ++i)
    clouds_[static_cast<size_t>(i)]->offset.x = 2.5f * drift[static_cast<size_t>(i)];

  islandShadow_->SetScale(island_->scale + 0.03f * Mu);
  islandShadow_->offset.y = 3 * M;

  swingTimer_.Update();
  const float p = swingTimer_.Progress();
  const float r = 180.0f * std::sin(kTwoPi * p);
  logo_->rotation = r;
  // The angle runs between -180 and 180 degrees; k is 0 when the logo is upright and 1 when it is
  // upside down, whichever way it swung.
  const float k = (1 - std::cos(r * kDegToRad)) / 2;

  // As k goes from 0 to 1, the egg's offset goes from -0.42 to 0.34 of its height and its scale
  // grows by 0.09. The creature's scale below builds on the egg's, so the egg comes first.
  egg_->SetPosition(0, egg_->size.y * (0.76f * k - 0.42f));
  egg_->SetScale(logo_->scale - 0.09f + 0.09f * k);
  logo_->SetPosition(0, 0.15f * logo_->size.y * k);

  creature_->SetScale(egg_->scale + 0.025f * M);
  creature_->rotation = 2 * pulses.pulseFast;

  title_->SetScale(title_->scale + 0.0001f * S);

  if (PrideOn()) {
    for (int i = 0; i < kCloudCount; ++i) {
      ZelGuiGraphic* cloud = clouds_[static_cast<size_t>(i)];
      if (!cloud->sprite) continue;
      Vector3 hsl = ZelColor(1, 0.5f, 0.5f).ToHsl();
      hsl.x += std::sin(kTwoPi * 0.25f * static_cast<float>(i) * p);
      // Hue is a circle: -0.3 minus its floor of -1 becomes 0.7.
      if (hsl.x < 0 || hsl.x > 1) hsl.x -= std::floor(hsl.x);
      hsl.y = std::clamp(hsl.y, 0.0f, 1.0f);
      hsl.z = std::clamp(hsl.z, 0.0f, 1.0f);
      ZelColor c;
      c.SetHsl(hsl.x, hsl.y, hsl.z);
      cloud->sprite->color.rgb = c.rgb;
      cloud->sprite->blendMode = SpriteBlend::Additive;
    }
    if (sunset_->sprite) sunset_->sprite->tint = ZelColor(1, 0, 0.8f, std::sin(kTwoPi * p));
  }

  UpdateGuiList(canvas, elements_);
}

void MainMenuAnim::Draw(DrawLayer& layer) {
  for (ZelGuiElement* element : elements_) element->DrawAll(layer);
  if (!PrideOn() || !egg_->sprite) return;
  // Draws the egg again, then once more additively in magenta. The sprite goes back to white and
  // alpha blending for the next frame, and the creature is redrawn because the egg now covers it.
  egg_->DrawAll(layer);
  egg_->sprite->blendMode = SpriteBlend::Additive;
  egg_->sprite->color.rgb = {1, 0, 0.9f};
  egg_->DrawAll(layer);
  egg_->sprite->color.rgb = {1, 1, 1};
  egg_->sprite->blendMode = SpriteBlend::Alpha;
  creature_->DrawAll(layer);
}
