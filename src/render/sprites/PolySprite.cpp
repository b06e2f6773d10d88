/*
 * Keeps a triangle mesh in two copies, a base one that defines bounds and saved data and a drawn
 * one that may be deformed. Outlines are triangulated and then enter through SetTriangles, like
 * the arrays read from JSON, and that method filters the indices and refreshes the bounds. The
 * fixture-bound kind builds its mesh once from the shape and afterwards copies only the body's
 * position and angle.
 */
#include "render/sprites/PolySprite.h"

#include <box2d/b2_body.h>
#include <box2d/b2_fixture.h>
#include <box2d/b2_polygon_shape.h>

#include <algorithm>
#include <cmath>

#include "geometry/CompoundPolygon.h"
#include "platform/ConsolePrint.h"
#include "platform/data/Json.h"
#include "platform/data/Numbers.h"
#include "render/DrawLayer.h"

bool PolySprite::IsOnScreen(DrawLayer& layer, bool local) {
  Vector2 point = local ? Vector2{0, 0} : Vector2{x + framing.offset.x, y + framing.offset.y};
  // The centre comes from the base vertices, so points moved by a behaviour do not shift this
  // test.
  point.x += centerX;
  point.y += centerY;
  return PointOnScreen(layer, point, std::max({size.x, size.y, 200.0f}));
}

void PolySprite::DrawSelf(DrawLayer& layer) {
  if (IsHighlighted()) {
    // Only a copy is brightened; a channel of 0.9 stops at 1 instead of reaching 1.1.
    ZelColor bright = color;
    bright.rgb = {std::clamp(color.rgb.x + 0.2f, 0.0f, 1.0f), std::clamp(color.rgb.y + 0.2f, 0.0f, 1.0f),
                  std::clamp(color.rgb.z + 0.2f, 0.0f, 1.0f)};
    ApplyTintOf(layer, bright);
  } else {
    ApplyTint(layer);
  }
  if (triangleCount > 0) {
    layer.BeginPrimitives(3);
    const float* v = verts.data();
    for (int t = 0; t < triangleCount * 3; ++t) {
      // No range check here: SetTriangles let through only indices that fit the vertices, so verts
      // must not become shorter afterwards.
      const size_t at = static_cast<size_t>(indices[static_cast<size_t>(t)]) * 2;
      layer.AddVertex(v[at], v[at + 1], 0, 0);
    }
  }
  wasHighlighted = TakeHighlight();
}

void PolySprite::WriteJson(nlohmann::ordered_json& object) const {
  nlohmann::ordered_json v = nlohmann::ordered_json::array();
  for (float f : baseVerts) v.push_back(JsonDecimal(4, f));
  object["verts"] = std::move(v);
  object["indices"] = indices;
}

void PolySprite::SetTriangles(const std::vector<float>& vertices, const std::vector<int32_t>& newIndices) {
  // Clearing the lowest bit makes the count even: 7 coordinates become 6, or 3 vertices.
  const size_t coords = vertices.size() & ~static_cast<size_t>(1);
  baseVerts.assign(vertices.begin(), vertices.begin() + static_cast<std::ptrdiff_t>(coords));
  for (float& f : baseVerts) f *= scale;
  verts = baseVerts;
  const int32_t vertexCount = static_cast<int32_t>(coords / 2);
  indices.clear();
  indices.reserve(newIndices.size());
  for (size_t t = 0; t + 2 < newIndices.size(); t += 3) {
    const int32_t a = newIndices[t], b = newIndices[t + 1], c = newIndices[t + 2];
    if (a < 0 || b < 0 || c < 0 || a >= vertexCount || b >= vertexCount || c >= vertexCount) continue;
    indices.insert(indices.end(), {a, b, c});
  }
  triangleCount = static_cast<int>(indices.size() / 3);
  ComputeBounds();
}

void PolySprite::SetPolygon(const std::vector<float>& points) {
  IndexedTriangles triangles = TriangulateWithHoles({points});
  const std::vector<int32_t>& vertexIndices = triangles.GetVertexIndices();
  // The indices number the points of the triangulation result, so those are passed on and not the
  // argument.
  SetTriangles(triangles.points, vertexIndices);
}

void PolySprite::SetPolygonFromVectors(const std::vector<Vector2>& points) {
  SetPolygon(Vector2::FlattenArray(points));
}

