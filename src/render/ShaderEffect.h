#pragma once
#include <memory>

class Canvas;
class Image;
class Material;
class Shader;
class Texture;

// A full-screen pass the game canvas can run over its lower layers: they
// are rendered into one screen-sized image, the effect turns it into a
// second one, which is drawn on the screen before the remaining layers.
class ShaderEffect {
 public:
  ShaderEffect();
  virtual ~ShaderEffect();
  ShaderEffect(const ShaderEffect&) = delete;
  ShaderEffect& operator=(const ShaderEffect&) = delete;

  // Makes the shared ShaderCanvas when missing and a material for the shader (not owned).
  void Init(const Shader* shader);
  // The material's "ColorTexture".
  void SetTexture(std::shared_ptr<Texture> texture);
  // Draws `source` through the material into `target` in one quad.
  virtual void Render(Image* source, Image* target);

  int cutoff = 40;                     // layers with priority up to this go through the effect
  std::unique_ptr<Material> material;  // the shader and its parameters; none before Init

 protected:
  // One quad of w x h through the material on ShaderCanvas, its texture
  // spread over the whole quad.
  void DrawMaterialQuad(float w, float h);
};

// The one canvas every effect draws its off-screen passes with; made by the
// first ShaderEffect::Init and kept by the current AppState.
std::unique_ptr<Canvas>& ShaderCanvas();
