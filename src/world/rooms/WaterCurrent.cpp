/*
 * Builds a water current as a chain of sensor polygons, one for each pair of neighbouring points,
 * and pushes the bodies found inside them. ComputeSections turns the stored points into sections.
 * Build then gives each section its Box2D sensor, listener and sound and starts the streak
 * emitters, after which the shape can no longer be recomputed. PushBody scales a section's fixed
 * push by the body's distance from the centre line. Destroy undoes Build, and needs the dish
 * because the bodies live in its physics world.
 */
#include "world/rooms/WaterCurrent.h"

#include <algorithm>
#include <cmath>

#include "app/Log.h"
#include "app/sound/SoundAsset.h"
#include "body/physics/BodyTag.h"
#include "body/limbs/BranchPhysics.h"
#include "body/dish/DishEngine.h"
#include "body/physics/PhysicsEngine.h"
#include "geometry/Angles.h"
#include "geometry/ConvexDecomposition.h"
#include "platform/Random.h"
#include "render/LayerCanvas.h"
#include "render/particles/ParticleEmitters.h"

namespace {
constexpr float kRadians = 3.14159265f / 180.0f;
constexpr float kEdgeStrength = 0.15f;  // share of the push at the current's edge
constexpr float kSoundRange = 450.0f;
constexpr float kMinSensorArea = 0.01f;  // thinner outlines make no shape

// The point at distance width from centre in the given direction. From (0, 0) with width 10, 90
// degrees gives (0, 10).
Vector2 Edge(const Vector2& centre, float width, float degrees) {
  const float a = degrees * kRadians;
  return {centre.x + width * std::cos(a), centre.y + width * std::sin(a)};
}

// Whether the outline can be a physics polygon: at least three vertices
// apart by more than the world's tolerance, and some area.
bool IsSolidOutline(const std::vector<b2Vec2>& vertices) {
  // b2PolygonShape::Set takes no more than b2_maxPolygonVertices, so a larger outline is turned
  // down here, before it gets there.
  if (vertices.size() < 3 || vertices.size() > b2_maxPolygonVertices) return false;
  int distinct = 0;
  for (size_t i = 0; i < vertices.size(); ++i) {
    bool near = false;
    for (size_t j = 0; j < i; ++j) {
      // Squared distances are compared, so this means closer than half of b2_linearSlop. Box2D
      // welds such vertices together when it builds a polygon, so they must not count twice
      // towards the three.
      if (b2DistanceSquared(vertices[i], vertices[j]) < 0.25f * b2_linearSlop * b2_linearSlop) near = true;
    }
    if (!near) ++distinct;
  }
  // Shoelace sum, with the modulo closing the ring from the last vertex to the first. Its sign
  // depends on the winding, hence the fabs below: a 2 by 3 rectangle sums to 12 or -12 and has
  // area 6.
  float twiceArea = 0.0f;
  for (size_t i = 0; i < vertices.size(); ++i) twiceArea += b2Cross(vertices[i], vertices[(i + 1) % vertices.size()]);
  return distinct >= 3 && std::fabs(twiceArea) * 0.5f > kMinSensorArea;
}
}  // namespace

WaterCurrentSection::WaterCurrentSection() = default;

// Covers a section that goes without DestroyBody: its sound is still flagged. After DestroyBody
// the reference is empty and nothing happens here. The physics body is not touched, since that
// takes the dish.
WaterCurrentSection::~WaterCurrentSection() {
  if (sound) sound->removed = true;
}

void WaterCurrentSection::SetEnds(std::shared_ptr<WaterCurrentPoint> from, std::shared_ptr<WaterCurrentPoint> to) {
  first = std::move(from);
  second = std::move(to);
}

// The push is stored as a vector, so a later change to the current's strength does not reach a
// section that has already been computed.
void WaterCurrentSection::SetDirection(float angleDegrees, float strength) {
  const float a = angleDegrees * kRadians;
  push = Vector2(strength * std::cos(a), strength * std::sin(a));
}

