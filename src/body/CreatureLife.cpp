/*
 * Carries a creature through its fixed steps and its frames, from growth and feeding to death and
 * decay. Update runs brain and muscles on each step and, when live, goes on to growth, death
 * checks and a walk over the branches. RunFrame does the per-frame work: the brain's frame update,
 * photophores, branch frames, bubbles and eggs. Calories link the parts: Eat adds them, laying an
 * egg spends them, and KillBranch moves a share into each branch that starts to decompose. Death
 * takes several steps, since a killed branch stays in the list until its decomposition runs out.
 */
#include <algorithm>
#include <cmath>

#include "app/files/Assets.h"
#include "app/Dendrell.h"
#include "app/Key.h"
#include "app/Log.h"
#include "app/MathUtils.h"
#include "app/time/TimeKeeper.h"
#include "app/SharedObjects.h"
#include "body/limbs/Branch.h"
#include "body/Creature.h"
#include "body/dish/DishEngine.h"
#include "brain/Brain.h"
#include "geometry/svg/SVG.h"
#include "gui/ZelCanvas.h"
#include "platform/data/Numbers.h"
#include "render/particles/ParticleEmitters.h"
#include "render/sprites/PolySprite.h"
#include "render/sprites/SpritesFromSvg.h"

namespace {
constexpr float kGrowthStep = 0.02f;
constexpr float kEatingGrowthRate = 0.1f;
// 20 calories raise the target size by 0.1, up to the cap of 1 in Eat.
constexpr float kTargetGainPerCalorie = 0.005f;
constexpr int kBubbleIntervalMs = 3500;
constexpr float kBubbleDrift = 0.01f;

// The branch's sprites with their direct children, turned grey.
void GreyOut(Branch& branch) {
  // Alpha is left as it is, so a faded sprite stays faded.
  auto grey = [](ZelSprite& sprite) {
    for (ZelSprite* s : sprite.SelfAndChildren()) {
      s->color.SetR(0.4f);
      s->color.SetG(0.4f);
      s->color.SetB(0.4f);
    }
  };
  for (auto& sprite : branch.FixtureSprites()) grey(*sprite);
  for (auto& sprite : branch.decorSprites) grey(*sprite);
}
}  // namespace

// Brain and muscles run even when live is false; growth, ageing, organs and decay need a live
// step.
void Creature::Update(float dt, bool live) {
  const LogFaultLimit faults(faults_, name);
  // StartFrame may have left the brain's frame update waiting, so it is brought up to date before
  // Simulate, even while the pause key is held.
  if (brain) brain->CatchUp();
  if (!Key::Down("", kBrainPauseKey) && brain) {
    BeginTimedSection("brain");
    brain->Simulate(dt);
    EndTimedSection("brain");
  }
  // Muscles follow their motor neurons, so they come after the brain's step.
  for (size_t i = 0; i < muscles.size(); ++i) muscles[i]->Update();
  if (!live) return;

  // The size test guards the division. With size 0.5, target 0.6 and growth rate 0.1 the factor is
  // 1 + 1.2 * 0.02 * 0.1 = 1.0024. Close to the target it is still about 1.002, so the last step
  // can end slightly above it; growth then stops because the ratio is no longer over 1.
  if (size > 0.0f && growth.targetSize / size > 1.0f)
    Rescale(1.0f + (growth.targetSize / size) * kGrowthStep * growth.growthRate);
  if (branches.empty()) {
    Destroy();
    return;
  }
  if (IsAlive()) {
    // Without this flag neither hunger nor the loss of all limbs kills the base branch here.
    if (LevelFlag("creature_death")) {
      if (calories < kStarvation) KillBranch(baseBranch);
      // A base branch with no children also gives false, so a bare core dies. If hunger has just
      // killed it, the second KillBranch returns at once.
      bool limbLeft = std::any_of(baseBranch->Children().begin(), baseBranch->Children().end(),
                                  [](const Branch* child) { return !child->IsDecomposing(); });
      if (!limbLeft) KillBranch(baseBranch);
    }
    age_ += FrameMs() / 1000.0f;
  } else {
    // Once the creature is dead, the branches not yet killed start to decompose too; the walk
    // below then takes them through kill and removal.
    for (Branch* b : branches) {
      if (!b->IsKilled()) b->StartDecompose();
    }
  }

  // Branches may leave the list during the walk; removed ones stay allocated.
  stepBranches_.assign(branches.begin(), branches.end());
  // The walk uses the copy, so RemoveBranch can shorten branches without upsetting the index or
  // the count.
  const size_t count = stepBranches_.size();
  for (size_t i = 0; i < count; ++i) {
    // In a crowd the branches' lines are no longer in the cache: ask for
    // those of the next but one, and for what the next one points to.
    if (i + 2 < count) stepBranches_[i + 2]->PrefetchStepFields();
    if (i + 1 < count) stepBranches_[i + 1]->PrefetchBodyAndOrgan();
    Branch* branch = stepBranches_[i];
    // An earlier turn of this walk may have destroyed a branch that is still in the copy.
    if (branch->destroyed) continue;
    if (branch->organ != nullptr) branch->organ->Update();
    if (branch->health <= 0) KillBranch(branch);
    if (!branch->TickDecompose()) continue;
    // The time ran out on a living branch: zero health makes the KillBranch test above catch it on
    // the next step.
    if (branch->IsAlive()) {
      // Killed at the next step; then it lies a while longer before it goes.
      branch->health = 0;
      branch->ExtendDecompose();
    } else {
      branch->Gib(1.0f);
      RemoveBranch(branch, false, false);
    }
  }
}

