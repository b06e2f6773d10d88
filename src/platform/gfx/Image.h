#pragma once
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "platform/gfx/Texture.h"

// A rectangle of a texture with a handle (the point drawn at the origin).
// Several images may share one texture (frames of a strip, sub-images).
class Image {
 public:
  // Loads a PNG (or any stb_image format) through the game's file paths.
  // The handle is a fraction of the size ((0.5, 0.5) is the centre).
  // nullptr, and one reported line, when the file is missing or unreadable.
  static std::unique_ptr<Image> Load(const std::string& path, float handleX = 0.5f, float handleY = 0.5f,
                                     uint32_t flags = kTextureFilter | kTextureMipmap);
  // Loads a horizontal strip of `frames` equally wide frames, each with the
  // handle. Empty (and reported) on failure or when frames < 1.
  static std::vector<std::unique_ptr<Image>> LoadFrames(const std::string& path, int frames, float handleX = 0.5f,
                                                        float handleY = 0.5f,
                                                        uint32_t flags = kTextureFilter | kTextureMipmap);
  // A blank image that can be a render target.
  static std::unique_ptr<Image> CreateTarget(int width, int height, float handleX = 0, float handleY = 0,
                                             uint32_t flags = kTextureFilter);
  // An image of the given RGBA8 pixels (top row first).
  static std::unique_ptr<Image> FromPixels(int width, int height, const uint8_t* rgba, float handleX = 0,
                                           float handleY = 0, uint32_t flags = kTextureFilter);
  // An image on a texture's rectangle (x, y, w, h in texture pixels).
  Image(std::shared_ptr<Texture> texture, int x, int y, int width, int height, float handleX, float handleY);

  // A new image showing a rectangle of this one, sharing the texture.
  std::unique_ptr<Image> SubImage(int x, int y, int width, int height, float handleX = 0, float handleY = 0) const;

  int Width() const { return width_; }
  int Height() const { return height_; }
  // The handle in pixels from the top-left corner.
  float HandleX() const { return handleX_; }
  float HandleY() const { return handleY_; }
  // Sets the handle as fractions of the size.
  void SetHandle(float fx, float fy);
  // Texture coordinates of the rectangle.
  float S0() const { return s0_; }
  float T0() const { return t0_; }
  float S1() const { return s1_; }
  float T1() const { return t1_; }
  // Where the rectangle sits in its texture.
  int TextureX() const { return x_; }
  int TextureY() const { return y_; }
  const std::shared_ptr<Texture>& GetTexture() const { return texture_; }
  uint32_t TextureId() const { return texture_ ? texture_->Id() : 0; }
  // The path it was loaded from ("" for made images).
  const std::string& Path() const { return path_; }
  // Replaces pixels from 32-bit values with red in the low byte and alpha
  // in the high byte; (x, y) relative to this image, clipped to it.
  void WritePixels(int x, int y, int width, int height, const uint32_t* pixels);

 private:
  std::shared_ptr<Texture> texture_;
  int x_ = 0, y_ = 0, width_ = 0, height_ = 0;
  float handleX_ = 0, handleY_ = 0;
  float s0_ = 0, t0_ = 0, s1_ = 1, t1_ = 1;
  std::string path_;
};