void WaterCurrentSection::SetPolygon(const std::vector<Vector2>& vertices) {
  // The mean of all the given vertices, including those the hull drops. With no vertices it stays
  // as constructed, and the check avoids dividing by zero.
  Vector2 centre;
  for (const Vector2& v : vertices) centre.AddVector(v);
  if (!vertices.empty()) centre.DivideByScalar(static_cast<float>(vertices.size()));
  // The section's shape is the hull of its points. Handed over in hull order:
  // in the order they are made they do not trace a simple outline, the cut
  // fails with an ERROR line and the hull stands in all the same.
  std::vector<Vector2> hull;
  for (int i : ConvexHull(vertices)) hull.push_back(vertices[static_cast<size_t>(i)]);
  std::vector<Polygon> pieces = Polygon::MakeConvexPieces(MakeSharedVertices(hull), 1.0f, 1.0f, 1.0f, 1.0f);
  // Assigning the piece replaces the whole polygon, so the centre has to be set after it. MakeBody
  // places the sound at that centre.
  polygon = pieces.empty() ? Polygon() : pieces.front();
  polygon.centre = std::make_shared<Vector2>(centre);
  outline = polygon.FlattenVertices();
}

void WaterCurrentSection::MakeBody(DishEngine& dish, const RoomServices& services) {
  if (!dish.physics || !dish.physics->world) return;
  std::vector<b2Vec2> vertices;
  for (const SharedVector2& v : polygon.vertices) vertices.emplace_back(v->x, v->y);
  // Leaving here keeps body, listener and sound empty, and DestroyBody copes with that. SetEnds
  // must have run before, as the message reads both points.
  if (!IsSolidOutline(vertices)) {
    Log("ERROR: water current section between " + first->position.ToString(true) + " and " +
        second->position.ToString(true) + " is too thin for a sensor; it pushes nothing");
    return;
  }
  b2BodyDef bodyDef;
  b2PolygonShape shape;
  shape.Set(vertices.data(), static_cast<int32>(vertices.size()));
  b2FixtureDef fixtureDef;
  fixtureDef.shape = &shape;
  fixtureDef.friction = 0.2f;
  fixtureDef.density = 0.0f;
  b2Filter filter;
  filter.categoryBits = 0x0001;
  filter.maskBits = 0xFFFF;
  filter.groupIndex = 0;
  PhysicsEngine::AddCategoryBits(filter, "currents");
  // The mask starts with every bit set, so toggling terrain clears that one bit and leaves the
  // others on.
  PhysicsEngine::ToggleMaskBits(filter, "terrain");
  body = dish.physics->world->CreateBody(&bodyDef);
  // Box2D copies the shape into the fixture, so the local shape and definition may go out of
  // scope. A default b2BodyDef makes a static body at the origin, so the polygon's coordinates
  // serve as world coordinates.
  b2Fixture* fixture = body->CreateFixture(&fixtureDef);
  fixture->SetFilterData(filter);
  fixture->SetSensor(true);
  listener = std::make_unique<ContactListener>();
  listener->Register(dish.physics.get(), fixture);
  if (services.sounds != nullptr) {
    const Vector2 at = polygon.centre ? *polygon.centre : Vector2();
    sound = services.sounds->Add(LoadSoundAsset("sfx/environmental/water_current.ogg"), at, kSoundRange);
  }
}

void WaterCurrentSection::PushBody(b2Body* touching) {
  if (touching == nullptr || !first || !second) return;
  const b2Vec2 at = touching->GetPosition();
  const Vector2 a = first->position, c = second->position;
  const float lx = c.x - a.x, ly = c.y - a.y;
  // Distance from the endless line through both points: the cross product divided by the length.
  // For a line from (0, 0) to (100, 0) and a body at (50, 30) that is 3000 / 100 = 30.
  const float d = std::fabs(lx * (at.y - a.y) - ly * (at.x - a.x)) / std::sqrt(lx * lx + ly * ly);
  float r = d / first->width;
  // A zero-length section, or a body on the line of a zero-width one.
  if (std::isnan(r)) r = 1.0f;
  // Also brings the infinite ratio of a body beside a zero-width line down to 1.
  r = std::min(1.0f, r);
  // With strength 400 and width 100, a body 40 off the line gets 0.6 of the push, 240. At 90 off,
  // 1 - 0.9 falls below the floor, so it gets 0.15, which is 60.
  const float s = std::max(kEdgeStrength, 1.0f - r);
  const Vector2 force = push.ScaledCopy(s);
  if (BranchPhysics* branch = BodyBranch(touching)) {
    // The branch keeps its velocity; the water it drags against moves.
    Vector2& flow = branch->dragForce;
    if (flow.IsZero()) {
      // Negated, because the flow points against the push it stands for.
      flow = force.ScaledCopy(-1.0f);
    } else {
      // A flow already set is averaged with the new one, so overlapping sections do not add up:
      // -240 met by a force of 100 becomes (-240 - 100) / 2 = -170.
      flow = Vector2::Subtract(flow, force).ScaledCopy(0.5f);
    }
    return;
  }
  // Static and kinematic bodies do not respond to forces. The branch case comes first and applies
  // whatever the body's type.
  if (touching->GetType() != b2_dynamicBody) return;
  touching->ApplyForceToCenter(b2Vec2(force.x, force.y), true);
}

