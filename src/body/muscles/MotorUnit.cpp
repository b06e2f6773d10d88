/*
 * Makes and drives one strand of a muscle as a Box2D distance joint with two line sprites. Create
 * builds the joint, registers the unit as one of its owners and leaves it rigid; SetContraction
 * then blends the look and the spring frequency, and ApplySpring carries the spring values into
 * the joint. The joint can die before the unit: ForgetJoint clears the pointer, and the later
 * methods test it for null.
 */
#include "body/muscles/MotorUnit.h"

#include <algorithm>
#include <cfloat>
#include <cmath>

#include "app/Log.h"
#include "body/limbs/JointSprite.h"
#include "body/physics/PhysicsEngine.h"

namespace {
constexpr float kOuterShade = 0.7f;  // outer line: the muscle colour darkened
constexpr float kOuterThickness = 5.2f;
constexpr float kInnerThickness = 3.12f;
constexpr float kPaling = 0.85f;  // how near white the inner line gets when contracted
constexpr int kTaperedLine = 1;

float Clamped(float v) { return std::clamp(v, 0.0f, 1.0f); }
}  // namespace

const ZelColor& MuscleColor() {
  static const ZelColor colour(0.6f, 0.0f, 0.1f);
  return colour;
}

MotorUnit::MotorUnit() = default;

MotorUnit::~MotorUnit() {
  // The sprites go first: they follow the joint too.
  sprite.reset();
  // Takes the unit off the joint's owners so that the joint keeps no pointer to a dead unit. The
  // joint itself is not destroyed here.
  if (joint != nullptr) PhysicsEngine::RemoveJointOwner(joint, this);
}

std::unique_ptr<MotorUnit> MotorUnit::Create(b2Body* bodyA, b2Body* bodyB, const b2Vec2& anchorA, const b2Vec2& anchorB,
                                             b2World* world) {
  // The null tests stand first because the later terms call through the pointers. A locked world
  // is refused since Box2D cannot create joints during a step.
  if (ErrorIf(world == nullptr || bodyA == nullptr || bodyB == nullptr || bodyA == bodyB || !anchorA.IsValid() ||
                  !anchorB.IsValid() || world->IsLocked(),
              "could not make a motor unit")) {
    return nullptr;
  }
  const b2Vec2 worldA = bodyA->GetWorldPoint(anchorA);
  const b2Vec2 worldB = bodyB->GetWorldPoint(anchorB);
  b2DistanceJointDef def;
  def.Initialize(bodyA, bodyB, worldA, worldB);
  def.collideConnected = false;

  auto unit = std::make_unique<MotorUnit>();
  unit->joint = world->CreateJoint(&def);
  auto data = std::make_unique<JointData>();
  data->SetAnchors(&anchorA, &anchorB);
  PhysicsEngine::AttachData(unit->joint, std::move(data));
  PhysicsEngine::AddJointOwner(unit->joint, unit.get());
  unit->CreateSprites();

  unit->dist = (worldA - worldB).Length();
  unit->hz[0] = 0.05f;
  unit->hz[1] = 6.0f;
  // Anchors 40 apart give a rest length of 2, far shorter than the gap, so the spring pulls the
  // bodies together. Both ends of the range are equal: contraction changes the frequency, not the
  // length.
  unit->len[0] = unit->len[1] = unit->dist / 20.0f;
  unit->damp[0] = unit->damp[1] = 0.5f;
  static_cast<b2DistanceJoint*>(unit->joint)->SetLength(unit->len[1]);
  unit->dampingRatio_ = unit->damp[1];
  // Frequency 0 (a rigid rod) until the muscle's first update.
  unit->frequency_ = 0.0f;
  unit->ApplySpring();
  return unit;
}

