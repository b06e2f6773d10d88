/*
 * Turns drawing calls into coloured, textured vertices grouped into batches. A shape sends its
 * corners through the current matrix on the CPU, takes room from Reserve and is written with the
 * packed colour of that moment, so later changes to colour or matrix leave earlier shapes alone.
 * Quads, polygons, ovals, images and glyphs all end up as triangles. While a recorder is
 * installed, a drawing call that passes its checks also fills one DrawRecord between BeginRecord
 * and EndRecord. Vertices and batches stay in drawing order until Reset.
 */
#include "platform/gfx/DrawList.h"

#include <algorithm>
#include <cmath>

#include "platform/gfx/BitmapFont.h"
#include "platform/gfx/DrawRecorder.h"
#include "platform/gfx/Gfx.h"
#include "platform/gfx/Image.h"
#include "platform/gfx/Texture.h"

namespace {
// Reserve takes the texture by reference, so untextured shapes share this empty pointer. Empty
// pointers compare equal, which lets such shapes merge into one batch.
const std::shared_ptr<Texture> kNoTexture;
}

// Defined here because the header only forward-declares DrawRecord, and record_ needs the complete
// type to delete it.
DrawList::DrawList() = default;
DrawList::~DrawList() = default;

// Keeps the current alpha. Every setter refreshes packed_, since vertices copy that value and not
// the four floats.
void DrawList::SetColor(float r, float g, float b) {
  r_ = r;
  g_ = g;
  b_ = b;
  UpdatePacked();
}

void DrawList::SetColor(float r, float g, float b, float alpha) {
  r_ = r;
  g_ = g;
  b_ = b;
  alpha_ = alpha;
  UpdatePacked();
}

void DrawList::SetAlpha(float alpha) {
  alpha_ = alpha;
  UpdatePacked();
}

void DrawList::PushMatrix() {
  // stackTop_ is the next free slot. The 65th push in a row lands on slot 0 again and overwrites
  // the oldest matrix.
  stack_[stackTop_] = matrix_;
  stackTop_ = (stackTop_ + 1) % kStackSize;
}

void DrawList::PopMatrix() {
  // Adding kStackSize first keeps the modulo from going negative: 0 steps back to 63.
  stackTop_ = (stackTop_ + kStackSize - 1) % kStackSize;
  matrix_ = stack_[stackTop_];
}

void DrawList::TranslateRotateScale(float x, float y, float degrees, float sx, float sy) {
  matrix_.Translate(x, y);
  matrix_.Rotate(degrees);
  matrix_.Scale(sx, sy);
}

// Returns nullptr when nobody records, so callers skip the cost of building a record. There is a
// single record_ per list, so a second BeginRecord before EndRecord would wipe the first; that is
// why the shapes share the Emit helpers, which do not record, instead of calling each other's Draw
// methods.
DrawRecord* DrawList::BeginRecord(int op) {
  if (Gfx::Recorder() == nullptr) return nullptr;
  if (!record_) record_ = std::make_unique<DrawRecord>();
  DrawRecord& r = *record_;
  // The last record was moved away by EndRecord, so every field is set back to its default before
  // the state is copied in.
  r = DrawRecord();
  r.op = static_cast<DrawOp>(op);
  r.r = r_;
  r.g = g_;
  r.b = b_;
  r.alpha = alpha_;
  r.blend = blend_;
  r.matrix = matrix_;
  r.material = material_;
  r.list = this;
  return &r;
}

void DrawList::EndRecord() {
  // Hands over the contents but keeps the allocation for the next record. Without a recorder this
  // does nothing, so callers may call it unconditionally.
  if (DrawRecorder* rec = Gfx::Recorder(); rec && record_) rec->Record(std::move(*record_));
}