// Can be called again, or on a section that never got a sensor: each member is checked before use
// and emptied afterwards.
void WaterCurrentSection::DestroyBody(DishEngine* dish) {
  if (body != nullptr && body->GetFixtureList() != nullptr && dish != nullptr && dish->physics) {
    dish->physics->DestroyBody(body);
  }
  body = nullptr;
  if (listener) listener->Unregister();
  listener.reset();
  if (sound) sound->removed = true;
  sound.reset();
}

std::unique_ptr<WaterCurrent> WaterCurrent::New(const std::vector<std::shared_ptr<WaterCurrentPoint>>& stored) {
  auto current = std::make_unique<WaterCurrent>();
  current->id = static_cast<int32_t>(std::floor(10000.0f + 89999.0f * GameRandom::Next()));
  // Runs before the caller has the object, so these sections take the default strength.
  current->ComputeSections(stored);
  return current;
}

void WaterCurrent::ComputeSections(const std::vector<std::shared_ptr<WaterCurrentPoint>>& stored) {
  if (ErrorIf(bodiesMade, "Should not re-calculate polygons after creating b2bodies!")) return;
  if (stored.size() < 2) return;
  sections.clear();
  points.clear();
  for (const auto& point : stored) {
    points.push_back(std::make_unique<WaterCurrentPoint>());
    points.back()->Set(point->position, point->width);
  }
  // Sections hold the stored points themselves, while the emitters use the copies in points. If a
  // stored point moves later, PushBody measures from its new position, but the polygon and push
  // direction stay as computed here.
  for (size_t i = 0; i + 1 < stored.size(); ++i) {
    const WaterCurrentPoint& p = *stored[i];
    const WaterCurrentPoint& q = *stored[i + 1];
    auto section = std::make_unique<WaterCurrentSection>();
    section->SetEnds(stored[i], stored[i + 1]);
    const float theta = std::atan2(q.position.y - p.position.y, q.position.x - p.position.x) * kRadiansToDegrees;
    section->SetDirection(theta, strength);
    // Three corners around each end, the middle one pointing outwards. With p (0, 0) of width 10
    // and q (100, 0) of width 20, theta is 0 and the corners are (0, -10), (-10, 0), (0, 10),
    // (100, -20), (120, 0) and (100, 20).
    section->SetPolygon({Edge(p.position, p.width, theta - 90.0f), Edge(p.position, p.width, theta + 180.0f),
                         Edge(p.position, p.width, theta + 90.0f), Edge(q.position, q.width, theta - 90.0f),
                         Edge(q.position, q.width, theta), Edge(q.position, q.width, theta + 90.0f)});
    sections.push_back(std::move(section));
  }
}

void WaterCurrent::Build(DishEngine& dish, const RoomServices& services) {
  for (auto& section : sections) section->MakeBody(dish, services);
  DrawLayer* layer = services.canvas != nullptr ? services.canvas->FindLayer("main") : nullptr;
  if (services.particles != nullptr) {
    // Each emitter is aimed at the next point, so the last point gets none. Writing i + 1 < size
    // also keeps an empty list from wrapping below zero.
    for (size_t i = 0; i + 1 < points.size(); ++i) {
      points[i]->MakeEmitter(services.particles, points[i + 1]->position, layer);
    }
  }
  bodiesMade = true;
}

void WaterCurrent::Destroy(DishEngine& dish) {
  // Bodies must go before the sections are cleared, because the sections hold the only pointers
  // kept here to them. bodiesMade stays true, so a destroyed current cannot be recomputed.
  for (auto& section : sections) section->DestroyBody(&dish);
  sections.clear();
  for (auto& point : points) point->StopEmitter();
  points.clear();
  destroyed = true;
}

// The current keeps ownership of the section. After Destroy every index gives null.
ICurrentSection* WaterCurrent::SectionAt(int index) {
  if (index < 0 || index >= SectionCount()) return nullptr;
  return sections[static_cast<size_t>(index)].get();
}
