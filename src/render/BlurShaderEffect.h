#pragma once
#include <memory>

#include "platform/gfx/Shader.h"
#include "render/ShaderEffect.h"

// The separable blur's program, read from "shaders/blur7shader.glsl".
class BlurShader : public Shader {
 public:
  // "ColorTexture" a shared opaque white texture, "SizeX" 1024, "SizeY" 768,
  // "DirectionX" 1, "DirectionY" 0.
  void SetDefaults(Material& material) const override;
  // Reads and builds the shader file. False (and reported) when it is
  // missing or does not compile; the shader stays invalid then.
  bool Load();
};

// Blurs an image on reduced copies: down to 1/downscale, `passes` times
// horizontally and vertically, then back up to the target.
class BlurShaderEffect : public ShaderEffect {
 public:
  BlurShaderEffect();
  ~BlurShaderEffect() override;
  void SetDownscale(float f);
  void SetDirection(float x, float y);
  void SetSize(float x, float y);
  void Render(Image* source, Image* target) override;

  float downscale = 4.0f;         // the blur works on images this many times smaller
  int passes = 3;                 // horizontal and vertical pass pairs
  std::unique_ptr<Image> imageA;  // reduced-size targets, made at the first render
  std::unique_ptr<Image> imageB;

 private:
  // One quad covering (0, 0)-(w, h) of the shader canvas's target.
  void DrawQuad(float w, float h, const Image* image);
};
