/*
 * Runs one image through a shader into another as a single textured quad. Init must come first: it
 * makes the canvas that effects share and this effect's own material. Render then points the
 * canvas at the target, hands the source's texture to the material, draws the quad and flushes it.
 */
#include "render/ShaderEffect.h"

#include "app/AppState.h"
#include "app/Log.h"
#include "platform/gfx/Canvas.h"
#include "platform/gfx/Image.h"
#include "platform/gfx/Material.h"

namespace {
struct SharedCanvas {
  static constexpr SharedSlot kSlot = SharedSlot::kShaderCanvas;
  std::unique_ptr<Canvas> canvas;
};
}  // namespace

std::unique_ptr<Canvas>& ShaderCanvas() { return appState->Owned<SharedCanvas>().canvas; }

ShaderEffect::ShaderEffect() = default;
ShaderEffect::~ShaderEffect() = default;

void ShaderEffect::Init(const Shader* shader) {
  // Later effects reuse the canvas, while each Init replaces the material and with it the
  // parameters set on it.
  if (!ShaderCanvas()) ShaderCanvas() = std::make_unique<Canvas>();
  material = std::make_unique<Material>(shader);
}

void ShaderEffect::SetTexture(std::shared_ptr<Texture> texture) {
  if (material) material->SetTexture("ColorTexture", std::move(texture));
}

void ShaderEffect::Render(Image* source, Image* target) {
  if (ErrorIf(!ShaderCanvas(), "SHADER HAS NULL CANVAS")) return;
  if (source == nullptr || target == nullptr || !material) return;
  Canvas& c = *ShaderCanvas();
  c.SetRenderTarget(target);
  c.Clear(0, 0, 0, 1);
  SetTexture(source->GetTexture());
  const float w = static_cast<float>(target->Width()), h = static_cast<float>(target->Height());
  c.SetViewport(0, 0, target->Width(), target->Height());
  // One unit is one target pixel, so the w x h quad covers the target exactly.
  c.SetProjection2D(0, w, 0, h, -1, 1);
  c.SetBlendMode(BlendMode::Opaque);
  DrawMaterialQuad(w, h);
  c.Flush();
}

void ShaderEffect::DrawMaterialQuad(float w, float h) {
  Canvas& c = *ShaderCanvas();
  c.SetMaterial(material.get());
  c.BeginPrimitives(4);
  c.AddVertex(0, 0, 0, 0);
  c.AddVertex(w, 0, 1, 0);
  c.AddVertex(w, h, 1, 1);
  c.AddVertex(0, h, 0, 1);
  // Detaches the material so that the shared canvas keeps no pointer to it after this effect is
  // gone.
  c.SetMaterial(nullptr);
}
