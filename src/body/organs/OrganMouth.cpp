/*
 * Turns touches into bites and meals. The touch handlers choose the case: an item goes to EatItem,
 * a living branch of another creature takes damage, and a decomposing branch goes to EatBranch.
 * Both eating methods show the meal through ShowEat before they remove the food and credit its
 * calories to the mouth's creature. ShowEat shows a number only once CreateEffects has built the
 * text emitter.
 */
#include "body/organs/OrganMouth.h"

#include <algorithm>
#include <cmath>

#include "app/FontNames.h"
#include "app/sound/SoundGroup.h"
#include "body/limbs/Branch.h"
#include "body/Creature.h"
#include "body/CreatureParts.h"
#include "body/dish/DishEngine.h"
#include "body/dish/DishItem.h"
#include "platform/data/Json.h"
#include "platform/data/Numbers.h"
#include "render/particles/ParticleEmitters.h"
#include "render/sprites/TextSprite.h"
#include "render/Vocabulary.h"

namespace {
constexpr int kCalorieColour = 0x5BAD4D;

std::string ItemFoodName(int kind) {
  // The range is checked before the cast, since a negative kind cast to size_t would become a huge
  // index.
  return kind >= 0 && kind < static_cast<int>(itemKindNames.size()) ? itemKindNames[static_cast<size_t>(kind)]
                                                                    : "Stuff";
}

// No creature counts as not growing, so a loose branch does not block a meal.
bool StillGrowing(const Creature* creature) {
  return creature != nullptr && creature->growth.targetSize > creature->size;
}
}  // namespace

OrganMouth::OrganMouth() {
  touchSensing = true;
  eatSounds.Add("sfx/creatures/eat_1.ogg", true);
  eatSounds.Add("sfx/creatures/eat_2.ogg", true);
}

OrganMouth::~OrganMouth() = default;

void OrganMouth::OnRemoved() {
  if (calorieText) calorieText->finished = true;
}

void OrganMouth::OnBranchAdded(Branch* branch) {
  if (branch->body != nullptr) {
    // A sensor still reports touches but gives no collision response, so food can drift into the
    // mouth instead of bouncing off.
    for (b2Fixture* f = branch->body->GetFixtureList(); f != nullptr; f = f->GetNext()) {
      if (!f->IsSensor()) f->SetSensor(true);
    }
  }
  branch->invulnerable = true;
  if (hideBranches) {
    branch->invisible = true;
    branch->drag = 0.0f;
  }
}

void OrganMouth::Update() {
  // Runs first, so that any alpha or drag it sets on the branches is overwritten below.
  Organ::Update();
  for (size_t i = 0; i < branches.size(); ++i) {
    Branch* branch = branches[i];
    branch->colour.alpha = 0.0f;
    ForEachBranchSprite(branch, [](ZelSprite& sprite) { sprite.color.alpha = 0.0f; });
    branch->drag = 0.0f;
  }
}

void OrganMouth::OnTouchItem(b2Fixture*, Branch* ownBranch, b2Fixture* other, DishItem* item) {
  if (ownBranch == nullptr || ownBranch->IsDecomposing()) return;
  const Creature* creature = GetCreature();
  // A creature's eggs carry its collision group: it never eats them. Plain
  // items are in group 0, which no creature is given.
  const int16 group = other->GetFilterData().groupIndex;
  if (creature != nullptr && group != 0 && group == CollisionGroupFor(creature->id)) return;
  EatItem(item);
}

void OrganMouth::EatItem(DishItem* item) {
  // The negated test refuses NaN along with zero and negative calories.
  if (!herbivore || item == nullptr || !(item->calories > 0.0f)) return;
  float calories = item->calories;
  Vector2 where = item->body != nullptr ? CopyVector2(item->body->GetPosition()) : Vector2();
  ShowEat(calories, where);
  item->Destroy();
  if (Creature* creature = GetCreature()) creature->Eat(ItemFoodName(item->kind), calories);
  // With zero calories the guard at the top refuses this item if it is touched again, so it is
  // credited once.
  item->calories = 0.0f;
}

void OrganMouth::OnTouchBranch(b2Fixture*, Branch* ownBranch, b2Fixture*, Branch* other) {
  if (ownBranch == nullptr || ownBranch->IsDecomposing()) return;
  if (other->IsAlive() && other->creature != ownBranch->creature && biteDamage > 0.0f) {
    other->TakeDamage(ToIntChecked(biteDamage));
  }
  // Tested after the bite, so a branch that the bite leaves decomposing can be eaten in the same
  // call.
  if (other->IsDecomposing() && carnivore) EatBranch(other);
}

void OrganMouth::EatBranch(Branch* other) {
  if (other->IsAlive()) return;
  Creature* eater = GetCreature();
  if (StillGrowing(other->creature) || StillGrowing(eater)) return;
  float amount = other->caloriesKept;
  ShowEat(amount, other->GetPosition());
  if (other->creature != nullptr) other->creature->RemoveBranch(other, false, false);
  if (eater != nullptr) eater->Eat("meat", amount);
}

void OrganMouth::ShowEat(float amount, const Vector2& position) {
  if (SoundRef sound = eatSounds.PickRandom()) PlaySampleInGroup(sound, "biology", false, false, 1.0f);
  // The strength grows with the square root and stops rising at 30 calories: 16 gives 4, and 30 or
  // more gives about 5.5.
  if (dish != nullptr) dish->Emit("gib", position, nullptr, std::sqrt(std::min(amount, 30.0f)));
  if (calorieText) {
    calorieText->templateJson["txt"] = "+" + std::to_string(ToIntChecked(std::floor(amount + 0.5f)));
    calorieText->position = position;
    calorieText->layer = DishLayer(dish, "main_forefront");
    calorieText->Emit();
  }
}

void OrganMouth::CreateEffects() {
  auto text = TextSprite::New("+Calories", FontName::kBold);
  text->color = ZelColor::NewHex(kCalorieColour);
  calorieText = std::make_unique<EmitterText>();
  calorieText->Init(text.get(), nullptr, -1, 100);
  // Left inactive because ShowEat emits each number by hand.
  calorieText->active = false;
  calorieText->SetManager(DishParticles(dish));
}

void OrganMouth::LoadJson(const nlohmann::ordered_json& record) {
  carnivore = Json::GetBool(record, "carni", true);
  herbivore = Json::GetBool(record, "herbi", true);
}

void OrganMouth::SaveJson(nlohmann::ordered_json& record) const {
  record["carni"] = carnivore;
  record["herbi"] = herbivore;
}
