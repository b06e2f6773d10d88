/*
 * Blurs an image by drawing it into a smaller target, running the blur shader back and forth
 * between two targets of that size, and stretching the result over the final target. Render drives
 * this and sets size, direction and input texture before the quads that use them. The two reduced
 * targets are kept between renders and made again when the reduced size changes.
 */
#include "render/BlurShaderEffect.h"

#include <cmath>

#include "app/AppState.h"
#include "app/files/Assets.h"
#include "app/Log.h"
#include "platform/files/Files.h"
#include "platform/gfx/Canvas.h"
#include "platform/gfx/Image.h"
#include "platform/gfx/Material.h"
#include "platform/gfx/Texture.h"

namespace {

constexpr const char* kBlurFile = "shaders/blur7shader.glsl";

struct WhitePixel {
  static constexpr SharedSlot kSlot = SharedSlot::kWhitePixel;
  std::shared_ptr<Texture> texture;
};

const std::shared_ptr<Texture>& WhiteTexture() {
  std::shared_ptr<Texture>& white = appState->Owned<WhitePixel>().texture;
  // Made on the first call and kept in the app state, so later materials share the one texture.
  if (!white) {
    const uint8_t px[4] = {255, 255, 255, 255};
    white = Texture::Create(1, 1, px, 0);
  }
  return white;
}

// A whole number of pixels, 0 for anything not positive or not finite.
int WholePixels(float v) { return std::isfinite(v) && v >= 1 ? static_cast<int>(std::min(v, 16384.0f)) : 0; }

}  // namespace

void BlurShader::SetDefaults(Material& material) const {
  material.SetTexture("ColorTexture", WhiteTexture());
  material.SetScalar("SizeX", 1024);
  material.SetScalar("SizeY", 768);
  material.SetScalar("DirectionX", 1);
  material.SetScalar("DirectionY", 0);
}

bool BlurShader::Load() {
  const std::string text = LoadTextAsset(kBlurFile);
  if (ErrorIf(text.empty(), std::string("could not load ") + kBlurFile)) return false;
  return BuildFromSource(text);
}

BlurShaderEffect::BlurShaderEffect() = default;
BlurShaderEffect::~BlurShaderEffect() = default;

void BlurShaderEffect::SetDownscale(float f) {
  downscale = f;
  // This also resets the pass count, so a caller that wants another number sets passes afterwards.
  passes = 3;
}

void BlurShaderEffect::SetDirection(float x, float y) {
  // Without a material the values are dropped, not remembered for later.
  if (!material) return;
  material->SetScalar("DirectionX", x);
  material->SetScalar("DirectionY", y);
}

void BlurShaderEffect::SetSize(float x, float y) {
  if (!material) return;
  material->SetScalar("SizeX", x);
  material->SetScalar("SizeY", y);
}

void BlurShaderEffect::DrawQuad(float w, float h, const Image* image) {
  Canvas& c = *ShaderCanvas();
  if (image != nullptr) {
    // Takes the material off the canvas, so the image is copied as it is and not blurred.
    c.SetMaterial(nullptr);
    c.DrawImageRect(image, 0, 0, w, h, 0, 0, static_cast<float>(image->Width()), static_cast<float>(image->Height()));
  } else {
    DrawMaterialQuad(w, h);
  }
  // Render changes the target, direction or texture right after this call; flushing here has the
  // quad drawn with the settings it was issued under.
  c.Flush();
}

void BlurShaderEffect::Render(Image* source, Image* target) {
  if (ErrorIf(!ShaderCanvas(), "SHADER HAS NULL CANVAS")) return;
  if (source == nullptr || target == nullptr || !material) return;
  Canvas& c = *ShaderCanvas();
  const float tw = static_cast<float>(target->Width()), th = static_cast<float>(target->Height());
  c.SetBlendMode(BlendMode::Opaque);
  const float sx = static_cast<float>(source->Width()) / downscale,
              sy = static_cast<float>(source->Height()) / downscale;
  // A 1024 by 768 source at downscale 4 gives 256 by 192. A width of 3 gives 0.75 and so 0 pixels,
  // and a downscale of 0 gives infinity, which also becomes 0.
  const int w = WholePixels(sx), h = WholePixels(sy);
  if (w < 1 || h < 1) {
    // Too small to reduce (or a bad downscale): no 0x0 targets, the image goes through unblurred.
    c.SetRenderTarget(target);
    c.Clear(0, 0, 0, 1);
    DrawQuad(tw, th, source);
    return;
  }
  const bool fits = imageA && imageB && imageA->Width() == w && imageA->Height() == h && imageB->Width() == w &&
                    imageB->Height() == h;
  if (!fits) {
    // Two targets are needed because a pass cannot read the texture it is drawing into.
    imageA = Image::CreateTarget(w, h);
    imageB = Image::CreateTarget(w, h);
  }
  if (!imageA || !imageB) return;
  const float rw = static_cast<float>(w), rh = static_cast<float>(h);
  c.SetRenderTarget(imageA.get());
  c.Clear(0, 0, 0, 1);
  DrawQuad(rw, rh, source);
  SetSize(rw, rh);
  // Each turn blurs horizontally from A to B, then vertically from B back to A. The result
  // therefore ends in imageA for any pass count; with 0 passes it is just the reduced copy.
  for (int i = 0; i < passes; ++i) {
    SetDirection(1, 0);
    SetTexture(imageA->GetTexture());
    c.SetRenderTarget(imageB.get());
    DrawQuad(rw, rh, nullptr);
    SetDirection(0, 1);
    SetTexture(imageB->GetTexture());
    c.SetRenderTarget(imageA.get());
    DrawQuad(rw, rh, nullptr);
  }
  c.SetRenderTarget(target);
  DrawQuad(tw, th, imageA.get());
}
