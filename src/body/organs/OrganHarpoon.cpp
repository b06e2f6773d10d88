/*
 * Shoots a head branch away from its parent on a rope, latches it to what it hits and reels it
 * home. At rest a weld holds the head; Fire drops the weld and kicks the two apart, a touch makes
 * the latch, and Act stiffens the rope until the head is near enough for Reattach to weld it
 * again. The fired flag separates the two states and decides whether touches are heard. The joints
 * live in the physics engine, so each is watched and its pointer cleared through ForgetJoint when
 * it goes.
 */
#include "body/organs/OrganHarpoon.h"

#include <cmath>

#include "app/Log.h"
#include "body/Creature.h"
#include "body/limbs/Branch.h"
#include "body/dish/DishItem.h"
#include "body/physics/PhysicsEngine.h"
#include "brain/Biobit.h"
#include "brain/Bundle.h"
#include "render/sprites/ZelSprite.h"

namespace {
constexpr float kActiveVoltage = -45.0f;  // mV above which a cell counts as firing
constexpr float kRopeThickness = 1.0f;
constexpr ZelColor kRopeColour(0.7f, 0.6f, 0.25f);

// A negative density means leave density and mass as they are.
void SetHeadFixtures(Branch* head, bool sensor, float density) {
  for (b2Fixture* f = head->body->GetFixtureList(); f != nullptr; f = f->GetNext()) {
    f->SetSensor(sensor);
    if (density >= 0.0f) f->SetDensity(density);
  }
  if (density >= 0.0f) head->body->ResetMassData();
}

bool Standing(const Branch* branch) { return branch != nullptr && !branch->destroyed && branch->body != nullptr; }
}  // namespace

// With an unrotated struck body at (10, 0) and the head at (12, 3), the anchor is (2, 3).
Vector2 HitPoint(const b2Fixture* own, const b2Fixture* other) {
  return CopyVector2(other->GetBody()->GetLocalPoint(own->GetBody()->GetPosition()));
}

void WatchJoint(PhysicsEngine* physics, b2Joint* joint, IJointOwner* owner) {
  if (physics != nullptr && joint != nullptr) physics->AddJointOwner(joint, owner);
}

void UnwatchJoint(PhysicsEngine* physics, b2Joint* joint, IJointOwner* owner) {
  if (physics != nullptr && joint != nullptr) physics->RemoveJointOwner(joint, owner);
}

OrganHarpoon::OrganHarpoon() {
  hasCell = true;
  touchSensing = true;
  somaScript = "soma_harpoon_base.mc";
}

// Only stops the watching and destroys no joint. Without it the engine would still hold a pointer
// to a freed owner.
OrganHarpoon::~OrganHarpoon() {
  PhysicsEngine* physics = GetPhysicsEngine();
  UnwatchJoint(physics, rope, this);
  UnwatchJoint(physics, latch, this);
  UnwatchJoint(physics, weld, this);
}

void OrganHarpoon::ForgetJoint(b2Joint* joint) {
  if (joint == rope) rope = nullptr;
  if (joint == latch) latch = nullptr;
  if (joint == weld) weld = nullptr;
}

template <class J>
void OrganHarpoon::Drop(J*& joint) {
  PhysicsEngine* physics = GetPhysicsEngine();
  // With no engine to destroy the joint through, only the pointer is cleared.
  if (joint == nullptr || physics == nullptr) {
    joint = nullptr;
    return;
  }
  b2Joint* dying = joint;
  physics->DestroyJoint(dying);  // tells this owner, which clears joint
  joint = nullptr;
}

void OrganHarpoon::CreateCell(float angle) {
  Relay::CreateCell(angle);
  if (lackedRoom_) return;  // a full brain, said once already: no neuron to mark
  // Members 1 to 3 are indexed below, so a smaller bundle must stop here.
  if (cell == nullptr || !cell->IsBundleBase() || cell->GetBundle()->members.size() < 4) {
    Log("ERROR: harpoon cell isn't base of a bundle!");
    return;
  }
  static const char* const kNames[] = {"Release", "Latched", "Fire"};
  static const char* const kGraphics[] = {"cell_organ_harpoon_release.svg", "cell_organ_harpoon_latched.svg",
                                          "cell_organ_harpoon_fire.svg"};
  for (size_t i = 1; i <= 3; ++i) {
    Biobit* member = cell->GetBundle()->members[i];
    member->name = kNames[i - 1];
    member->SetCustomGraphic(kGraphics[i - 1]);
  }
}

