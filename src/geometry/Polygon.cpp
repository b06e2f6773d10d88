/*
 * Turns outlines, given as shared vertices or as drawing paths, into coloured convex polygons.
 * FromSvgPaths scales each point list and hands it to MakeConvexPieces, which takes the centre,
 * has ValidateVerts put the winding right, and then calls Decompose. Decompose passes plain values
 * to the cutter and wraps the results in new vertices. Vertices, centres and hulls are held by
 * shared pointers, so a change in place shows in each polygon that holds the same one.
 */
#include "geometry/Polygon.h"

#include <algorithm>
#include <cmath>
#include <unordered_set>

#include "geometry/ConvexDecomposition.h"
#include "geometry/svg/SVG.h"
#include "platform/ConsolePrint.h"

namespace {

float Clamp01(float v) { return std::min(std::max(v, 0.0f), 1.0f); }

std::vector<Vector2> Values(const std::vector<SharedVector2>& verts) {
  std::vector<Vector2> out;
  out.reserve(verts.size());
  for (const SharedVector2& v : verts) out.push_back(*v);
  return out;
}

// The hull holds the same pointers as verts, not copies; ValidateVerts relies on that to recognise
// hull vertices by address.
std::vector<SharedVector2> HullOf(const std::vector<SharedVector2>& verts) {
  std::vector<SharedVector2> hull;
  for (int i : ConvexHull(Values(verts))) hull.push_back(verts[static_cast<size_t>(i)]);
  return hull;
}

Polygon PieceFrom(const ConvexPiece& piece, const ZelColor& colour, const std::shared_ptr<Polygon>& hull) {
  Polygon p;
  for (const b2Vec2& v : piece) p.vertices.push_back(std::make_shared<Vector2>(CopyVector2(v)));
  p.colour = colour;
  p.hull = hull;
  return p;
}

}  // namespace

Polygon& Polygon::SetColor(std::vector<SharedVector2> verts, float r, float g, float b, float alpha) {
  vertices = std::move(verts);
  // The three colour parts are clamped to 0..1, but alpha is passed on as given.
  colour = ZelColor(Clamp01(r), Clamp01(g), Clamp01(b), alpha);
  return *this;
}

SharedVector2 Polygon::ComputeCenter() {
  float sx = 0.0f, sy = 0.0f;
  for (const SharedVector2& v : vertices) {
    sx += v->x;
    sy += v->y;
  }
  // This is the mean of the vertices, not the centre of area, so crowded corners pull it their
  // way. No vertices means 0 / 0, a NaN centre.
  float n = static_cast<float>(vertices.size());
  centre = std::make_shared<Vector2>(sx / n, sy / n);
  return centre;
}

void Polygon::ScaleAboutCenter(float f) {
  // A centre already set is kept, even one outside the polygon; pieces carry the centre of their
  // whole outline and so scale together.
  if (!centre) ComputeCenter();
  for (const SharedVector2& v : vertices) {
    Vector2 d = Vector2::Subtract(*v, *centre).MultiplyScalar(f);
    v->SetFromVector(Vector2::Add(*centre, d));
  }
}

void Polygon::SubtractOffset(const Vector2& o) {
  for (const SharedVector2& v : vertices) v->SubtractVector(o);
}

std::vector<float> Polygon::FlattenVertices() const { return Vector2::FlattenArray(Values(vertices)); }

std::vector<float> Polygon::RegularFanVertices(int count, float radius, float startDegrees) {
  std::vector<float> out;
  if (count < 1) return out;
  int step = 360 / count;
  out.reserve(static_cast<size_t>(2 * count + 4));
  out.push_back(0.0f);
  out.push_back(0.0f);
  // One rim point more than count closes the fan: with count 6 the step is 60 degrees and k = 6
  // repeats the first point at 360. That makes 2 + 2 * 7 = 16 floats, as reserved.
  for (int k = 0; k <= count; ++k) {
    float a = DegreesToRadians(startDegrees + static_cast<float>(k * step));
    out.push_back(std::sin(a) * radius);
    out.push_back(std::cos(a) * radius);
  }
  return out;
}

