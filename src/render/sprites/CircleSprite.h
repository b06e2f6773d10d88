#pragma once
#include <memory>

#include "render/sprites/ZelSprite.h"

class b2Fixture;
class b2CircleShape;
struct b2Transform;

// A disc, or a ring when it has an arc thickness.
class CircleSprite : public ZelSprite {
 public:
  CircleSprite() : ZelSprite(SpriteKind::Circle) {}
  // A circle at the position with that radius; size (2r, 2r).
  static std::unique_ptr<CircleSprite> New(const Vector2& position, float radius);

  // A ring of that thickness drawn in `segments` pieces from `startDegrees`
  // (a thickness of 0 or below draws the disc).
  void SetArc(float thickness, int segments, float startDegrees);

  void DrawSelf(DrawLayer& layer) override;
  void WriteJson(nlohmann::ordered_json& object) const override;

  float radius = 1;
  float arcThickness = 0;  // 0: a filled disc
  int arcSegments = 20;
  float arcStart = 0;  // degrees
};

// A circle that follows a circle fixture: the body's position and angle and
// the shape's radius at every update (the shape's offset in the body is not
// added). Whoever destroys the body calls ClearFixture first.
class FixtureCircleSprite : public CircleSprite {
 public:
  FixtureCircleSprite() { FollowEachTick(); }
  // Binds a circle fixture ("Gave incorrect fixture type to
  // fixturecirclesprite" for any other shape), then updates.
  void SetFixture(b2Fixture* newFixture);
  void ClearFixture();

  void Update() override;
  void WriteJson(nlohmann::ordered_json& object) const override;

  b2Fixture* fixture = nullptr;                // not owned
  const b2CircleShape* circleShape = nullptr;  // the fixture's shape
  const b2Transform* bodyTransform = nullptr;  // the body's transform
};

// A circle read from JSON: bound to the fixture when one is given, else at
// (0, 0) with "rad" as radius.
std::unique_ptr<CircleSprite> CircleSpriteFromJson(const nlohmann::ordered_json& object, b2Fixture* fixture);