void OrganHarpoon::CreateEffects() {
  reelTimer = NewTimer(3000, false);
  cooldownTimer = NewTimer(1250, false);
  // Starts finished, so the first shot need not wait.
  cooldownTimer.remaining = 0;
  cooldownTimer.done = true;
}

// Act calls this for as long as there is no rope, so a missing parent is looked for again each
// time but logged once.
void OrganHarpoon::Setup() {
  head = FirstBranch();
  parent = head != nullptr ? head->Parent() : nullptr;
  if (parent == nullptr) {
    if (!reportedParentless_) Log("ERROR: Could not find harpoon's parent");
    reportedParentless_ = true;
  } else if (rope == nullptr && head->body != nullptr && parent->body != nullptr) {
    PhysicsEngine* physics = GetPhysicsEngine();
    if (physics != nullptr) {
      rope = physics->CreateRopeJoint(head->body, parent->body, nullptr, 0.05f, 0.0f, 0.5f);
      WatchJoint(physics, rope, this);
      if (rope != nullptr) {
        // The organ's sprites are drawn with its branch and updated with it.
        auto sprite = std::make_unique<JointSprite>();
        sprite->SetJoint(rope);
        sprite->thickness = kRopeThickness;
        sprite->color = kRopeColour;
        ropeSprite = sprite.get();
        sprites.Add(std::move(sprite));
      }
    }
    head->invulnerable = true;
    Reattach();
  }
  BindCells();
}

void OrganHarpoon::BindCells() {
  // Read through the soma at every use: the soma's link is cleared when it is
  // freed, and its bundle drops a member that is freed.
  if (cell != nullptr && cell->IsBundleBase() && cell->GetBundle()->members.size() >= 4) {
    releaseCell = cell->GetBundle()->members[1];
    latchedCell = cell->GetBundle()->members[2];
    fireCell = cell->GetBundle()->members[3];
  } else {
    releaseCell = latchedCell = fireCell = nullptr;
  }
}

void OrganHarpoon::Act() {
  if (rope == nullptr) Setup();
  BindCells();
  if (head == nullptr || parent == nullptr || fireCell == nullptr || latchedCell == nullptr || releaseCell == nullptr) {
    return;
  }
  if (parent->destroyed) {
    // Through its creature: a head destroyed but left in its list would keep
    // a dead creature, brain and all, in the dish for good.
    if (head->creature != nullptr) {
      head->creature->RemoveBranch(head, false, false);
    } else {
      head->Destroy();
    }
    return;
  }
  cooldownTimer.Update();
  if (!fired) {
    // At rest touches stay off, so nothing latches before a shot.
    touchSensing = false;
    if (fireCell->voltage > kActiveVoltage) Fire();
    return;
  }
  touchSensing = true;
  reelTimer.Update();
  bool ready = false;
  // Until the reel timer ends the rope is slack at 0.05 Hz; then 4 Hz pulls the head in. Ready
  // means closer than 10 units with the cooldown over.
  if (reelTimer.done) {
    SetRopeFrequency(4.0f);
    ready = head->body != nullptr && parent->body != nullptr &&
            (head->body->GetPosition() - parent->body->GetPosition()).Length() < 10.0f && cooldownTimer.done;
  } else {
    SetRopeFrequency(0.05f);
  }
  if (latch != nullptr) {
    Stimulate(latchedCell);
    if (releaseCell->voltage > kActiveVoltage) ReleaseLatch();
    // Must come before Reattach, which refuses while a latch exists. A release by the cell alone
    // leaves the harpoon fired, free to latch again.
    if (ready) ReleaseLatch();
  }
  if (ready) Reattach();
}

