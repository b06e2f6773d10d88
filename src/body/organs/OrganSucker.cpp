/*
 * Holds on to what its pad touches with a single joint, steered by the soma's voltage. Act turns
 * touch sensing on only while the wait is over, nothing is held and the voltage is high enough; a
 * touch callback then checks the "attach" option and calls Attach. Later Act calls run the hold
 * time and end in Release, which restarts the wait. CreateEffects sets up both timers, so it
 * belongs before the first Act.
 */
#include "body/organs/OrganSucker.h"

#include <cmath>

#include "app/Log.h"
#include "body/limbs/Branch.h"
#include "body/dish/DishItem.h"
#include "body/organs/OrganHarpoon.h"
#include "body/physics/PhysicsEngine.h"
#include "brain/Biobit.h"
#include "render/sprites/ZelSprite.h"

namespace {
// Ready to grip above this. The shipped somas rest a little above -70 mV, so
// a level at -70 made every idle sucker grip whatever it touched.
constexpr float kReadyVoltage = -65.0f;
constexpr float kReleaseVoltage = -50.0f;  // lets go below this once the hold time is up
}  // namespace

OrganSucker::OrganSucker() {
  hasCell = true;
  touchSensing = true;
  somaScript = "soma_sensory_sucker.mc";
}

// Ends the watch, so that no later ForgetJoint call reaches a deleted organ.
OrganSucker::~OrganSucker() { UnwatchJoint(GetPhysicsEngine(), joint, this); }

// Only drops the pointer, since the joint is already dying; the flag makes the next Act call
// Release, which restarts the wait.
void OrganSucker::ForgetJoint(b2Joint* dying) {
  if (dying != joint) return;
  joint = nullptr;
  heldBodyLost_ = true;
}

void OrganSucker::AddBranch(Branch* branch) {
  Organ::AddBranch(branch);
  if (branch == nullptr || branch->body == nullptr) return;
  for (b2Fixture* f = branch->body->GetFixtureList(); f != nullptr; f = f->GetNext()) f->SetSensor(true);
}

void OrganSucker::CreateEffects() {
  readyTimer = NewTimer(500, false);
  holdTimer = NewTimer(500, false);
  attachedColour = ZelColor::NewHex(0x6293CE);
  savedColour.reset();
}

// Without the option both checks pass; a value other than all, rock or biology fails both, so
// nothing is gripped.
bool OrganSucker::CanAttachToRock() const {
  std::string attach = GetOption("attach", "all");
  return attach == "all" || attach == "rock";
}

bool OrganSucker::CanAttachToLife() const {
  std::string attach = GetOption("attach", "all");
  return attach == "all" || attach == "biology";
}

void OrganSucker::Attach(b2Fixture* other, const Vector2& anchor) {
  Branch* first = GetFirstBranch();
  PhysicsEngine* physics = GetPhysicsEngine();
  // One grip at a time: of several touches in a step the first wins. The joint starts at the first
  // branch, whichever branch was touched.
  if (joint != nullptr || first == nullptr || first->body == nullptr || physics == nullptr) return;
  joint = physics->CreateRopeJoint(first->body, other->GetBody(), &anchor, 16.0f, 1.0f, 2.0f);
  WatchJoint(physics, joint, this);
  heldBodyLost_ = false;
  holdTimer.Reset();
}

void OrganSucker::Release() {
  PhysicsEngine* physics = GetPhysicsEngine();
  if (joint != nullptr && physics != nullptr) {
    b2Joint* dying = joint;
    physics->DestroyJoint(dying);
  }
  joint = nullptr;
  // Cleared after DestroyJoint, so a ForgetJoint call arriving during it leaves no loss to report.
  heldBodyLost_ = false;
  readyTimer.Reset();
}

void OrganSucker::ResetAttachments() {
  Release();
  savedColour.reset();
}

// The grip holds the pad where it touched, in the held body's own frame.
void OrganSucker::OnTouchBranch(b2Fixture* own, Branch* ownBranch, b2Fixture* other, Branch* otherBranch) {
  if (!CanAttachToLife() || ownBranch == nullptr || otherBranch->body == nullptr) return;
  Attach(other, HitPoint(own, other));
}

void OrganSucker::OnTouchItem(b2Fixture* own, Branch* ownBranch, b2Fixture* other, DishItem* item) {
  if (ownBranch == nullptr || item == nullptr || item->body == nullptr) return;
  // Kinds 1 to 4 count as life, the rest as rock: with "attach" set to "rock", kind 3 is refused
  // and kind 5 gripped.
  bool living = item->kind >= 1 && item->kind <= 4;
  if (living ? !CanAttachToLife() : !CanAttachToRock()) return;
  Attach(other, HitPoint(own, other));
}

void OrganSucker::OnTouchOther(b2Fixture* own, Branch* ownBranch, b2Fixture* other) {
  if (!CanAttachToRock() || ownBranch == nullptr) return;
  Attach(other, HitPoint(own, other));
}

void OrganSucker::Act() {
  if (cell == nullptr) {  // no soma: it never grips
    touchSensing = false;
    return;
  }
  readyTimer.Update();
  if (heldBodyLost_) {
    Log("sucker'd body has been destroyed, releasing");
    Release();
  }
  if (readyTimer.done && joint == nullptr && cell->voltage > kReadyVoltage) {
    touchSensing = true;
  } else {
    touchSensing = false;
    if (joint != nullptr) {
      holdTimer.Update();
      Stimulate();
      // At -60 a grip starts and ends as soon as the hold time is up; at -40 it lasts until the
      // voltage drops below -50.
      bool release = holdTimer.done && cell->voltage < kReleaseVoltage;
      if (PhysicsEngine::IsBodyDestroyed(joint->GetBodyB())) {
        Log("sucker'd body has been destroyed, releasing");
        Release();
      } else if (release) {
        Release();
      }
    }
  }
  float factor = OrganFrameFactor(dish);
  bool holding = joint != nullptr;
  for (Branch* branch : branches) {
    ForEachBranchSprite(branch, [&](ZelSprite& sprite) {
      if (!savedColour) savedColour = sprite.color;
      sprite.color.Approach(holding ? attachedColour : *savedColour, 0.5f, factor);
      float target = holding ? 1.6f : 1.0f;
      float scale = sprite.GetScale();
      // Covers half the remaining way at factor 1 (1.0, 1.3, 1.45 towards 1.6) and snaps to the
      // target once within 0.0001.
      sprite.SetScale(std::fabs(scale - target) < 0.0001f ? target : scale - (scale - target) * 0.5f * factor);
    });
  }
}
