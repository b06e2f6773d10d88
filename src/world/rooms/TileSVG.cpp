/*
 * Builds tiles from art files and gives drawings a Box2D body. BuildFromSvg prepares the template:
 * it reads the properties, fills bodyShape from the "game" layer and hands the sprites to
 * SetSprites, which stores them as JSON. MakeBody then makes a new body with its own fixtures from
 * that stored shape on each call. The properties must be in place before BuildFromSvg, because
 * body type, collision group and sprite layer are settled there.
 */
#include "world/rooms/TileSVG.h"

#include <algorithm>
#include <cmath>

#include "app/Log.h"
#include "geometry/Polygon.h"
#include "geometry/svg/SVG.h"
#include "platform/data/Numbers.h"
#include "platform/Random.h"
#include "render/sprites/GraphicSprite.h"
#include "render/sprites/SpritesFromSvg.h"

namespace {
constexpr float kAngularDamping = 0.1f;

// One whole number of a bump, from -B to B - 1.
int BumpDraw(int b) {
  const double r = GameRandom::Next();
  double v = r * (static_cast<double>(b) - (-static_cast<double>(b))) + (-static_cast<double>(b));
  // Subtracting 1 before truncating rounds negative values down: b = 3 and r = 0.25 give -1.5,
  // then -2.5, then -2.
  if (v < 0) v -= 1.0;
  int whole = ToIntChecked(std::trunc(v));
  // A draw of exactly -b would come out one too low: for b = 3 and r = 0, v goes from -3 to -4,
  // which is replaced by min(3, -1) = -1.
  if (static_cast<double>(whole) == -static_cast<double>(b) - 1.0) whole = std::min(b, -1);
  return whole;
}

std::vector<std::unique_ptr<ZelSprite>> DrawingSprites(const SVG& drawing) {
  std::vector<std::unique_ptr<ZelSprite>> sprites;
  for (auto& sprite : SpritesFromSvg(&drawing, 1.0f, "")) sprites.push_back(std::move(sprite));
  return sprites;
}

// Whether the shape can be a fixture once scaled.
bool ScaledShape(const b2PolygonShape& shape, float scale, b2PolygonShape& out) {
  b2Vec2 vertices[b2_maxPolygonVertices];
  for (int i = 0; i < shape.m_count; ++i) vertices[i] = scale * shape.m_vertices[i];
  float twiceArea = 0.0f;
  for (int i = 0; i < shape.m_count; ++i) twiceArea += b2Cross(vertices[i], vertices[(i + 1) % shape.m_count]);
  // Area shrinks with the square of the scale: a unit square at scale 0.0005 has a doubled area of
  // 0.0000005 and is refused before Set gets a collapsed polygon. The negated comparison refuses
  // NaN as well.
  if (!(std::fabs(twiceArea) > 1e-6f)) return false;
  out.Set(vertices, shape.m_count);
  return true;
}
}  // namespace

std::unique_ptr<TileSVG> TileSVG::FromSvgFile(const std::string& path,
                                              const std::map<std::string, std::string>& props) {
  auto tile = std::make_unique<TileSVG>();
  tile->fileName = path;
  for (const auto& [key, value] : props) tile->properties[key] = value;
  tile->svg = LoadSvgAsset(path, 0.5f, 0.5f);
  // When no drawing was loaded, the tile is still returned with its properties, but without
  // sprites or a body shape.
  if (tile->svg) tile->BuildFromSvg(*tile->svg);
  return tile;
}

std::unique_ptr<TileSVG> TileSVG::Load(const std::string& path, const std::map<std::string, std::string>& props) {
  auto tile = std::make_unique<TileSVG>();
  tile->fileName = path;
  for (const auto& [key, value] : props) tile->properties[key] = value;
  std::vector<std::unique_ptr<ZelSprite>> sprites;
  sprites.push_back(GraphicSprite::New(path, false));
  tile->SetSprites(sprites);
  return tile;
}

