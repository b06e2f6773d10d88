// The force pass of the physics engine: organs, buoyancy, queued forces and
// fluid drag with lift, applied once per step before the world step.
#include <cmath>

#include "body/BodyKeys.h"
#include "body/limbs/BranchPhysics.h"
#include "body/dish/DishEngine.h"
#include "body/ICreature.h"
#include "body/physics/PhysicsEngine.h"

namespace {
constexpr float kEdgeDrag = 0.3f;  // share of an edge's force that is drag
constexpr float kBuoyancyFactor = 3.0f;
constexpr float kCircleFactor = 0.01f;
constexpr float kMinDrag = 0.001f;    // smallest k a polygon takes drag from
constexpr float kTiny = 1e-15f;       // shorter vectors have no direction
constexpr float kDebugScale = 0.05f;  // length of a debug arrow per unit of force

// Direction and length of v; a vector shorter than kTiny has length 0.
float Normalized(const b2Vec2& v, b2Vec2& direction) {
  float length = v.Length();
  if (length >= kTiny) {
    direction = (1.0f / length) * v;
    return length;
  }
  direction.SetZero();
  return 0.0f;
}
}  // namespace

void PhysicsEngine::ApplyForces() {
  if (dish == nullptr) return;
  // Index walks: an organ may add creatures or queue forces while we go.
  for (size_t c = 0; c < dish->creatures.size(); ++c) {
    ICreature* creature = dish->creatures[c].get();
    for (int i = 0; i < creature->BranchCount(); ++i) {
      // The crowd's steps since this creature's have pushed its branches out
      // of the cache: ask for the next but one, and what the next points to.
      if (i + 2 < creature->BranchCount()) {
        if (const BranchPhysics* ahead = creature->BranchAt(i + 2)) ahead->PrefetchPhysics();
      }
      if (i + 1 < creature->BranchCount()) {
        if (const BranchPhysics* next = creature->BranchAt(i + 1)) next->PrefetchBodyAndOrgan();
      }
      BranchPhysics* branch = creature->BranchAt(i);
      if (branch == nullptr) continue;
      if (branch->organ != nullptr) branch->organ->Update();
      b2Body* body = branch->body;
      if (body == nullptr) continue;
      if (branch->buoyancy != 0.0f) {
        body->ApplyForce(b2Vec2(0.0f, branch->area * branch->buoyancy * kBuoyancyFactor), body->GetWorldCenter(), true);
      }
      for (const Vector2& force : branch->pendingForces)
        body->ApplyForce(ToB2Vec2(force), body->GetWorldCenter(), true);
      if (branch->IsIntact()) {
        ApplyDrag(branch->drag, body, branch->shieldedEdges, ToB2Vec2(branch->dragForce),
                  branch->hullShape.empty() ? nullptr : &branch->hullShape);
      }
    }
  }
}

void PhysicsEngine::ApplyDrag(float drag, b2Body* body, uint32_t hullEdgeMask, const b2Vec2& flow,
                              const std::vector<b2Vec2>* hull) {
  if (!(drag > 0.0f) || body == nullptr) return;
  float k = dragScale * drag;
  if (hull != nullptr) {
    ApplyPolygonDrag(k, flow, body, hull->data(), static_cast<int>(hull->size()), hullEdgeMask);
    return;
  }
  for (b2Fixture* fixture = body->GetFixtureList(); fixture != nullptr; fixture = fixture->GetNext()) {
    const b2Shape* shape = fixture->GetShape();
    if (shape->GetType() == b2Shape::e_circle) {
      ApplyCircleDrag(k, flow, body, *static_cast<const b2CircleShape*>(shape));
    } else if (shape->GetType() == b2Shape::e_polygon) {
      const auto* polygon = static_cast<const b2PolygonShape*>(shape);
      ApplyPolygonDrag(k, flow, body, polygon->m_vertices, polygon->m_count, hullEdgeMask);
    }
  }
}

void PhysicsEngine::ApplyPolygonDrag(float k, const b2Vec2& flow, b2Body* body, const b2Vec2* vertices, int count,
                                     uint32_t edgeMask) {
  if (k < kMinDrag) return;
  if (count < 2) return;
  // The outline turned by the body's angle; the position is added per edge.
  const b2Rot rotation = body->GetTransform().q;
  turned_.resize(static_cast<size_t>(count));
  for (int i = 0; i < count; ++i) turned_[i] = b2Mul(rotation, vertices[i]);
  const std::vector<b2Vec2>& turned = turned_;

  const b2Vec2 position = body->GetPosition();
  const b2Vec2 centre = body->GetWorldCenter();
  const b2Vec2 velocity = body->GetLinearVelocity();
  const float spin = body->GetAngularVelocity();
  const bool recording = KeyHeld(kKeyDebugForces);

  for (int i = 0; i < count; ++i) {
    if (i <= 31 && (edgeMask & (1u << i)) != 0) continue;
    const b2Vec2& from = turned[i];
    const b2Vec2& to = turned[(i + 1) % count];
    b2Vec2 mid = 0.5f * (from + to) + position;
    b2Vec2 u(velocity.x - spin * (mid.y - centre.y), velocity.y + spin * (mid.x - centre.x));
    u += flow;
    b2Vec2 dir;
    float speed = Normalized(u, dir);
    b2Vec2 tangent;
    float length = Normalized(to - from, tangent);
    b2Vec2 normal(tangent.y, -tangent.x);
    float facing = b2Dot(normal, dir);
    if (facing < 0.0f) continue;  // trailing edge
    float force = speed * speed * k * length;
    b2Vec2 dragPart = -(facing * force * kEdgeDrag) * dir;
    b2Vec2 liftPart = (b2Dot(tangent, dir) * facing * force) * b2Vec2(-dir.y, dir.x);
    b2Vec2 total = dragPart + liftPart;
    body->ApplyForce(total, mid, true);
    if (recording) {
      debugForces.emplace_back();
      debugForces.back().Set(from + position, to + position, 0);
      debugForces.emplace_back();
      debugForces.back().Set(mid, mid + kDebugScale * total, 1);
    }
  }
}

void PhysicsEngine::ApplyCircleDrag(float k, const b2Vec2& flow, b2Body* body, const b2CircleShape& circle) {
  b2Vec2 u = body->GetLinearVelocity() + flow;
  b2Vec2 dir;
  float speed = Normalized(u, dir);
  b2Vec2 force = -(speed * speed * k * 2.0f * circle.m_radius * kCircleFactor) * dir;
  body->ApplyForce(force, body->GetWorldCenter(), true);
  if (recordDebugForces && KeyHeld(kKeyDebugForces)) {
    debugForces.emplace_back();
    debugForces.back().Set(body->GetPosition(), body->GetPosition() + kDebugScale * force, 1);
  }
}
