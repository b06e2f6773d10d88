/*
 * Decodes image files into textures and hands out rectangles on them. Load decodes, uploads and
 * wraps the whole texture; LoadFrames and SubImage then cut further rectangles without copying
 * pixels. Such pieces share ownership of one texture, so it outlives the image they were cut from,
 * and WritePixels on one shows in any other that overlaps it. A failed load is reported and gives
 * nullptr or an empty list, while CreateTarget and FromPixels return nullptr without a report of
 * their own.
 */
#include "platform/gfx/Image.h"

#include <stb/stb_image.h>

#include <algorithm>

#include "platform/files/Files.h"
#include "platform/gfx/Gfx.h"

namespace {

// Pixels are 4 bytes each, top row first, with no padding between rows.
struct Decoded {
  int width = 0, height = 0;
  std::vector<uint8_t> rgba;
};

// Fills `out` only on success; each failure reports one line.
bool Decode(const std::string& path, Decoded& out) {
  auto bytes = Files::LoadBytes(path);
  if (!bytes) {
    Gfx::Report("ERROR: could not read image '" + path + "'");
    return false;
  }
  // stb_image takes the length as an int, so a larger file cannot be passed on.
  if (bytes->empty() || bytes->size() > 0x7fffffff) {
    Gfx::Report("ERROR: could not decode image '" + path + "'");
    return false;
  }
  int w = 0, h = 0, channels = 0;
  // Reads just the header first, so an oversized image is refused before its pixels are allocated.
  // At the limit, 16384 x 16384 x 4 bytes is already 1 GiB.
  if (!stbi_info_from_memory(bytes->data(), static_cast<int>(bytes->size()), &w, &h, &channels) || w <= 0 || h <= 0 ||
      w > 16384 || h > 16384) {
    Gfx::Report("ERROR: could not decode image '" + path + "'");
    return false;
  }
  // The final 4 asks for RGBA whatever the file holds; `channels` still receives the file's own
  // count.
  stbi_uc* pixels = stbi_load_from_memory(bytes->data(), static_cast<int>(bytes->size()), &w, &h, &channels, 4);
  if (pixels == nullptr) {
    Gfx::Report("ERROR: could not decode image '" + path + "'");
    return false;
  }
  out.width = w;
  out.height = h;
  out.rgba.assign(pixels, pixels + static_cast<size_t>(w) * h * 4);
  stbi_image_free(pixels);
  return true;
}

}  // namespace

// Texture coordinates are fractions of the whole texture: x = 64 and width = 32 in a 256 wide
// texture give 0.25 to 0.375. Without a texture they keep their defaults of 0 to 1.
Image::Image(std::shared_ptr<Texture> texture, int x, int y, int width, int height, float handleX, float handleY)
    : texture_(std::move(texture)), x_(x), y_(y), width_(width), height_(height) {
  if (texture_) {
    const float tw = static_cast<float>(texture_->Width()), th = static_cast<float>(texture_->Height());
    s0_ = x / tw;
    t0_ = y / th;
    s1_ = (x + width) / tw;
    t1_ = (y + height) / th;
  }
  SetHandle(handleX, handleY);
}

// Stored in pixels: 0.5 on a width of 64 gives 32.
void Image::SetHandle(float fx, float fy) {
  handleX_ = fx * width_;
  handleY_ = fy * height_;
}

std::unique_ptr<Image> Image::Load(const std::string& path, float handleX, float handleY, uint32_t flags) {
  Decoded d;
  if (!Decode(path, d)) return nullptr;
  auto texture = Texture::Create(d.width, d.height, d.rgba.data(), flags);
  if (!texture) {
    Gfx::Report("ERROR: could not make a texture for image '" + path + "'");
    return nullptr;
  }
  auto image = std::make_unique<Image>(std::move(texture), 0, 0, d.width, d.height, handleX, handleY);
  image->path_ = path;
  return image;
}

std::vector<std::unique_ptr<Image>> Image::LoadFrames(const std::string& path, int frames, float handleX, float handleY,
                                                      uint32_t flags) {
  std::vector<std::unique_ptr<Image>> result;
  if (frames < 1) {
    Gfx::Report("ERROR: image strip '" + path + "' asked for no frames");
    return result;
  }
  auto whole = Load(path, 0, 0, flags);
  if (!whole) return result;
  // Leftover columns on the right are ignored: 100 pixels in 3 frames gives 33 each, and column 99
  // is unused.
  const int frameWidth = whole->Width() / frames;
  if (frameWidth < 1) {
    Gfx::Report("ERROR: image strip '" + path + "' is narrower than its frame count");
    return result;
  }
  // `whole` goes away on return; the frames keep its texture alive.
  for (int i = 0; i < frames; ++i) {
    auto frame =
        std::make_unique<Image>(whole->texture_, i * frameWidth, 0, frameWidth, whole->Height(), handleX, handleY);
    frame->path_ = path;
    result.push_back(std::move(frame));
  }
  return result;
}

std::unique_ptr<Image> Image::CreateTarget(int width, int height, float handleX, float handleY, uint32_t flags) {
  // The target and clamp flags are added to whatever the caller passes; GlBackend makes no mipmaps
  // for a texture with the target flag.
  auto texture = Texture::Create(width, height, nullptr, flags | kTextureTarget | kTextureClamp);
  if (!texture) return nullptr;
  return std::make_unique<Image>(std::move(texture), 0, 0, width, height, handleX, handleY);
}

std::unique_ptr<Image> Image::FromPixels(int width, int height, const uint8_t* rgba, float handleX, float handleY,
                                         uint32_t flags) {
  auto texture = Texture::Create(width, height, rgba, flags);
  if (!texture) return nullptr;
  return std::make_unique<Image>(std::move(texture), 0, 0, width, height, handleX, handleY);
}

// Offsets add up through nested images: x = 10 in an image at 64 starts at texture column 74. The
// rectangle is not clipped to this image, so the caller must keep it inside.
std::unique_ptr<Image> Image::SubImage(int x, int y, int width, int height, float handleX, float handleY) const {
  auto sub = std::make_unique<Image>(texture_, x_ + x, y_ + y, width, height, handleX, handleY);
  sub->path_ = path_;
  return sub;
}

void Image::WritePixels(int x, int y, int width, int height, const uint32_t* pixels) {
  if (!texture_ || pixels == nullptr || width <= 0 || height <= 0) return;
  // Clip to this image's own rectangle before touching the shared texture.
  int x0 = std::max(x, 0), y0 = std::max(y, 0);
  // For x = -2 and width = 5 on a 10 wide image, columns 0 to 2 are written.
  int x1 = std::min(x + width, width_), y1 = std::min(y + height, height_);
  if (x0 >= x1 || y0 >= y1) return;
  const int cw = x1 - x0, ch = y1 - y0;
  std::vector<uint8_t> bytes(static_cast<size_t>(cw) * ch * 4);
  size_t k = 0;
  for (int row = y0; row < y1; ++row) {
    for (int col = x0; col < x1; ++col) {
      // Steps by the caller's full `width`, not the clipped one. In the example above, column 0
      // takes source column 2.
      const uint32_t p = pixels[static_cast<size_t>(row - y) * width + (col - x)];
      // Shifting gives red, green, blue, alpha in memory on any byte order.
      bytes[k++] = static_cast<uint8_t>(p);
      bytes[k++] = static_cast<uint8_t>(p >> 8);
      bytes[k++] = static_cast<uint8_t>(p >> 16);
      bytes[k++] = static_cast<uint8_t>(p >> 24);
    }
  }
  texture_->Write(x_ + x0, y_ + y0, cw, ch, bytes.data());
}