GfxVertex* DrawList::Reserve(PrimitiveKind kind, const std::shared_ptr<Texture>& texture, uint32_t count) {
  // Only the last batch is a candidate, because joining an earlier one would change the drawing
  // order. Materials are compared by address.
  if (ops_.empty() || ops_.back().kind != kind || ops_.back().blend != blend_ || ops_.back().material != material_ ||
      ops_.back().texture != texture) {
    ops_.push_back({kind, blend_, material_, texture, static_cast<uint32_t>(vertices_.size()), 0});
  }
  ops_.back().count += count;
  // A second quad with the same key turns a batch of 6 into 12 and gets a pointer to vertex 6. The
  // pointer holds only until vertices_ grows again, so callers fill it before the next Reserve.
  const size_t at = vertices_.size();
  vertices_.resize(at + count);
  return vertices_.data() + at;
}

void DrawList::AppendBatches(const DrawList& other, const Affine2D* m) {
  // The loop walks other.ops_ while growing ops_; with the same list, the growth would invalidate
  // the iteration.
  if (&other == this) return;  // a list cannot be rendered into itself
  for (const Batch& b : other.ops_) {
    if (ops_.empty() || ops_.back().kind != b.kind || ops_.back().blend != b.blend ||
        ops_.back().material != b.material || ops_.back().texture != b.texture) {
      ops_.push_back({b.kind, b.blend, b.material, b.texture, static_cast<uint32_t>(vertices_.size()), 0});
    }
    // The batch keeps its own blend, material and texture, and its vertices keep their colours;
    // this list's current state is not applied.
    ops_.back().count += b.count;
    const GfxVertex* src = other.vertices_.data() + b.first;
    if (m == nullptr) {
      vertices_.insert(vertices_.end(), src, src + b.count);
    } else {
      const size_t at = vertices_.size();
      vertices_.resize(at + b.count);
      GfxVertex* dst = vertices_.data() + at;
      for (uint32_t i = 0; i < b.count; ++i) {
        Vec2f p = m->Apply(src[i].x, src[i].y);
        dst[i] = {p.x, p.y, src[i].u, src[i].v, src[i].rgba};
      }
    }
  }
}

void DrawList::BeginPrimitives(int order) {
  // The clamp keeps AddVertex inside the four rows of pending_. Vertices left over from an
  // unfinished primitive are dropped.
  order_ = std::clamp(order, 1, 4);
  pendingCount_ = 0;
}

void DrawList::AddVertex(float x, float y, float u, float v) {
  // Without any earlier BeginPrimitives, each vertex becomes a point.
  if (order_ == 0) order_ = 1;
  float* p = pending_[pendingCount_++];
  p[0] = x;
  p[1] = y;
  p[2] = u;
  p[3] = v;
  if (pendingCount_ < order_) return;
  // order_ stays, so further vertices start another primitive of the same kind: six vertices at
  // order 3 give two triangles. Matrix and colour are read only now, so the values at the last
  // vertex apply to the whole primitive.
  pendingCount_ = 0;
  static const DrawOp kOps[] = {DrawOp::Points, DrawOp::Lines, DrawOp::Triangles, DrawOp::Quads};
  DrawRecord* rec = BeginRecord(static_cast<int>(kOps[order_ - 1]));
  GfxVertex corners[4];
  for (int i = 0; i < order_; ++i) {
    Vec2f q = matrix_.Apply(pending_[i][0], pending_[i][1]);
    corners[i] = {q.x, q.y, pending_[i][2], pending_[i][3], packed_};
    if (rec) rec->vertices.push_back({q.x, q.y, pending_[i][2], pending_[i][3]});
  }
  if (order_ == 4) {
    // Splits the quad along the diagonal from corner 0 to corner 2; the record still holds the
    // four corners.
    GfxVertex* out = Reserve(PrimitiveKind::Triangles, kNoTexture, 6);
    out[0] = corners[0];
    out[1] = corners[1];
    out[2] = corners[2];
    out[3] = corners[0];
    out[4] = corners[2];
    out[5] = corners[3];
  } else {
    // The cast relies on the point, line and triangle kinds having the values 1, 2 and 3.
    GfxVertex* out = Reserve(static_cast<PrimitiveKind>(order_), kNoTexture, order_);
    std::copy(corners, corners + order_, out);
  }
  if (rec) EndRecord();
}

