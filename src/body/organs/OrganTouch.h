#pragma once
#include "body/organs/Organ.h"
#include "geometry/ZelColor.h"

// Stimulates its soma while its branch touches anything, and glows.
class OrganTouch : public Organ {
 public:
  OrganTouch();
  void OnBranchAdded(Branch* branch) override;
  void CreateEffects() override;
  void LoadJson(const nlohmann::ordered_json& record) override;
  void SaveJson(nlohmann::ordered_json& record) const override;
  void OnTouchBranch(b2Fixture*, Branch*, b2Fixture*, Branch*) override { touchCounter = 2; }
  void OnTouchItem(b2Fixture*, Branch*, b2Fixture*, DishItem*) override { touchCounter = 2; }
  void OnTouchOther(b2Fixture*, Branch*, b2Fixture*) override { touchCounter = 2; }
  void Act() override;
  void UpdateGraphics(DrawLayer* layer) override;

  bool intangible = false;  // feels without colliding
  ZelColor touchedColour;   // glow while touched
  ZelColor idleColour;      // glow otherwise
  int touchCounter = 0;     // 2 at a touch, counted down by Act
};