void Creature::UpdateFrame() { RunFrame(nullptr); }

void Creature::StartFrame(BrainUpdateQueue& brainUpdates) { RunFrame(&brainUpdates); }

// Shared by both frame entries: without a queue the brain updates at once, with one its update is
// deferred. The steps after it are the same either way.
void Creature::RunFrame(BrainUpdateQueue* brainUpdates) {
  const LogFaultLimit faults(faults_, name);
  if (brain) {
    // The photophores below read their somas' voltages, which the update
    // leaves as they are; one destroying its soma runs the update first.
    if (brainUpdates) {
      brain->DeferUpdate(*brainUpdates);
    } else {
      brain->Update();
    }
  }
  // Removed photophores are gathered first and erased afterwards, because erasing inside the loop
  // would invalidate its iterator.
  photophoreRemovals_.clear();
  for (ICreaturePhotophore* photophore : photophores) {
    photophore->Update();
    if (photophore->IsRemoved()) photophoreRemovals_.push_back(photophore);
  }
  for (ICreaturePhotophore* removed : photophoreRemovals_)
    photophores.erase(std::remove(photophores.begin(), photophores.end(), removed), photophores.end());
  UpdateBranchFrames();
  // A dead creature ends its bubble trail and returns before the code that reads baseBranch and
  // lays eggs.
  if (!IsAlive()) {
    FinishBubbles();
    return;
  }
  if (bubbleEmitter_) {
    b2Vec2 v = baseBranch->body->GetLinearVelocity();
    bubbleEmitter_->position = GetPosition();
    bubbleEmitter_->velocity = Vector2(v.x * kBubbleDrift, v.y * kBubbleDrift);
    // Faster swimming shortens the interval: at speed 16 it is 3500 / 4 = 875 ms. The floor of 1
    // keeps it at 3500 for speeds up to 1 and avoids dividing by zero at rest.
    float speed = v.Length();
    bubbleEmitter_->interval =
        static_cast<int>(static_cast<float>(kBubbleIntervalMs) / std::max(1.0f, std::sqrt(speed)));
  }
  TryLayEgg();
}

// Cuts the branch loose, greys it and starts its decay together with that of its descendants. Null
// or an already killed branch is ignored, so callers may repeat the call.
void Creature::KillBranch(Branch* branch) {
  if (branch == nullptr || branch->IsKilled()) return;
  // Iterates over a copy, so the walk holds even if CutJoint changes joints.
  for (b2Joint* joint : std::vector<b2Joint*>(joints)) {
    if (joint->GetBodyA() == branch->body || joint->GetBodyB() == branch->body) CutJoint(joint);
  }
  CutMotorUnitsOf(branch->body);
  GreyOut(*branch);
  branch->Gib(1.0f);
  // Shares come from what is left, in this order, against the mass before the kill.
  if (branch->BeginDecomposing()) MoveCaloriesToBranch(branch);
  // Each share shrinks the pool for the next. With mass 10 and 100 calories, a branch of mass 2
  // takes 20; a descendant of mass 2 then takes 2 / 10 * 80 = 16.
  for (Branch* cut : branch->CollectDescendants(branches, false, false)) {
    if (cut->BeginDecomposing()) MoveCaloriesToBranch(cut);
  }
  branch->MarkKilled();
  // Must follow the shares, which divide by the old mass_.
  UpdateMass();
}