void TileSVG::BuildFromSvg(const SVG& drawing) {
  const std::string body = Property("body").value_or("");
  const bool isStatic = body == "static";
  const bool physical = isStatic || body == "dynamic";
  std::vector<std::unique_ptr<ZelSprite>> sprites;
  if (physical && drawing.layers.count("game") == 0) {
    Log("ERROR: to convert an svg into a physics object, it must have a layer named 'game'");
  } else if (physical) {
    TileBodyShape shape;
    shape.bodyDef.type = isStatic ? b2_staticBody : b2_dynamicBody;
    shape.filter.categoryBits = isStatic ? 0x8001 : 0x0001;
    shape.filter.maskBits = 0xFFFF;
    shape.filter.groupIndex = 0;
    const auto group = Property("collisiongroup");
    for (const Polygon& piece : Polygon::FromSvgPaths(drawing, "game", 1.0f, true)) {
      // A Box2D polygon holds 3 to b2_maxPolygonVertices points; a piece outside that range gets
      // no fixture.
      if (piece.vertices.size() < 3 || piece.vertices.size() > b2_maxPolygonVertices) continue;
      std::vector<b2Vec2> points;
      for (const SharedVector2& v : piece.vertices) points.emplace_back(v->x, v->y);
      TileFixture fixture;
      fixture.shape.Set(points.data(), static_cast<int32>(points.size()));
      fixture.filter = shape.filter;
      // Box2D stores the group in 16 bits, so 40000 is held at 32767; wrapped, it would turn
      // negative, and a negative group means its members do not collide.
      if (group) fixture.filter.groupIndex = static_cast<int16>(std::clamp(LeadingInteger(*group), -32768, 32767));
      shape.fixtures.push_back(fixture);
    }
    bodyShape = shape;
    std::vector<std::unique_ptr<ZelSprite>> aside;
    for (auto& sprite : DrawingSprites(drawing)) {
      if (sprite->layerName == "game") {
        sprite->layerName = isStatic ? "static" : "main";
        sprites.push_back(std::move(sprite));
      } else {
        aside.push_back(std::move(sprite));
      }
    }
    // The other layers ride on the last body sprite; with none they are dropped.
    if (!sprites.empty()) {
      for (auto& sprite : aside) sprites.back()->AddChild(std::move(sprite));
    }
  } else {
    sprites = DrawingSprites(drawing);
  }
  SetSprites(sprites);
  // Counted after SetSprites, which may have changed the layer names: with the default drawlayer
  // all sprites are on "main" and get 0, 1, 2 and so on. A sprite on another layer uses up no
  // number.
  int fixid = 0;
  for (size_t i = 0; i < sprites.size() && i < spriteJson.size(); ++i) {
    if (sprites[i]->layerName == "static" || sprites[i]->layerName == "main") spriteJson[i]["fixid"] = fixid++;
  }
}

b2Body* TileSVG::MakeBody(b2World& world, const Vector2& position, float angleRadians, float scale) {
  if (!bodyShape) return nullptr;
  b2BodyDef& def = bodyShape->bodyDef;
  def.angularDamping = kAngularDamping;
  // The stored definition is reused for each body; CreateBody copies its values, so the next call
  // may overwrite the position.
  def.position.Set(position.x, position.y);
  b2Body* body = world.CreateBody(&def);
  b2MassData unscaled{0.0f, b2Vec2_zero, 0.0f};
  const bool scaled = scale != 1.0f;
  for (const TileFixture& fixture : bodyShape->fixtures) {
    b2FixtureDef fixtureDef;
    fixtureDef.friction = kFriction;
    fixtureDef.restitution = kRestitution;
    fixtureDef.density = kDensity;
    fixtureDef.filter = fixture.filter;
    b2PolygonShape copy;
    fixtureDef.shape = &fixture.shape;
    if (scaled) {
      if (!ScaledShape(fixture.shape, scale, copy)) continue;
      // CreateFixture clones the shape, so a copy that lives for one pass of the loop is enough.
      fixtureDef.shape = &copy;
    }
    body->CreateFixture(&fixtureDef);
    body->SetTransform(body->GetPosition(), angleRadians);
    b2MassData mass;
    fixture.shape.ComputeMass(&mass, kDensity);
    // Centres are summed weighted by mass and divided by the total after the loop. ComputeMass
    // gives inertia about the body's origin, so those values add up directly.
    unscaled.center += mass.mass * mass.center;
    unscaled.mass += mass.mass;
    unscaled.I += mass.I;
  }
  // The body weighs what the drawing's shapes weigh, whatever the scale.
  if (scaled && body->GetType() == b2_dynamicBody && unscaled.mass > 0.0f) {
    // At scale 2 the fixtures cover four times the area, and Box2D would make the body four times
    // as heavy. This has to follow the loop, because each CreateFixture with a density recomputes
    // the mass.
    unscaled.center *= 1.0f / unscaled.mass;
    body->SetMassData(&unscaled);
  }
  if (auto bump = Property("bump")) {
    const int b = ToIntChecked(std::trunc(LeadingNumber(*bump)));
    const int first = BumpDraw(b);
    const int second = BumpDraw(b);
    if (body->GetType() == b2_dynamicBody) {
      const float mass = body->GetMass();
      // Impulse divided by mass is the velocity gained, so heavy and light bodies get the same
      // push: draws of 2 and then -1 add 2 to the y velocity and -1 to the x velocity.
      body->ApplyLinearImpulseToCenter(b2Vec2(static_cast<float>(second) * mass, static_cast<float>(first) * mass),
                                       true);
    }
  }
  return body;
}
