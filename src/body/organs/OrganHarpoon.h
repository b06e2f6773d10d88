#pragma once
#include <memory>
#include <optional>

#include "app/time/Timer.h"
#include "body/physics/JointData.h"
#include "body/limbs/JointSprite.h"
#include "body/organs/Organ.h"
#include "geometry/ZelColor.h"

// A head branch welded to its parent: its Fire cell shoots it away on a
// slack rope, it latches onto the first body it touches, reels in and is
// welded back. Its soma is the base of a bundle: soma, Release, Latched, Fire.
class OrganHarpoon : public Organ, public IJointOwner {
 public:
  OrganHarpoon();
  ~OrganHarpoon() override;
  // The soma, naming and drawing the bundle's three cells.
  void CreateCell(float angle) override;
  void CreateEffects() override;
  void ResetAttachments() override;
  void OnTouchBranch(b2Fixture* own, Branch* ownBranch, b2Fixture* other, Branch* otherBranch) override;
  void OnTouchItem(b2Fixture* own, Branch* ownBranch, b2Fixture* other, DishItem* item) override;
  void OnTouchOther(b2Fixture* own, Branch* ownBranch, b2Fixture* other) override;
  void Act() override;
  void ForgetJoint(b2Joint* joint) override;

  // Head, parent, rope and cells, once there is a parent.
  void Setup();
  void Fire();
  void Latch(b2Fixture* other, const Vector2& anchor);
  void ReleaseLatch();
  void Reattach();
  void SetRopeFrequency(float hz);

  Timer reelTimer;                      // slack time after a shot
  Timer cooldownTimer;                  // time between shots, latches and returns
  b2DistanceJoint* rope = nullptr;      // head to parent
  Branch* head = nullptr;               // the part that flies
  Branch* parent = nullptr;             // the head's parent
  JointSprite* ropeSprite = nullptr;    // the rope on screen, held among the organ's sprites
  b2DistanceJoint* latch = nullptr;     // to the body it hit
  bool fired = true;                    // off the parent
  b2WeldJoint* weld = nullptr;          // to the parent while loaded
  float ropeFrequency = 0.05f;          // the rope's spring frequency, Hz
  std::optional<ZelColor> savedColour;  // the head's colour before its first latch
  // The soma's bundle cells 3, 2 and 1 while the soma is its bundle's base
  // with four members; none otherwise.
  Biobit* fireCell = nullptr;
  Biobit* latchedCell = nullptr;
  Biobit* releaseCell = nullptr;

 private:
  // Sets the three cells from the soma's bundle, or clears them.
  void BindCells();
  template <class J>
  void Drop(J*& joint);
  bool reportedParentless_ = false;
};

// Where the own body touches the other, as a point in the other body's frame
// (the anchor a grip or latch joint takes on the body it holds).
Vector2 HitPoint(const b2Fixture* own, const b2Fixture* other);
// Registers the owner on a joint the engine made (nothing for none).
void WatchJoint(PhysicsEngine* physics, b2Joint* joint, IJointOwner* owner);
// Stops watching a joint that is still alive.
void UnwatchJoint(PhysicsEngine* physics, b2Joint* joint, IJointOwner* owner);