void Creature::MoveCaloriesToBranch(Branch* branch) {
  if (branch == nullptr || branch->body == nullptr) return;
  // A branch that already holds calories gets no second share, and the mass test guards the
  // division below.
  if (branch->caloriesKept != 0.0f || calories <= 0.0f || mass_ <= 0.0f) return;
  float share = branch->body->GetMass() / mass_ * calories;
  branch->caloriesKept += share;
  calories -= share;
}

// Feeding sets only the target and the rate; the growth itself happens in Update's live steps.
void Creature::Eat(const std::string& food, float amount) {
  calories += amount;
  growth.growthRate = kEatingGrowthRate;
  growth.targetSize = std::min(1.0f, growth.targetSize + amount * kTargetGainPerCalorie);
  Log("creature " + name + " ate " + NumberText(amount) + " of " + food + "   ( new total : " + NumberText(calories) +
      " )");
}

// Called each frame while the creature lives; it needs a dish with a game window, the level's flag
// and enough calories.
void Creature::TryLayEgg() {
  if (dish_ == nullptr || dish_->Objects().gameWindow == nullptr) return;
  if (!LevelFlag("egg_laying") || calories < kEggThreshold) return;
  Log("Creature '" + name + "' laying egg.");
  IEggSpawner* spawner = TheCreaturePartMakers().eggs;
  // Stands in as a null JSON document when the creature has no cached one; being static, it can be
  // bound to the reference without a copy.
  static const nlohmann::ordered_json kNoDocument;
  DishItem* egg =
      spawner != nullptr ? spawner->Spawn(GetPosition(), cachedJson ? *cachedJson : kNoDocument, *dish_) : nullptr;
  // No egg, no cost.
  if (egg == nullptr) return;
  if (egg->body != nullptr) {
    // The egg shares its parent's negative collision group, and Box2D does not let fixtures of the
    // same negative group collide, so it can leave the body it appears in.
    SetCollisionGroup(egg->body, CollisionGroupFor(id));
    // The random push grows with mass: a mass of 0.5 gives m = 50, so each axis gets an impulse
    // between -50 and 50.
    int m = static_cast<int>(egg->body->GetMass() * 100.0f);
    int x = RandomInt(-m, m);
    int y = RandomInt(-m, m);
    egg->body->ApplyLinearImpulseToCenter(b2Vec2(static_cast<float>(x), static_cast<float>(y)), true);
  }
  calories -= kEggCost;
}

void Creature::FinishBubbles() {
  if (bubbleEmitter_) bubbleEmitter_->Finish();
}

void Creature::CreateBubbleEmitter() {
  SvgRef drawing = LoadSvgAsset("gfx/effects/bubble.svg", 0.5f, 0.5f);
  std::vector<std::unique_ptr<PolySprite>> sprites = SpritesFromSvg(drawing.get(), 1.0f, "");
  bubbleEmitter_ = std::make_unique<EmitterBubbles>();
  // Stays null without a dish or canvas.
  DrawLayer* main = dish_ != nullptr && dish_->canvas != nullptr ? dish_->canvas->FindLayer("main") : nullptr;
  bubbleEmitter_->Init(sprites.empty() ? nullptr : sprites.front().get(), main, -1, 1750);
  ZelParticleValueVariations& ranges = bubbleEmitter_->variations;
  ranges.velocityRangeX = Vector2(-0.1f, 0.1f);
  // Both y ranges are negative, so bubbles set off toward smaller y and speed up that way.
  ranges.velocityRangeY = Vector2(-0.4f, -0.1f);
  ranges.accelerationRangeY = Vector2(-0.008f, -0.008f);
  bubbleEmitter_->countRange = Vector2(1.0f, 3.0f);
  // Without its drawing the trail would only make invisible particles.
  if (sprites.empty()) {
    bubbleEmitter_->active = false;
    return;
  }
  if (dish_ != nullptr && dish_->particles != nullptr) bubbleEmitter_->SetManager(dish_->particles);
}