std::vector<SharedVector2> Polygon::ValidateVerts(const std::vector<SharedVector2>& verts) {
  for (const SharedVector2& v : verts) {
    if (!v) {
      ConsolePrint("ERROR: tried to validate a null vertex");
      return {};
    }
  }
  if (verts.size() < 3) {
    ConsolePrint("ERROR: not enough verts to validate");
    return verts;
  }
  // A reflex corner turns against the outline, so the winding is read only from hull vertices,
  // taken in outline order. For (0,0), (0,1), (1,1), (1,0) the first three give turn = 0 * 0 - 1 *
  // 1 = -1, clockwise, and the list is reversed.
  std::vector<SharedVector2> hull = HullOf(verts);
  std::unordered_set<const Vector2*> onHull;
  for (const SharedVector2& v : hull) onHull.insert(v.get());
  std::vector<const Vector2*> found;
  for (const SharedVector2& v : verts) {
    if (found.size() == 3) break;
    if (onHull.count(v.get())) found.push_back(v.get());
  }
  if (found.size() < 3) {
    ConsolePrint("VALIDATION ERROR: one of the checked verts was null");
    return {};
  }
  const Vector2 &a = *found[0], &b = *found[1], &c = *found[2];
  float turn = (b.x - a.x) * (c.y - b.y) - (b.y - a.y) * (c.x - b.x);
  if (turn > 0) return verts;
  return std::vector<SharedVector2>(verts.rbegin(), verts.rend());
}

std::vector<Polygon> Polygon::Decompose() const {
  auto hullPolygon = std::make_shared<Polygon>();
  // One hull object is shared by the pieces made below; it gets a colour only when it stands in
  // for the outline.
  hullPolygon->vertices = HullOf(vertices);
  std::vector<Polygon> out;
  auto pieces = DecomposeConvex(ToB2Vec2Array(Values(vertices)));
  if (pieces) {
    for (const ConvexPiece& piece : *pieces)
      for (const ConvexPiece& fit : FixturePieces(piece)) out.push_back(PieceFrom(fit, colour, hullPolygon));
    return out;
  }
  // The outline could not be cut: its hull stands in for it.
  hullPolygon->colour = colour;
  ConvexPiece hullPoints = ToB2Vec2Array(Values(hullPolygon->vertices));
  std::vector<ConvexPiece> fits = FixturePieces(hullPoints);
  // Equal sizes mean cleaning removed nothing, so the hull itself can be used and keeps the
  // original shared vertices. Otherwise the cleaned points become new polygons.
  if (fits.size() == 1 && fits[0].size() == hullPoints.size()) {
    out.push_back(*hullPolygon);
    return out;
  }
  for (const ConvexPiece& fit : fits) out.push_back(PieceFrom(fit, colour, hullPolygon));
  return out;
}

std::vector<Polygon> Polygon::MakeConvexPieces(const std::vector<SharedVector2>& verts, float r, float g, float b,
                                               float alpha) {
  // Nulls must be caught before ComputeCenter dereferences them; ValidateVerts is called here just
  // for its console line.
  for (const SharedVector2& v : verts)
    if (!v) return ValidateVerts(verts), std::vector<Polygon>{};
  Polygon outline;
  outline.vertices = verts;
  SharedVector2 centre = outline.ComputeCenter();
  std::vector<SharedVector2> valid = ValidateVerts(verts);
  if (valid.size() < 3) return {};
  outline.SetColor(std::move(valid), r, g, b, alpha);
  std::vector<Polygon> pieces = outline.Decompose();
  for (Polygon& piece : pieces) {
    // The pieces and their hull share one centre object, that of the full outline, rather than
    // each having its own.
    piece.centre = centre;
    if (piece.hull) piece.hull->centre = centre;
  }
  return pieces;
}

std::vector<Polygon> Polygon::FromSvgPaths(const SVG& drawing, const std::string& layer, float scale, bool firstOnly) {
  std::vector<Polygon> out;
  auto found = drawing.layers.find(layer);
  if (found == drawing.layers.end()) return out;
  for (const auto& object : found->second) {
    if (object->tagName == "path") {
      std::array<float, 3> rgb = object->ParseColor();
      for (const std::vector<float>& list : object->pointLists) {
        if (list.empty()) continue;
        std::vector<SharedVector2> verts;
        for (size_t k = 0; 2 * k + 1 < list.size(); ++k)
          verts.push_back(std::make_shared<Vector2>(scale * list[2 * k], scale * list[2 * k + 1]));
        std::vector<Polygon> pieces = MakeConvexPieces(verts, rgb[0], rgb[1], rgb[2], object->style.fillAlpha);
        out.insert(out.end(), pieces.begin(), pieces.end());
        // Stops after the first list that is not empty, even if it gave no pieces.
        if (firstOnly) break;
      }
    }
    // Stands outside the path test, so with firstOnly a first object of another kind ends the
    // search with no pieces.
    if (firstOnly) break;
  }
  return out;
}

std::vector<SharedVector2> MakeSharedVertices(const std::vector<Vector2>& points) {
  std::vector<SharedVector2> out;
  out.reserve(points.size());
  // Each vertex is a fresh copy, so moving it later leaves points unchanged.
  for (const Vector2& p : points) out.push_back(std::make_shared<Vector2>(p));
  return out;
}
