#pragma once
#include <memory>

#include "body/organs/Organ.h"
#include "geometry/Vector2.h"

class EmitterText;

// Feeds by touch: eats items that float into it, eats decomposing branches
// as meat and bites living branches of other creatures. Its branches are
// invisible sensors without drag. No soma.
class OrganMouth : public Organ {
 public:
  OrganMouth();
  ~OrganMouth() override;
  void OnRemoved() override;
  void OnBranchAdded(Branch* branch) override;
  void CreateEffects() override;
  void LoadJson(const nlohmann::ordered_json& record) override;
  void SaveJson(nlohmann::ordered_json& record) const override;
  void OnTouchBranch(b2Fixture* own, Branch* ownBranch, b2Fixture* other, Branch* otherBranch) override;
  void OnTouchItem(b2Fixture* own, Branch* ownBranch, b2Fixture* other, DishItem* item) override;
  void OnTouchOther(b2Fixture*, Branch*, b2Fixture*) override {}
  // The base update, then the branches are hidden again.
  void Update() override;

  // Chewing sound, gibs and the "+N" text where something is eaten.
  void ShowEat(float amount, const Vector2& position);
  void EatItem(DishItem* item);
  void EatBranch(Branch* other);

  SoundMenu eatSounds;                       // chewing sounds
  float biteDamage = 2.5f;                   // health taken per call from a living branch
  std::unique_ptr<EmitterText> calorieText;  // shows "+N"
  bool hideBranches = true;                  // branches invisible and without drag
  bool carnivore = true;                     // eats decomposing branches ("carni")
  bool herbivore = true;                     // eats items ("herbi")
};
