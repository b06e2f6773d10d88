#pragma once
#include <cstdint>
#include <memory>

class GfxBackend;

// Texture flags, shared with Image.
enum TextureFlags : uint32_t {
  kTextureFilter = 1,  // linear filtering (else nearest)
  kTextureMipmap = 2,  // mipmaps for minification
  kTextureClamp = 4,   // clamp to edge (else repeat where the device allows)
  kTextureTarget = 8,  // can be drawn into
};

// A texture on the installed backend, released when the last owner drops
// it. Images and materials share textures through std::shared_ptr.
class Texture {
 public:
  // A texture of w x h RGBA8 pixels (top row first), or nullptr when the
  // backend cannot make it. Null pixels give transparent black.
  static std::shared_ptr<Texture> Create(int width, int height, const uint8_t* rgba, uint32_t flags);
  ~Texture();
  Texture(const Texture&) = delete;
  Texture& operator=(const Texture&) = delete;

  uint32_t Id() const { return id_; }
  int Width() const { return width_; }
  int Height() const { return height_; }
  uint32_t Flags() const { return flags_; }
  // The framebuffer that draws into this texture, made on first use; 0 when
  // the texture is not a target or the backend refuses.
  uint32_t RenderTarget();
  // Replaces a rectangle of pixels (RGBA8, top row first), clipped to the texture.
  void Write(int x, int y, int w, int h, const uint8_t* rgba);

 private:
  Texture() = default;
  // Whether the installed backend is the one that made this texture.
  bool OnItsBackend() const;
  uint64_t backendSerial_ = 0;
  uint32_t id_ = 0;
  uint32_t target_ = 0;
  int width_ = 0, height_ = 0;
  uint32_t flags_ = 0;
};
