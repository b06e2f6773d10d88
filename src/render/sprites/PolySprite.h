#pragma once
#include <cstdint>
#include <memory>
#include <vector>

#include "render/sprites/ZelSprite.h"

class b2Body;
class b2Fixture;
class b2PolygonShape;
struct b2Transform;

// A coloured triangle mesh: limbs, tiles, SVG art.
class PolySprite : public ZelSprite {
 public:
  PolySprite() : ZelSprite(SpriteKind::Poly) {}

  bool IsOnScreen(DrawLayer& layer, bool local) override;
  void DrawSelf(DrawLayer& layer) override;
  void WriteJson(nlohmann::ordered_json& object) const override;

  // The mesh: vertices (x, y pairs) times the current scale, and three
  // indices per triangle. A triangle with an index outside the vertices is
  // dropped, an odd trailing coordinate and a trailing partial triangle
  // are ignored. Then the bounds.
  void SetTriangles(const std::vector<float>& vertices, const std::vector<int32_t>& newIndices);
  // One outline (x, y pairs) triangulated without holes.
  void SetPolygon(const std::vector<float>& points);
  void SetPolygonFromVectors(const std::vector<Vector2>& points);
  // Bounds of the base vertices merged with those of poly children (in
  // their own coordinates), the centre and the size.
  void ComputeBounds();

  std::vector<float> baseVerts;  // x, y pairs as set (times the scale then)
  std::vector<float> verts;      // the drawn copy; behaviours move its points
  std::vector<int32_t> indices;  // three vertex numbers per triangle
  int triangleCount = 0;
  float minX = 0, maxX = 0, minY = 0, maxY = 0;
  float centerX = 0, centerY = 0;
  bool wasHighlighted = false;  // the last draw was highlighted
};

// A poly that follows a polygon fixture: position and angle from the body
// at every update, the mesh from the shape once. The fixture belongs to its
// body: whoever destroys the body calls ClearFixture first.
class FixturePolySprite : public PolySprite {
 public:
  FixturePolySprite() { FollowEachTick(); }
  // Binds a polygon fixture ("Gave incorrect fixture type to
  // fixturepolysprite" for any other shape, left unbound), then updates.
  void SetFixture(b2Fixture* newFixture);
  void ClearFixture() { fixture = nullptr; }
  // The body's transform / the polygon shape; nullptr when unbound.
  const b2Transform* GetBodyTransform() const;
  const b2PolygonShape* GetPolygonShape() const;

  void Update() override;
  void WriteJson(nlohmann::ordered_json& object) const override;

  b2Fixture* fixture = nullptr;  // not owned
  bool needsPolygon = true;      // the mesh is still to be taken from the shape
};

// Where a fixture sits in its body's fixture list, counted from the head
// (the newest fixture is 0); -1 when it is not there.
int FixtureIndex(const b2Fixture* fixture);
// The body's fixture at that position of its list, or nullptr.
b2Fixture* FixtureAt(b2Body* body, int index);
// The negated body angle in degrees: how a sprite on the y-down layers turns with its body.
float SpriteAngleFromTransform(const b2Transform& transform);

// A poly read from JSON: bound to the fixture when one is given (the JSON
// geometry is then not read), else with "verts" and "indices".
std::unique_ptr<PolySprite> PolySpriteFromJson(const nlohmann::ordered_json& object, b2Fixture* fixture);