void PolySprite::ComputeBounds() {
  // Without a vertex of its own the sprite keeps its former limits and leaves its children out.
  if (baseVerts.size() >= 2) {
    minX = maxX = baseVerts[0];
    minY = maxY = baseVerts[1];
    for (size_t i = 0; i + 1 < baseVerts.size(); i += 2) {
      minX = std::min(minX, baseVerts[i]);
      maxX = std::max(maxX, baseVerts[i]);
      minY = std::min(minY, baseVerts[i + 1]);
      maxY = std::max(maxY, baseVerts[i + 1]);
    }
    for (auto& child : Children()) {
      auto* p = dynamic_cast<PolySprite*>(child.get());
      if (p == nullptr) continue;
      p->ComputeBounds();
      minX = std::min(minX, p->minX);
      maxX = std::max(maxX, p->maxX);
      minY = std::min(minY, p->minY);
      maxY = std::max(maxY, p->maxY);
    }
  }
  centerX = (minX + maxX) * 0.5f;
  centerY = (minY + maxY) * 0.5f;
  size = {maxX - minX, maxY - minY};
}

// --- Fixture-bound -----------------------------------------------------------

int FixtureIndex(const b2Fixture* fixture) {
  if (fixture == nullptr) return -1;
  int i = 0;
  for (const b2Fixture* f = fixture->GetBody()->GetFixtureList(); f != nullptr; f = f->GetNext(), ++i) {
    if (f == fixture) return i;
  }
  return -1;
}

b2Fixture* FixtureAt(b2Body* body, int index) {
  if (body == nullptr || index < 0) return nullptr;
  b2Fixture* f = body->GetFixtureList();
  // Stops at the end of the list, so an index that is too high gives nullptr.
  for (int i = 0; f != nullptr && i < index; ++i) f = f->GetNext();
  return f;
}

float SpriteAngleFromTransform(const b2Transform& transform) {
  // A body turned by a quarter turn has s = 1 and c = 0, which gives -90.
  return -std::atan2(transform.q.s, transform.q.c) / 0.017453292f;
}

void FixturePolySprite::SetFixture(b2Fixture* newFixture) {
  MarkFixtureBound();
  if (newFixture != nullptr && newFixture->GetType() == b2Shape::e_polygon) {
    // needsPolygon is not touched, so a fixture bound later moves the sprite but leaves the mesh
    // made earlier.
    fixture = newFixture;
  } else {
    ConsolePrint("Gave incorrect fixture type to fixturepolysprite");
  }
  Update();
}

const b2Transform* FixturePolySprite::GetBodyTransform() const {
  return fixture ? &fixture->GetBody()->GetTransform() : nullptr;
}

const b2PolygonShape* FixturePolySprite::GetPolygonShape() const {
  // The cast relies on SetFixture having accepted polygon fixtures only.
  return fixture ? static_cast<const b2PolygonShape*>(fixture->GetShape()) : nullptr;
}

void FixturePolySprite::Update() {
  if (fixture != nullptr) {
    const b2Transform& xf = fixture->GetBody()->GetTransform();
    rotation = SpriteAngleFromTransform(xf);
    x = xf.p.x;
    y = xf.p.y;
    // Box2D keeps polygon vertices in body coordinates, so motion needs no new mesh.
    if (needsPolygon) {
      const b2PolygonShape* shape = GetPolygonShape();
      std::vector<Vector2> points;
      points.reserve(static_cast<size_t>(shape->m_count));
      for (int i = 0; i < shape->m_count; ++i) points.push_back(CopyVector2(shape->m_vertices[i]));
      SetPolygonFromVectors(points);
      needsPolygon = false;
    }
  }
  ZelSprite::Update();
}

void FixturePolySprite::WriteJson(nlohmann::ordered_json& object) const { object["fixid"] = FixtureIndex(fixture); }

std::unique_ptr<PolySprite> PolySpriteFromJson(const nlohmann::ordered_json& object, b2Fixture* fixture) {
  if (fixture != nullptr) {
    auto sprite = std::make_unique<FixturePolySprite>();
    sprite->SetFixture(fixture);
    return sprite;
  }
  auto sprite = std::make_unique<PolySprite>();
  std::vector<float> vertices;
  std::vector<int32_t> indices;
  if (const auto* list = Json::GetArray(object, "verts")) {
    vertices.reserve(list->size());
    // A bad value still takes its place as 0, or all later x, y pairs would shift by one.
    for (const auto& v : *list) vertices.push_back(v.is_number() ? v.get<float>() : 0.0f);
  }
  if (const auto* list = Json::GetArray(object, "indices")) {
    indices.reserve(list->size());
    // The -1 keeps the groups of three aligned and makes SetTriangles drop that triangle.
    for (const auto& v : *list) indices.push_back(Json::AsInt(v, -1));
  }
  sprite->SetTriangles(vertices, indices);
  return sprite;
}