void OrganHarpoon::Fire() {
  if (!Standing(head) || !Standing(parent) || !cooldownTimer.done || fired) return;
  Drop(weld);
  float mass = head->body->GetMass();
  float a = head->GetAngleDegrees() * BranchAngles::kDegToRad;
  // Scaled by mass, so the head's speed changes by 50000 whatever it weighs, before Box2D's own
  // speed limit. With mass 2 and angle 90 the impulse is (0, 100000), and the parent gets (0,
  // -100000).
  b2Vec2 impulse(std::cos(a) * mass * 50000.0f, std::sin(a) * mass * 50000.0f);
  b2Vec2 at = head->body->GetPosition();
  head->body->ApplyLinearImpulse(impulse, at, true);
  parent->body->ApplyLinearImpulse(-impulse, at, true);
  // Solid in flight so that it strikes things; -1 keeps its mass.
  SetHeadFixtures(head, false, -1.0f);
  fired = true;
  reelTimer.Reset();
  cooldownTimer.Reset();
}

void OrganHarpoon::Latch(b2Fixture* other, const Vector2& anchor) {
  if (latch != nullptr || !Standing(head)) return;
  PhysicsEngine* physics = GetPhysicsEngine();
  if (physics == nullptr) return;
  latch = physics->CreateRopeJoint(head->body, other->GetBody(), &anchor, 120.0f, 0.1f, 1.0f);
  WatchJoint(physics, latch, this);
  // Keeps Act from bringing the head home until a full cooldown has passed, even right beside the
  // parent.
  cooldownTimer.Reset();
  SetHeadFixtures(head, true, 0.5f);
  ForEachBranchSprite(head, [this](ZelSprite& sprite) {
    // Saved once, or a second latch could store the red tint as the original.
    if (!savedColour) savedColour = sprite.color;
    sprite.color.SetRgba(0.55f, 0.15f, 0.15f, -1.0f);
  });
  // Ends the reel wait early, so Act starts pulling at once.
  reelTimer.remaining = 0;
  reelTimer.done = true;
}

void OrganHarpoon::ReleaseLatch() { Drop(latch); }

void OrganHarpoon::Reattach() {
  if (!Standing(head) || !Standing(parent) || latch != nullptr || !fired) return;
  // The head takes the parent's position and angle before the weld joins them, closing whatever
  // gap is left.
  head->body->SetTransform(parent->body->GetPosition(), parent->body->GetAngle());
  PhysicsEngine* physics = GetPhysicsEngine();
  if (physics != nullptr) {
    weld = physics->CreateWeldJoint(head->body, parent->body);
    WatchJoint(physics, weld, this);
  }
  SetHeadFixtures(head, true, 0.001f);
  if (rope != nullptr) ropeFrequency = 0.05f;
  if (savedColour) {
    ForEachBranchSprite(head, [this](ZelSprite& sprite) { sprite.color = *savedColour; });
  }
  fired = false;
  cooldownTimer.Reset();
}

// The order matters: Reattach returns early while latched.
void OrganHarpoon::ResetAttachments() {
  ReleaseLatch();
  Reattach();
}

void OrganHarpoon::SetRopeFrequency(float hz) {
  ropeFrequency = hz;
  if (rope == nullptr) return;
  float stiffness = 0.0f, damping = 0.0f;
  // Stiffness is derived from both bodies' masses, so the same frequency needs a new value after
  // the head's density changes.
  b2LinearStiffness(stiffness, damping, hz, 0.5f, rope->GetBodyA(), rope->GetBodyB());
  rope->SetStiffness(stiffness);
  rope->SetDamping(damping);
}

// The latch holds the head where it struck: the head's position in the
// struck body's own frame, whether that body is a branch, an item or terrain.
void OrganHarpoon::OnTouchBranch(b2Fixture* own, Branch*, b2Fixture* other, Branch*) {
  Latch(other, HitPoint(own, other));
}

// The item itself is not needed: the joint goes to the fixture's body, and Latch ignores touches
// that come while one is held.
void OrganHarpoon::OnTouchItem(b2Fixture* own, Branch*, b2Fixture* other, DishItem*) {
  Latch(other, HitPoint(own, other));
}

void OrganHarpoon::OnTouchOther(b2Fixture* own, Branch*, b2Fixture* other) { Latch(other, HitPoint(own, other)); }
