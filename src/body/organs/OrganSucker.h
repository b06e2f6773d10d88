#pragma once
#include <optional>

#include "app/time/Timer.h"
#include "body/physics/JointData.h"
#include "body/organs/Organ.h"
#include "geometry/ZelColor.h"

// Sticks to what its branches touch while its soma is excited and lets go
// when the soma falls quiet; the soma's "attach" option chooses rock, life
// or both.
class OrganSucker : public Organ, public IJointOwner {
 public:
  OrganSucker();
  ~OrganSucker() override;
  // Adds the branch and makes its fixtures sensors.
  void AddBranch(Branch* branch) override;
  void CreateEffects() override;
  void ResetAttachments() override;
  void OnTouchBranch(b2Fixture* own, Branch* ownBranch, b2Fixture* other, Branch* otherBranch) override;
  void OnTouchItem(b2Fixture* own, Branch* ownBranch, b2Fixture* other, DishItem* item) override;
  void OnTouchOther(b2Fixture* own, Branch* ownBranch, b2Fixture* other) override;
  void Act() override;
  void ForgetJoint(b2Joint* joint) override;

  void Attach(b2Fixture* other, const Vector2& anchor);
  void Release();
  bool CanAttachToRock() const;
  bool CanAttachToLife() const;
  Branch* GetFirstBranch() const { return FirstBranch(); }

  Timer readyTimer;                     // wait before gripping again
  Timer holdTimer;                      // least time a grip lasts
  ZelColor attachedColour;              // the look while gripping
  std::optional<ZelColor> savedColour;  // the look before
  b2DistanceJoint* joint = nullptr;     // the grip

 private:
  bool heldBodyLost_ = false;  // the world destroyed the grip with the held body
};
