#include "gui/title/MainMenuAnim.h"

#include <algorithm>
#include <cmath>
#include <numbers>

#include "app/Options.h"
#include "geometry/Angles.h"
#include "app/AppState.h"
#include "app/SharedObjects.h"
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

bool PrideOn() { return Shared().options && Shared().options->GetBool("trans_pride"); }

}  // namespace

MainMenuAnim::MainMenuAnim() = default;
MainMenuAnim::~MainMenuAnim() = default;

ZelGuiGraphic* MainMenuAnim::Picture(const std::string& name, float x, float y, float scale, bool join) {
  owned_.push_back(std::make_unique<ZelGuiGraphic>());
  ZelGuiGraphic* g = owned_.back().get();
  g->Init(std::string(kFolder) + name, x, y, scale, join ? &elements : nullptr);
  g->centred = true;
  return g;
}

float MainMenuAnim::IslandScaleFor(float screenWidth) const {
  // A missing island picture has width 0: keep the pictures at their size.
  if (!(islandWidth > 0)) return 1;
  return screenWidth * islandWidthFraction / islandWidth;
}

void MainMenuAnim::CoverWithShades(const Vector2& screen) {
  // At least scale 1; more only when the window outgrows the picture.
  auto cover = [](ZelGuiGraphic* shade, float width, float height) {
    const Image* image = shade->sprite ? shade->sprite->image.get() : nullptr;
    if (image == nullptr || image->Width() <= 0 || image->Height() <= 0) return;
    const float s = std::max({1.0f, width / (static_cast<float>(image->Width()) * shade->stretchX),
                              height / static_cast<float>(image->Height())});
    if (s != shade->scale) shade->SetScale(s);
  };
  cover(shadeTop, screen.x, screen.y * (1 - bandFraction));
  cover(shadeBottom, screen.x, 0);
  shadeBottom->SetPosition(0, -shadeBottom->size.y);
}

void MainMenuAnim::Build() {
  const Vector2 screen = GuiDeviceSize();

  ownedBand_ = std::make_unique<ZelGuiShape>();
  band = ownedBand_.get();
  band->Init(0, 0, static_cast<int>(screen.x), static_cast<int>(screen.y * bandFraction), 0, &elements);
  band->centred = false;
  band->stretchWidth = true;
  band->stretchHeight = true;
  band->stretchFraction = {1, bandFraction};
  band->colour.SetHex(0x463634);

  island = Picture("island.png", 0, 0, 1, false);
  islandWidth = island->size.x;
  island->SetParent(band, 2, 4, 0);
  islandScale = IslandScaleFor(screen.x);
  island->SetScale(islandScale);

  // A strip widened to the shades' width (a picture already that wide
  // keeps its own).
  auto widen = [](ZelGuiGraphic* shade) {
    const Image* image = shade->sprite ? shade->sprite->image.get() : nullptr;
    if (image == nullptr || image->Width() <= 0) return;
    shade->stretchX = std::max(1.0f, kShadeWidth / static_cast<float>(image->Width()));
    shade->RefreshSize();
  };
  shadeTop = Picture("shade_top.png", 0, 0, 1, true);
  widen(shadeTop);
  shadeTop->centred = false;  // the shades lie along the screen's edges
  shadeTop->SetParent(band, -1, 4, 0);

  shadeBottom = Picture("shade_bottom.png", 0, 0, 1, true);
  widen(shadeBottom);
  shadeBottom->centred = false;
  shadeBottom->SetPosition(0, -shadeBottom->size.y);
  shadeBottom->SetAnchor(-1, 5, 0);
  shadeBottom->SetAnchorFactorY(1);
  CoverWithShades(screen);

  sunset = Picture("sunset.png", 0, 0, islandScale, true);
  sunset->SetParent(band, 2, 4, 0);
  sunset->SetPosition(0, -sunset->size.y * 0.5f);

  elements.push_back(island);

  for (int i = 0; i < kCloudCount; ++i) {
    ZelGuiGraphic* cloud = Picture("clouds_" + std::to_string(i) + ".png", 0, 0, islandScale, true);
    cloud->SetParent(band, 2, 2, 0);
    cloud->position.y += static_cast<float>(i - 2) * 0.05f * cloud->size.y;
    clouds[static_cast<size_t>(i)] = cloud;
  }

  islandShadow = Picture("island_shadow.png", 0, 0, islandScale, true);
  islandShadow->SetParent(island, 2, 2, 0);
  islandShadow->SetPosition(0, 0.45f * islandShadow->size.y);

  swingTimer = NewTimer(kSwingMs, true);
  swingTimer.SetProgress(0.25f);

  logoScale = std::clamp(static_cast<float>(static_cast<int>(screen.y) / 1000), 0.5f, 1.0f);

  logo = Picture("logo_quillon.png", 0, 0, logoScale, true);
  logo->SetAnchor(5, 5, 0);
  logo->SetAnchorFactor(0.5f, 0.35f);
  logo->AddButton(false);
  logo->button->InitDefaultSounds();

  egg = Picture("logo_egg.png", 0, 0, logoScale, true);
  egg->SetParent(logo, 2, 2, 0);

  creature = Picture("logo_creature.png", 7, 7, logoScale, true);
  creature->SetParent(egg, 2, 2, 0);

  title = Picture("title.png", 0, 0, logoScale, true);
  title->SetParent(logo, 2, 4, 60);
}

