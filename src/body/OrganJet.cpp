/*
 * Drives a jet from the voltage of its soma cell. Each Act maps the voltage to a level from 0 to
 * 1, moves the throttle a little towards it and takes the thrust from that movement, not from the
 * throttle itself. The thrust then pushes the branches and switches the bubble stream, while the
 * throttle sets the sprites' shade and size.
 */
#include "body/OrganJet.h"

#include <algorithm>
#include <cmath>

#include "app/Assets.h"
#include "app/Key.h"
#include "body/Branch.h"
#include "body/DishEngine.h"
#include "brain/Biobit.h"
#include "platform/KeyCodes.h"
#include "render/ParticleEmitters.h"
#include "render/SpritesFromSvg.h"

namespace {
constexpr int kForceKey = KeyCode::kF;  // F shows the jet's force
}

OrganJet::OrganJet() {
  hasCell = true;
  somaScript = "soma_motor_jet.mc";
}

OrganJet::~OrganJet() = default;

void OrganJet::OnRemoved() {
  if (bubbles) bubbles->finished = true;
}

void OrganJet::CreateEffects() {
  auto templates = SpritesFromSvg(LoadSvgAsset("gfx/effects/bubble.svg", 0.5f, 0.5f).get(), 1.0f, "");
  bubbles = std::make_unique<EmitterBubbleStream>();
  bubbles->Init(templates.empty() ? nullptr : templates.front().get(), nullptr, -1, 100);
  // Idle until Act finds enough thrust.
  bubbles->active = false;
  bubbles->SetManager(DishParticles(dish));
}

void OrganJet::Act() {
  if (cell == nullptr) return;  // no soma: no throttle
  float v = cell->voltage;
  float level = 0.0f;
  // Testing the upper end first keeps a range of equal ends away from the division below. With a
  // range of 2 to 6, a voltage of 3 gives 0.25.
  if (v >= voltageRange.y) {
    level = 1.0f;
  } else if (v > voltageRange.x) {
    level = (v - voltageRange.x) / (voltageRange.y - voltageRange.x);
  }
  // Closes a twentieth of the gap per call: from 0 towards 1 the throttle goes to 0.05, then
  // 0.0975. A gap of about 0.06 or less gives no thrust, so a steady voltage stops pushing.
  float delta = (FourDecimals(level) - throttle) * 0.05f;
  throttle += delta;
  float thrust = std::fabs(delta) > 0.003f ? power * delta * 100000.0f : 0.0f;
  // A falling throttle pushes the other way, at 30% strength.
  if (delta < 0.0f) thrust *= 0.3f;
  PhysicsEngine* physics = GetPhysicsEngine();
  for (size_t i = 0; i < branches.size(); ++i) {
    Branch* branch = branches[i];
    if (branch->body == nullptr) continue;
    float theta = BranchAngles::NormalizeDegrees(branch->body->GetAngle() / BranchAngles::kDegToRad);
    // Positive thrust pushes against the body's angle, while the bubbles start 8 units out along
    // it.
    float phi = (theta + 180.0f) * BranchAngles::kDegToRad;
    b2Vec2 position = branch->body->GetPosition();
    if (thrust != 0.0f) {
      Vector2 force(thrust * std::cos(phi), thrust * std::sin(phi));
      branch->QueueForce(force);
      if (physics != nullptr && Key::Down("", kForceKey)) {
        DebugForce arrow;
        arrow.Set(position + 0.025f * ToB2Vec2(force), position, 1);
        physics->debugForces.push_back(arrow);
      }
    }
    if (bubbles) {
      if (thrust > 0.1f) {
        float radians = theta * BranchAngles::kDegToRad;
        bubbles->SetJet(theta, std::min(delta, 0.05f) * 250.0f, delta * 2.0f);
        bubbles->position = Vector2(position.x + std::cos(radians) * 8.0f, position.y + std::sin(radians) * 8.0f);
        b2Vec2 velocity = branch->body->GetLinearVelocity();
        bubbles->velocity = Vector2(velocity.x * 0.02f, velocity.y * 0.02f);
        bubbles->layer = DishLayer(dish, "main");
        bubbles->active = true;
      } else {
        bubbles->active = false;
      }
    }
    // A throttle of 0.25 gives shade and scale 0.75 and alpha 0.875.
    float g = 1.0f - throttle;
    ForEachBranchSprite(branch, [g](ZelSprite& sprite) {
      sprite.color.SetRgba(g, g, g, 0.5f * g + 0.5f);
      sprite.SetScale(g);
    });
  }
}
