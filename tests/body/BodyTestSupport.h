#pragma once
#include <box2d/box2d.h>

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "body/physics/BodyTag.h"
#include "body/limbs/BranchPhysics.h"
#include "body/physics/ContactListener.h"
#include "body/dish/DishEngine.h"
#include "body/ICreature.h"
#include "body/physics/PhysicsEngine.h"

// A body with one box fixture (half sizes hx, hy) at (x, y).
inline b2Body* MakeBox(b2World& world, float x, float y, float hx, float hy, b2BodyType type = b2_dynamicBody,
                       bool sensor = false) {
  b2BodyDef def;
  def.type = type;
  def.position.Set(x, y);
  b2Body* body = world.CreateBody(&def);
  b2PolygonShape box;
  box.SetAsBox(hx, hy);
  b2FixtureDef fixture;
  fixture.shape = &box;
  fixture.density = 1.0f;
  fixture.isSensor = sensor;
  body->CreateFixture(&fixture);
  return body;
}

inline b2Body* MakeCircle(b2World& world, float x, float y, float radius) {
  b2BodyDef def;
  def.type = b2_dynamicBody;
  def.position.Set(x, y);
  b2Body* body = world.CreateBody(&def);
  b2CircleShape circle;
  circle.m_radius = radius;
  body->CreateFixture(&circle, 1.0f);
  return body;
}

// An organ that counts its updates and may run a callback.
struct CountingOrgan : IOrgan {
  int updates = 0;
  std::function<void()> onUpdate;
  void Update() override {
    ++updates;
    if (onUpdate) onUpdate();
  }
};

// A creature made of loose branches; records what the dish asks of it.
class FakeCreature : public ICreature {
 public:
  FakeCreature(int id, std::string name) : id_(id), name_(std::move(name)) {}
  ~FakeCreature() override { Destroy(); }

  // Adds a branch owning the body (tagged as a branch body).
  BranchPhysics& AddBranch(b2Body* body) {
    branches.push_back(std::make_unique<BranchPhysics>());
    branches.back()->body = body;
    SetBodyBranch(body, branches.back().get());
    return *branches.back();
  }

  int Id() const override { return id_; }
  std::string Name() const override { return name_; }
  bool IsDestroyed() const override { return destroyed; }
  void Destroy() override {
    if (destroyed) return;
    destroyed = true;
    for (auto& branch : branches) {
      if (engine != nullptr) engine->DestroyBody(branch->body);
      branch->destroyed = true;
    }
  }
  void Update(float dt, bool live) override {
    ++steps;
    lastDt = dt;
    lastLive = live;
    if (onStep) onStep();
  }
  void UpdateFrame() override { ++frames; }
  Vector2 GetPosition() const override {
    if (branches.empty() || branches[0]->body == nullptr) return position;
    return CopyVector2(branches[0]->body->GetPosition());
  }
  int BranchCount() const override { return static_cast<int>(branches.size()); }
  BranchPhysics* BranchAt(int index) override { return branches[index].get(); }
  void Draw(DrawLayer*) override {}
  void DrawLights(DrawLayer*) override {}
  void DrawBrainOverlay(DrawLayer*) override {}

  std::vector<std::unique_ptr<BranchPhysics>> branches;
  PhysicsEngine* engine = nullptr;  // for destroying the bodies
  bool destroyed = false;
  int steps = 0;
  int frames = 0;
  float lastDt = 0.0f;
  bool lastLive = false;
  Vector2 position;
  std::function<void()> onStep;

 private:
  int id_;
  std::string name_;
};

// Keeps the body where it is told, at rest, each time it is called.
inline void Hold(b2Body* body, float x, float y) {
  body->SetTransform(b2Vec2(x, y), 0.0f);
  body->SetLinearVelocity(b2Vec2(0.0f, 0.0f));
  body->SetAngularVelocity(0.0f);
}