void MotorUnit::CreateSprites() {
  const ZelColor& base = MuscleColor();
  sprite = std::make_unique<JointSprite>();
  sprite->SetJoint(joint);
  sprite->lineType = kTaperedLine;
  sprite->color.SetRgba(Clamped(base.GetR()) * kOuterShade, Clamped(base.GetG()) * kOuterShade,
                        Clamped(base.GetB()) * kOuterShade, -1);
  sprite->thickness = kOuterThickness;
  sprite->childrenUseParentLayer = true;

  auto inner = std::make_unique<JointSprite>();
  inner->SetJoint(joint);
  inner->lineType = kTaperedLine;
  inner->color.SetRgba(Clamped(base.GetR()), Clamped(base.GetG()), Clamped(base.GetB()), -1);
  inner->thickness = kInnerThickness;
  sprite->AddChild(std::move(inner));
}

// Expects c in 0 to 1 and does not clamp it. At c = 0.5 the inner red goes from 0.6 to 0.77, the
// outer line is 5.95 thick and the inner 3.745.
void MotorUnit::SetContraction(float c) {
  if (sprite != nullptr && !sprite->Children().empty()) {
    const ZelColor& base = MuscleColor();
    auto pale = [c](float b) { return b + (1.0f - b) * c * kPaling; };
    sprite->Children().front()->color.SetRgba(pale(base.GetR()), pale(base.GetG()), pale(base.GetB()), -1);
    sprite->thickness = c * 1.5f + kOuterThickness;
    for (auto& child : sprite->Children()) {
      if (auto* line = dynamic_cast<JointSprite*>(child.get())) line->thickness = c * 1.25f + kInnerThickness;
      child->scale = sprite->scale;
    }
  }
  // At c = 0.5 this gives 3.025 Hz. Even at c = 0 it is 0.05, so the first call ends the rigid
  // state left by Create.
  frequency_ = hz[0] * (1.0f - c) + hz[1] * c;
  ApplySpring();
}

void MotorUnit::ApplySpring() {
  if (joint == nullptr) return;
  auto* spring = static_cast<b2DistanceJoint*>(joint);
  if (std::isfinite(frequency_) && frequency_ > 0.0f && std::isfinite(dampingRatio_)) {
    float stiffness = 0.0f, damping = 0.0f;
    // The conversion uses the masses of the two bodies, so one frequency gives a stiffer spring
    // between heavier bodies.
    b2LinearStiffness(stiffness, damping, frequency_, dampingRatio_, joint->GetBodyA(), joint->GetBodyB());
    spring->SetStiffness(stiffness);
    spring->SetDamping(damping);
    // A rigid call before this left both limits at the rest length. Unless they are opened again,
    // the joint would stay a rod whatever its stiffness.
    spring->SetMaxLength(FLT_MAX);
    spring->SetMinLength(0.0f);
  } else {
    // Frequency 0: the rest length is held rigidly.
    // (Each limit is clamped by the other: open the lower one first.)
    spring->SetStiffness(0.0f);
    spring->SetDamping(0.0f);
    spring->SetMinLength(0.0f);
    spring->SetMaxLength(spring->GetLength());
    spring->SetMinLength(spring->GetLength());
  }
}

// Once the joint is gone, the middle of the outer sprite's end points is used; (0, 0) is returned
// only when there is no sprite either.
Vector2 MotorUnit::GetMidpoint() const {
  if (joint != nullptr) return CopyVector2(0.5f * (joint->GetAnchorA() + joint->GetAnchorB()));
  if (sprite != nullptr)
    return Vector2((sprite->start.x + sprite->end.x) * 0.5f, (sprite->start.y + sprite->end.y) * 0.5f);
  return Vector2();
}

// Other joints are ignored, so a notice about one of them leaves this unit's spring working.
void MotorUnit::ForgetJoint(b2Joint* dying) {
  if (dying == joint) joint = nullptr;
}

// The anchors are held by value, so later changes to the vectors passed in do not reach them. The
// branches are plain pointers that this struct does not own.
void MotorUnitDummy::Init(Branch* a, Branch* b, const Vector2& localA, const Vector2& localB, int groupNumber) {
  branchA = a;
  branchB = b;
  anchorA = localA;
  anchorB = localB;
  group = groupNumber;
}