// Like the line, triangle and quad calls below, this goes through BeginPrimitives, so it discards
// a half-built primitive and leaves its own order set for later AddVertex calls.
void DrawList::DrawPoint(float x, float y) {
  BeginPrimitives(1);
  AddVertex(x, y, 0, 0);
}

void DrawList::DrawLine(float x1, float y1, float x2, float y2) {
  BeginPrimitives(2);
  AddVertex(x1, y1, 0, 0);
  AddVertex(x2, y2, 1, 0);
}

void DrawList::DrawTriangle(float x1, float y1, float x2, float y2, float x3, float y3) {
  BeginPrimitives(3);
  AddVertex(x1, y1, 0, 0);
  AddVertex(x2, y2, 1, 0);
  AddVertex(x3, y3, 1, 1);
}

void DrawList::DrawQuad(float x1, float y1, float x2, float y2, float x3, float y3, float x4, float y4) {
  BeginPrimitives(4);
  AddVertex(x1, y1, 0, 0);
  AddVertex(x2, y2, 1, 0);
  AddVertex(x3, y3, 1, 1);
  AddVertex(x4, y4, 0, 1);
}

// Takes four corners in order around the quad as x, y pairs in list units, with matching u, v
// pairs, and writes two triangles sharing corners 0 and 2.
void DrawList::EmitQuad(const std::shared_ptr<Texture>& texture, const float* xy, const float* uv) {
  GfxVertex c[4];
  for (int i = 0; i < 4; ++i) {
    Vec2f q = matrix_.Apply(xy[i * 2], xy[i * 2 + 1]);
    c[i] = {q.x, q.y, uv[i * 2], uv[i * 2 + 1], packed_};
  }
  GfxVertex* out = Reserve(PrimitiveKind::Triangles, texture, 6);
  out[0] = c[0];
  out[1] = c[1];
  out[2] = c[2];
  out[3] = c[0];
  out[4] = c[2];
  out[5] = c[3];
}

void DrawList::DrawRect(float x, float y, float width, float height) {
  const float xy[8] = {x, y, x + width, y, x + width, y + height, x, y + height};
  static const float uv[8] = {0, 0, 1, 0, 1, 1, 0, 1};
  if (DrawRecord* rec = BeginRecord(static_cast<int>(DrawOp::Rect))) {
    for (int i = 0; i < 4; ++i) {
      Vec2f q = matrix_.Apply(xy[i * 2], xy[i * 2 + 1]);
      rec->vertices.push_back({q.x, q.y, uv[i * 2], uv[i * 2 + 1]});
    }
    // The rectangle is recorded as passed in, before the matrix, while the vertices above are
    // already transformed.
    rec->rect[0] = x;
    rec->rect[1] = y;
    rec->rect[2] = width;
    rec->rect[3] = height;
  }
  EmitQuad(kNoTexture, xy, uv);
  EndRecord();
}

void DrawList::EmitFan(const float* xy, int count) {
  // Needs at least 3 points, since count - 2 becomes unsigned. Five points give 3 triangles, 9
  // vertices, all sharing the first point, which covers the outline correctly only when it is
  // convex.
  GfxVertex* out = Reserve(PrimitiveKind::Triangles, kNoTexture, static_cast<uint32_t>(count - 2) * 3);
  Vec2f first = matrix_.Apply(xy[0], xy[1]);
  Vec2f prev = matrix_.Apply(xy[2], xy[3]);
  for (int i = 2; i < count; ++i) {
    Vec2f cur = matrix_.Apply(xy[i * 2], xy[i * 2 + 1]);
    *out++ = {first.x, first.y, 0, 0, packed_};
    *out++ = {prev.x, prev.y, 0, 0, packed_};
    *out++ = {cur.x, cur.y, 0, 0, packed_};
    prev = cur;
  }
}

