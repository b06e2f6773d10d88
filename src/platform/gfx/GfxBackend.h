#pragma once
#include <cstdint>
#include <string>

#include "platform/gfx/GfxTypes.h"

class Material;
class DrawRecorder;

// One batched draw as it reaches the backend: one primitive kind, one
// texture, one blend mode, one material (shader and parameters).
struct DrawCall {
  PrimitiveKind kind = PrimitiveKind::Triangles;
  const GfxVertex* vertices = nullptr;
  uint32_t count = 0;
  uint32_t texture = 0;  // 0: the backend's plain white texture
  BlendMode blend = BlendMode::Alpha;
  const Material* material = nullptr;  // nullptr: the default textured shader
  float projection[16] = {};           // column-major, maps drawing units to clip space
};

// The device under the 2D rendering layer. The real backend speaks OpenGL ES
// 2.0; the recording backend keeps every call for tests. Ids are never 0.
class GfxBackend {
 public:
  GfxBackend() : serial_(NextSerial()) {}
  GfxBackend(const GfxBackend&) : serial_(NextSerial()) {}
  GfxBackend& operator=(const GfxBackend&) { return *this; }
  virtual ~GfxBackend() = default;

  // Tells backends apart over the whole run, where an address cannot: a new
  // backend may be made where a freed one stood. What a backend made is
  // given back only to that backend.
  uint64_t Serial() const { return serial_; }

  // A texture of w x h RGBA8 pixels (top row first); null pixels leave it
  // transparent black. flags are the Image flags. 0 when it cannot be made.
  virtual uint32_t CreateTexture(int w, int h, const uint8_t* rgba, uint32_t flags) = 0;
  // Replaces a rectangle of a texture's pixels (top row first).
  virtual void UpdateTexture(uint32_t texture, int x, int y, int w, int h, const uint8_t* rgba) = 0;
  virtual void DeleteTexture(uint32_t texture) = 0;

  // A framebuffer that draws into the texture; 0 when it cannot be made.
  virtual uint32_t CreateRenderTarget(uint32_t texture) = 0;
  virtual void DeleteRenderTarget(uint32_t target) = 0;
  // Where drawing goes from now on: a render target, or 0 for the window.
  virtual void BindRenderTarget(uint32_t target) = 0;

  // Pixel rectangles in the bound target's own rows (row 0 at the bottom).
  virtual void SetViewport(int x, int y, int w, int h) = 0;
  virtual void SetScissor(int x, int y, int w, int h) = 0;
  virtual void Clear(float r, float g, float b, float a) = 0;

  // A program from GLSL text; 0 and the reason in `error` when it fails.
  virtual uint32_t CreateProgram(const std::string& vertexSource, const std::string& fragmentSource,
                                 std::string& error) = 0;
  virtual void DeleteProgram(uint32_t program) = 0;

  // Draws one batch into the bound target.
  virtual void Draw(const DrawCall& call) = 0;

  // Reads a rectangle of the bound target as RGBA8, bottom row first.
  // False (and nothing written) when the backend has no pixels.
  virtual bool ReadPixels(int x, int y, int w, int h, uint8_t* rgba) = 0;

  // The draw-list recorder when this backend records, else nullptr.
  virtual DrawRecorder* Recorder() { return nullptr; }

 private:
  static uint64_t NextSerial();
  uint64_t serial_;
};
