/*
 * Draws a circle as a filled oval or a ring, and lets a variant follow a Box2D circle fixture. The
 * fixture variant keeps raw pointers into the physics objects and copies position, angle and
 * radius from them at every Update, so it has to be cleared before the fixture or its body is
 * destroyed.
 */
#include "render/sprites/CircleSprite.h"

#include <box2d/b2_body.h>
#include <box2d/b2_circle_shape.h>
#include <box2d/b2_fixture.h>

#include "platform/ConsolePrint.h"
#include "platform/data/Json.h"
#include "platform/data/Numbers.h"
#include "render/DrawLayer.h"
#include "render/DrawPrimitives.h"
#include "render/sprites/PolySprite.h"

std::unique_ptr<CircleSprite> CircleSprite::New(const Vector2& position, float radius) {
  auto c = std::make_unique<CircleSprite>();
  c->SetPositionFromVector(position);
  c->radius = radius;
  c->size = {2 * radius, 2 * radius};
  return c;
}

void CircleSprite::SetArc(float thickness, int segments, float startDegrees) {
  arcThickness = thickness;
  arcSegments = segments;
  arcStart = startDegrees;
}

void CircleSprite::DrawSelf(DrawLayer& layer) {
  if (radius > 0) {
    ApplyTint(layer);
    if (arcThickness <= 0) {
      layer.DrawOval(-radius, -radius, 2 * radius, 2 * radius);
    } else {
      // Sweeps a full turn from the start angle, for example 90 to 450, so the start decides where
      // the segments begin.
      DrawArc(layer, arcSegments, -0.5f, -0.5f, radius, radius, arcStart, arcStart + 360, arcThickness);
    }
  }
  // Outside the radius test, so it also runs when nothing was drawn.
  TakeHighlight();
}

void CircleSprite::WriteJson(nlohmann::ordered_json& object) const { object["rad"] = JsonDecimal(4, radius); }

void FixtureCircleSprite::SetFixture(b2Fixture* newFixture) {
  MarkFixtureBound();
  // The shape type is checked first because the static_cast below is valid just for circles. A
  // null or other fixture leaves an earlier binding in place.
  if (newFixture != nullptr && newFixture->GetType() == b2Shape::e_circle) {
    fixture = newFixture;
    circleShape = static_cast<const b2CircleShape*>(newFixture->GetShape());
    bodyTransform = &newFixture->GetBody()->GetTransform();
  } else {
    ConsolePrint("Gave incorrect fixture type to fixturecirclesprite");
  }
  Update();
}

// Position, angle and radius keep their last copied values, as Update then skips the copying.
void FixtureCircleSprite::ClearFixture() {
  fixture = nullptr;
  circleShape = nullptr;
  bodyTransform = nullptr;
}

void FixtureCircleSprite::Update() {
  if (circleShape != nullptr) {
    rotation = SpriteAngleFromTransform(*bodyTransform);
    x = bodyTransform->p.x;
    y = bodyTransform->p.y;
    radius = circleShape->m_radius;
  }
  ZelSprite::Update();
}

void FixtureCircleSprite::WriteJson(nlohmann::ordered_json& object) const {
  CircleSprite::WriteJson(object);
  // Its real place in the fixture list, so that it binds to the same fixture when read back.
  object["fixid"] = fixture != nullptr ? FixtureIndex(fixture) : 0;
}

std::unique_ptr<CircleSprite> CircleSpriteFromJson(const nlohmann::ordered_json& object, b2Fixture* fixture) {
  if (fixture != nullptr) {
    auto sprite = std::make_unique<FixtureCircleSprite>();
    sprite->SetFixture(fixture);
    return sprite;
  }
  // A missing "rad" gives radius 0, which DrawSelf draws as nothing. With a fixture the stored
  // radius isn't read, since the shape supplies it.
  return CircleSprite::New({0, 0}, Json::GetFloat(object, "rad", 0));
}