void DrawList::DrawPolygon(const float* xy, int count) {
  if (xy == nullptr || count < kMinPolygonVertices || count > kMaxPolygonVertices) return;
  if (DrawRecord* rec = BeginRecord(static_cast<int>(DrawOp::Polygon))) {
    for (int i = 0; i < count; ++i) {
      Vec2f q = matrix_.Apply(xy[i * 2], xy[i * 2 + 1]);
      rec->vertices.push_back({q.x, q.y, 0, 0});
    }
  }
  EmitFan(xy, count);
  EndRecord();
}

void DrawList::DrawOval(float x, float y, float width, float height) {
  if (DrawRecord* rec = BeginRecord(static_cast<int>(DrawOp::Oval))) {
    rec->rect[0] = x;
    rec->rect[1] = y;
    rec->rect[2] = width;
    rec->rect[3] = height;
  }
  const float rx = width * 0.5f, ry = height * 0.5f;
  const float cx = x + rx, cy = y + ry;
  // Segments follow the drawn size so that small discs stay cheap.
  const float scale = std::sqrt(std::fabs(matrix_.ix * matrix_.jy - matrix_.iy * matrix_.jx));
  // The root of the determinant is the matrix's average scale: scaling by 4 and 1 counts as 2. The
  // absolute values allow negative sizes and mirrored matrices.
  const float radius = std::max(std::fabs(rx), std::fabs(ry)) * scale;
  // Clamped as a float: a huge radius would overflow the int.
  const int segments = std::isfinite(radius) ? static_cast<int>(std::clamp(radius * 1.5f + 8.0f, 8.0f, 256.0f)) : 8;
  // At least 8 segments, so EmitFan always has enough points. A drawn radius of 50 gives 50 * 1.5
  // + 8 = 83 segments.
  scratch_.resize(static_cast<size_t>(segments) * 2);
  for (int i = 0; i < segments; ++i) {
    const float a = 6.2831853f * static_cast<float>(i) / static_cast<float>(segments);
    scratch_[i * 2] = cx + rx * std::cos(a);
    scratch_[i * 2 + 1] = cy + ry * std::sin(a);
  }
  EmitFan(scratch_.data(), segments);
  EndRecord();
}

void DrawList::DrawImage(const Image* image) {
  if (image == nullptr) return;
  // Puts the top-left corner at minus the handle, so the handle lands on the current origin and
  // the matrix rotates and scales around it.
  DrawImageRect(image, -image->HandleX(), -image->HandleY(), static_cast<float>(image->Width()),
                static_cast<float>(image->Height()), 0, 0, static_cast<float>(image->Width()),
                static_cast<float>(image->Height()));
}

void DrawList::DrawImageTransformed(const Image* image, float x, float y, float degrees, float sx, float sy) {
  PushMatrix();
  TranslateRotateScale(x, y, degrees, sx, sy);
  DrawImage(image);
  PopMatrix();
}

void DrawList::DrawImageAt(const Image* image, float x, float y) {
  PushMatrix();
  Translate(x, y);
  DrawImage(image);
  PopMatrix();
}

void DrawList::DrawImageRect(const Image* image, float x, float y, float sx, float sy, float sw, float sh) {
  DrawImageRect(image, x, y, sw, sh, sx, sy, sw, sh);
}

void DrawList::DrawImageRect(const Image* image, float x, float y, float width, float height, float sx, float sy,
                             float sw, float sh) {
  if (image == nullptr || !image->GetTexture()) return;
  const Texture& t = *image->GetTexture();
  const float tw = static_cast<float>(t.Width()), th = static_cast<float>(t.Height());
  // An image may be a piece of a larger texture, so its offset is added before dividing by the
  // texture's size. A 32-pixel-wide piece at x 64 of a 256-pixel texture spans u 0.25 to 0.375.
  const float u0 = (image->TextureX() + sx) / tw, v0 = (image->TextureY() + sy) / th;
  const float u1 = (image->TextureX() + sx + sw) / tw, v1 = (image->TextureY() + sy + sh) / th;
  const float xy[8] = {x, y, x + width, y, x + width, y + height, x, y + height};
  const float uv[8] = {u0, v0, u1, v0, u1, v1, u0, v1};
  if (DrawRecord* rec = BeginRecord(static_cast<int>(DrawOp::Image))) {
    rec->image = image;
    rec->rect[0] = x;
    rec->rect[1] = y;
    rec->rect[2] = width;
    rec->rect[3] = height;
    for (int i = 0; i < 4; ++i) {
      Vec2f q = matrix_.Apply(xy[i * 2], xy[i * 2 + 1]);
      rec->vertices.push_back({q.x, q.y, uv[i * 2], uv[i * 2 + 1]});
    }
  }
  EmitQuad(image->GetTexture(), xy, uv);
  EndRecord();
}

