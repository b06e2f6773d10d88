#pragma once
#include "body/organs/Organ.h"

// Bites by touch: damages other creatures' living branches in proportion to
// how fast it moves against its own creature. No soma.
class OrganTooth : public Organ {
 public:
  OrganTooth();
  void OnBranchAdded(Branch* branch) override;
  void LoadJson(const nlohmann::ordered_json& record) override;
  void SaveJson(nlohmann::ordered_json& record) const override;
  void OnTouchBranch(b2Fixture* own, Branch* ownBranch, b2Fixture* other, Branch* otherBranch) override;
  void OnTouchItem(b2Fixture*, Branch*, b2Fixture*, DishItem*) override {}
  void OnTouchOther(b2Fixture*, Branch*, b2Fixture*) override {}

  float damage = 2.5f;  // health taken per call at 30 units per second
};

// A record's damage: negative (it would heal) or not finite reads 0.
float SafeDamage(double value);
