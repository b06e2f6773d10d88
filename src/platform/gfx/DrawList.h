#pragma once
#include <cstdint>
#include <memory>
#include <string_view>
#include <vector>

#include "platform/gfx/GfxTypes.h"

class BitmapFont;
class Image;
class Material;
class Texture;
struct DrawRecord;

// A batched drawing surface: a current colour, alpha, blend mode, material
// and affine matrix (with a stack), and drawing operations whose vertices go
// through the matrix as they are added. Consecutive drawing with the same
// primitive kind, texture, blend mode and material extends one batch; a
// canvas renders the batches later, each as one draw call.
class DrawList {
 public:
  // Polygons draw only with this many vertices.
  static constexpr int kMinPolygonVertices = 3;
  static constexpr int kMaxPolygonVertices = 2340;

  DrawList();
  virtual ~DrawList();
  DrawList(const DrawList&) = delete;
  DrawList& operator=(const DrawList&) = delete;

  // Colour channels 0..1 (stored as given, clamped when packed) and alpha.
  void SetColor(float r, float g, float b);
  void SetColor(float r, float g, float b, float alpha);
  void SetAlpha(float alpha);
  float ColorR() const { return r_; }
  float ColorG() const { return g_; }
  float ColorB() const { return b_; }
  float Alpha() const { return alpha_; }
  void SetBlendMode(BlendMode mode) { blend_ = mode; }
  BlendMode GetBlendMode() const { return blend_; }
  // The material of later drawing (not owned); nullptr is the default shader.
  void SetMaterial(const Material* material) { material_ = material; }
  const Material* GetMaterial() const { return material_; }
  // The font of DrawText calls that name none (not owned).
  void SetFont(const BitmapFont* font) { font_ = font; }
  const BitmapFont* Font() const { return font_; }

  // The current matrix and its stack (64 deep; a push past the end wraps).
  const Affine2D& Matrix() const { return matrix_; }
  void SetMatrix(const Affine2D& m) { matrix_ = m; }
  void ResetMatrix() { matrix_ = Affine2D(); }
  void PushMatrix();
  void PopMatrix();
  void Translate(float x, float y) { matrix_.Translate(x, y); }
  void Rotate(float degrees) { matrix_.Rotate(degrees); }
  void Scale(float sx, float sy) { matrix_.Scale(sx, sy); }
  // Translate, then rotate (degrees), then scale.
  void TranslateRotateScale(float x, float y, float degrees, float sx, float sy);
  // Multiplies the current matrix by `m` (m applies first).
  void Transform(const Affine2D& m) { matrix_ = matrix_.Times(m); }

  // Primitives of `order` vertices (1 point, 2 line, 3 triangle, 4 quad)
  // built from the following AddVertex calls, with the current material.
  void BeginPrimitives(int order);
  void AddVertex(float x, float y, float u, float v);
  void DrawPoint(float x, float y);
  // A one-pixel line with texture coordinates (0, 0) and (1, 0).
  void DrawLine(float x1, float y1, float x2, float y2);
  void DrawTriangle(float x1, float y1, float x2, float y2, float x3, float y3);
  void DrawQuad(float x1, float y1, float x2, float y2, float x3, float y3, float x4, float y4);
  void DrawRect(float x, float y, float width, float height);
  // A convex polygon from flat coordinates (x0, y0, x1, y1, ...); `count`
  // is the number of vertices. Nothing outside 3..2340 vertices.
  void DrawPolygon(const float* xy, int count);
  // A filled oval inside the rectangle.
  void DrawOval(float x, float y, float width, float height);

  // An image with its handle at the origin. The three are overridable and
  // the others lead to them.
  virtual void DrawImage(const Image* image);
  // Push, translate, rotate, scale, DrawImage, pop.
  virtual void DrawImageTransformed(const Image* image, float x, float y, float degrees, float sx, float sy);
  // Push, translate, DrawImage, pop.
  virtual void DrawImageAt(const Image* image, float x, float y);
  // A rectangle (sx, sy, sw, sh) of the image, in its pixels, with its
  // top-left corner at (x, y); the handle is ignored.
  void DrawImageRect(const Image* image, float x, float y, float sx, float sy, float sw, float sh);
  // The same rectangle stretched to width x height.
  void DrawImageRect(const Image* image, float x, float y, float width, float height, float sx, float sy, float sw,
                     float sh);

  // Text (UTF-8) with its first line's top at y. alignX moves it left by
  // that fraction of each line's width (0 left, 0.5 centred, 1 right).
  // Without a font (and no list font) nothing is drawn.
  void DrawText(std::string_view text, float x, float y, float alignX = 0, const BitmapFont* font = nullptr);

  // Drops every batch; state and matrix stay.
  void Reset();
  bool IsEmpty() const { return ops_.empty(); }
  size_t BatchCount() const { return ops_.size(); }
  size_t VertexCount() const { return vertices_.size(); }

 protected:
  // One batch: a run of vertices sharing kind, texture, blend and material.
  struct Batch {
    PrimitiveKind kind;
    BlendMode blend;
    const Material* material;
    std::shared_ptr<Texture> texture;
    uint32_t first;
    uint32_t count;
  };
  // Appends `count` vertices to a batch of that kind and texture (a new one
  // when the key differs from the last batch), returning where to write.
  GfxVertex* Reserve(PrimitiveKind kind, const std::shared_ptr<Texture>& texture, uint32_t count);
  // Appends another list's batches, passing each vertex through `m`.
  void AppendBatches(const DrawList& other, const Affine2D* m);

  std::vector<GfxVertex> vertices_;
  std::vector<Batch> ops_;

 private:
  void EmitQuad(const std::shared_ptr<Texture>& texture, const float* xy, const float* uv);
  void EmitFan(const float* xy, int count);
  void EmitGlyphs(const BitmapFont& font, std::string_view text, float x, float y, float alignX);
  DrawRecord* BeginRecord(int op);
  void EndRecord();
  void UpdatePacked() { packed_ = PackRgba(r_, g_, b_, alpha_); }

  float r_ = 1, g_ = 1, b_ = 1, alpha_ = 1;
  uint32_t packed_ = 0xffffffffu;
  BlendMode blend_ = BlendMode::Alpha;
  const Material* material_ = nullptr;
  const BitmapFont* font_ = nullptr;
  Affine2D matrix_;
  static constexpr int kStackSize = 64;
  Affine2D stack_[kStackSize];
  int stackTop_ = 0;
  int order_ = 0;
  int pendingCount_ = 0;
  float pending_[4][4] = {};            // x, y, u, v of the primitive being built
  std::unique_ptr<DrawRecord> record_;  // the record being filled, while recording
  std::vector<float> scratch_;          // oval outline, reused
};