void DrawList::DrawText(std::string_view text, float x, float y, float alignX, const BitmapFont* font) {
  if (font == nullptr) font = font_;
  if (font == nullptr) return;
  if (DrawRecord* rec = BeginRecord(static_cast<int>(DrawOp::Text))) {
    rec->font = font;
    rec->text.assign(text);
    rec->rect[0] = x;
    rec->rect[1] = y;
    rec->rect[2] = font->TextWidth(text);
    rec->rect[3] = font->LineHeight();
  }
  EmitGlyphs(*font, text, x, y, alignX);
  EndRecord();
}

void DrawList::EmitGlyphs(const BitmapFont& font, std::string_view text, float x, float y, float alignX) {
  float penY = y;
  size_t lineStart = 0;
  // The <= lets an empty last line run once; lineStart then becomes size + 1 and ends the loop.
  while (lineStart <= text.size()) {
    size_t lineEnd = text.find('\n', lineStart);
    if (lineEnd == std::string_view::npos) lineEnd = text.size();
    std::string_view line = text.substr(lineStart, lineEnd - lineStart);
    // Each line is aligned by its own width: 80 wide at alignX 0.5 starts 40 left of x. The width
    // is not measured for left-aligned text.
    float penX = x - (alignX != 0 ? font.LineWidth(line) * alignX : 0.0f);
    uint32_t prev = 0;
    for (size_t i = 0; i < line.size();) {
      // NextCodepoint moves i past the bytes it reads, so the loop has no step of its own.
      const uint32_t cp = BitmapFont::NextCodepoint(line, i);
      const BitmapGlyph* g = font.Glyph(cp);
      if (g == nullptr) g = font.Glyph('?');
      if (g == nullptr) continue;
      // prev is 0 at the start of a line, so no kerning reaches across a line break. A character
      // shown as '?' is still kerned by its own code.
      if (prev != 0) penX += static_cast<float>(font.Kerning(prev, cp));
      prev = cp;
      const Image* page = font.Page(g->page);
      // A glyph without a size, such as a space, draws nothing but still advances the pen below.
      if (page != nullptr && g->width > 0 && g->height > 0) {
        const Texture& t = *page->GetTexture();
        const float tw = static_cast<float>(t.Width()), th = static_cast<float>(t.Height());
        const float gx = penX + g->xoffset, gy = penY + g->yoffset;
        const float xy[8] = {gx, gy, gx + g->width, gy, gx + g->width, gy + g->height, gx, gy + g->height};
        // A page may be a piece of a larger sheet (a packed font).
        const float px = static_cast<float>(page->TextureX() + g->x), py = static_cast<float>(page->TextureY() + g->y);
        const float u0 = px / tw, v0 = py / th, u1 = (px + g->width) / tw, v1 = (py + g->height) / th;
        const float uv[8] = {u0, v0, u1, v0, u1, v1, u0, v1};
        EmitQuad(page->GetTexture(), xy, uv);
      }
      penX += static_cast<float>(g->xadvance);
    }
    penY += font.LineHeight();
    lineStart = lineEnd + 1;
  }
}

void DrawList::Reset() {
  // clear keeps the vectors' capacity, so a list refilled every frame soon stops allocating.
  vertices_.clear();
  ops_.clear();
  pendingCount_ = 0;
}
