/*
 * Turns a touch into damage that grows with the tooth's speed relative to its own creature's root
 * branch, scaled by a damage value kept in the creature's record.
 */
#include "body/organs/OrganTooth.h"

#include <cmath>
#include <nlohmann/json.hpp>

#include "body/limbs/Branch.h"
#include "platform/data/Numbers.h"

OrganTooth::OrganTooth() { touchSensing = true; }

float SafeDamage(double value) {
  if (!std::isfinite(value) || value < 0.0) return 0.0f;
  // The cap lies below the largest float, so the narrowing cast stays in range.
  return static_cast<float>(std::fmin(value, 3.0e38));
}

void OrganTooth::OnBranchAdded(Branch* branch) { branch->invulnerable = true; }

void OrganTooth::LoadJson(const nlohmann::ordered_json& record) {
  const auto found = record.find("damage");
  // A missing or non-numeric entry gives 0, not the member's default of 2.5.
  damage = found != record.end() && found->is_number() ? SafeDamage(found->get<double>()) : 0.0f;
}

void OrganTooth::SaveJson(nlohmann::ordered_json& record) const { record["damage"] = damage; }

void OrganTooth::OnTouchBranch(b2Fixture* own, Branch* ownBranch, b2Fixture*, Branch* otherBranch) {
  if (ownBranch == nullptr || ownBranch->IsDecomposing() || otherBranch->creature == ownBranch->creature) return;
  if (otherBranch->health < 1 || !otherBranch->IsIntact()) return;
  Branch* root = ownBranch->GetRoot();
  if (root == nullptr || root->body == nullptr) return;
  // A copy: the tooth's body keeps its own velocity.
  b2Vec2 relative = own->GetBody()->GetLinearVelocity() - root->body->GetLinearVelocity();
  float speed = relative.Length();
  // Slower than 3 does nothing. At speed 60 and damage 2.5 the branch loses 60 / 30 * 2.5 = 5.
  if (speed >= 3.0f) otherBranch->TakeDamage(ToIntChecked(static_cast<double>(speed) / 30.0 * damage));
}
