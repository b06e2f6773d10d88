#pragma once
#include <map>
#include <string>
#include <vector>

#include "platform/gfx/GfxBackend.h"

// The next smaller mipmap level of RGBA pixels (w x h): each side halved,
// rounded down and at least 1, each pixel the rounded mean of the 2 x 2
// pixels under it (of the pixels there are along a side of 1).
std::vector<uint8_t> HalveRgba(const uint8_t* rgba, int w, int h);

// The OpenGL ES 2.0 backend (through libepoxy). Make it and use it only
// while the window's GL context is current on this thread.
class GlBackend : public GfxBackend {
 public:
  GlBackend();
  ~GlBackend() override;

  uint32_t CreateTexture(int w, int h, const uint8_t* rgba, uint32_t flags) override;
  void UpdateTexture(uint32_t texture, int x, int y, int w, int h, const uint8_t* rgba) override;
  void DeleteTexture(uint32_t texture) override;
  uint32_t CreateRenderTarget(uint32_t texture) override;
  void DeleteRenderTarget(uint32_t target) override;
  void BindRenderTarget(uint32_t target) override;
  void SetViewport(int x, int y, int w, int h) override;
  void SetScissor(int x, int y, int w, int h) override;
  void Clear(float r, float g, float b, float a) override;
  uint32_t CreateProgram(const std::string& vertexSource, const std::string& fragmentSource,
                         std::string& error) override;
  void DeleteProgram(uint32_t program) override;
  void Draw(const DrawCall& call) override;
  bool ReadPixels(int x, int y, int w, int h, uint8_t* rgba) override;

  // False when the default program could not be built (no usable GL).
  bool IsUsable() const { return defaultProgram_ != 0; }

 private:
  struct ProgramInfo {
    std::map<std::string, int> uniforms;  // location per name, -1 when absent
  };
  int Uniform(uint32_t program, const std::string& name);
  void ApplyBlend(BlendMode mode);

  uint32_t defaultProgram_ = 0;
  uint32_t whiteTexture_ = 0;
  uint32_t vertexBuffer_ = 0;
  std::map<uint32_t, ProgramInfo> programs_;
  std::map<uint32_t, uint32_t> textureFlags_;
  int blend_ = -1;
  uint32_t boundProgram_ = 0;
};