void MainMenuAnim::Update(ZelCanvas& canvas) {
  const Vector2 screen = GuiDeviceSize();
  const PulseTimers& pulses = appState->pulses;
  const float S = pulses.pulseSlow, M = pulses.pulseMedium, Mu = pulses.pulseMediumUnit;

  const float s = IslandScaleFor(screen.x);
  if (s != islandScale) {
    islandScale = s;
    island->SetScale(s);
    sunset->SetScale(s);
    for (ZelGuiGraphic* cloud : clouds) cloud->SetScale(s);
    logoScale = 0.5f;
    for (ZelGuiGraphic* g : {logo, egg, creature, title}) g->SetScale(0.5f);
    islandShadow->SetScale(s);
    islandShadow->SetPosition(0, 0.45f * islandShadow->size.y);
  }
  CoverWithShades(screen);

  const std::array<float, kCloudCount> drift = {5 * M, 12 * S + 5 * M, 9 * S * S - 2 * M, 4 * M * M - 12 * S, -5 * S};
  for (int i = 0; i < kCloudCount; ++i) clouds[static_cast<size_t>(i)]->offset.x = 2.5f * drift[static_cast<size_t>(i)];

  islandShadow->SetScale(island->scale + 0.03f * Mu);
  islandShadow->offset.y = 3 * M;

  swingTimer.Update();
  const float p = swingTimer.Progress();
  const float r = 180.0f * std::sin(kTwoPi * p);
  logo->rotation = r;
  const float k = (1 - std::cos(r * kDegToRad)) / 2;

  egg->SetPosition(0, egg->size.y * (0.76f * k - 0.42f));
  egg->SetScale(logo->scale - 0.09f + 0.09f * k);
  logo->SetPosition(0, 0.15f * logo->size.y * k);

  creature->SetScale(egg->scale + 0.025f * M);
  creature->rotation = 2 * appState->pulses.pulseFast;

  title->SetScale(title->scale + 0.0001f * S);

  if (PrideOn()) {
    for (int i = 0; i < kCloudCount; ++i) {
      ZelGuiGraphic* cloud = clouds[static_cast<size_t>(i)];
      if (!cloud->sprite) continue;
      Vector3 hsl = ZelColor(1, 0.5f, 0.5f).ToHsl();
      hsl.x += std::sin(kTwoPi * 0.25f * static_cast<float>(i) * p);
      if (hsl.x < 0 || hsl.x > 1) hsl.x -= std::floor(hsl.x);
      hsl.y = std::clamp(hsl.y, 0.0f, 1.0f);
      hsl.z = std::clamp(hsl.z, 0.0f, 1.0f);
      ZelColor c;
      c.SetHsl(hsl.x, hsl.y, hsl.z);
      cloud->sprite->color.rgb = c.rgb;
      cloud->sprite->blendMode = SpriteBlend::Additive;
    }
    if (sunset->sprite) sunset->sprite->tint = ZelColor(1, 0, 0.8f, std::sin(kTwoPi * p));
  }

  UpdateGuiList(canvas, elements);
}

void MainMenuAnim::Draw(DrawLayer& layer) {
  for (ZelGuiElement* element : elements) element->DrawAll(layer);
  if (!PrideOn() || !egg->sprite) return;
  egg->DrawAll(layer);
  egg->sprite->blendMode = SpriteBlend::Additive;
  egg->sprite->color.rgb = {1, 0, 0.9f};
  egg->DrawAll(layer);
  egg->sprite->color.rgb = {1, 1, 1};
  egg->sprite->blendMode = SpriteBlend::Alpha;
  creature->DrawAll(layer);
}
