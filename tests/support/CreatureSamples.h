#pragma once
// Creatures built through the game's own operations, for the document's
// tests, benchmark and fuzz seeds. Needs the script bindings installed and
// the data root set.
#include <memory>

#include "body/limbs/Branch.h"
#include "body/Creature.h"
#include "body/muscles/Muscle.h"
#include "body/dish/DishEngine.h"
#include "body/physics/PhysicsEngine.h"
#include "brain/Biobit.h"
#include "brain/Brain.h"
#include "brain/cells/Cell.h"
#include "brain/Ganglion.h"
#include "render/ZelLight.h"

// A branch of one w x h box with its hull, hung under the parent.
inline Branch* SampleBranch(Creature& creature, Branch* parent, const Vector2& at, float w, float h) {
  Polygon box;
  box.vertices = MakeSharedVertices({{-w / 2, -h / 2}, {w / 2, -h / 2}, {w / 2, h / 2}, {-w / 2, h / 2}});
  auto branch = BranchPoly::Create(creature.Dish()->physics->world.get(), at, 0.0f, {box}, std::nullopt, std::nullopt);
  branch->SetHull(std::make_shared<Polygon>(box));
  branch->SetParent(parent, false);
  return creature.AddBranch(std::move(branch));
}

// The default creature with `limbs` two-branch limbs round its core (a
// sprung revolute to the core, a weld within the limb, a muscle mark on
// each, a muscle of two units between them, a light on the lower branch,
// every second light in one photophore) and soma biobits, paired as
// neighbours, until the brain holds `biobits`.
inline std::unique_ptr<Creature> SampleCreature(DishEngine& dish, int limbs, int biobits) {
  std::unique_ptr<Creature> creature = Creature::CreateDefault(&dish);
  Branch* core = creature->baseBranch;
  PhysicsEngine& physics = *dish.physics;
  for (int i = 0; i < limbs; ++i) {
    const float a = 6.2831855f * static_cast<float>(i) / static_cast<float>(limbs > 0 ? limbs : 1);
    const Vector2 out(std::cos(a), std::sin(a));
    Branch* upper = SampleBranch(*creature, core, {out.x * 30.0f, out.y * 30.0f}, 14.0f, 6.0f);
    Branch* lower = SampleBranch(*creature, upper, {out.x * 44.0f, out.y * 44.0f}, 12.0f, 5.0f);
    upper->AddMuscleMark(std::make_shared<Vector2>(2.0f, 1.5f));
    lower->AddMuscleMark(std::make_shared<Vector2>(-1.0f, 1.0f));
    const Vector2 anchor(-7.0f, 0.123456f);
    creature->AddJoint(physics.CreateRevoluteJoint(upper->body, core->body, &anchor, 0.5f + i, 30.0f + i, 0.25f));
    creature->AddJoint(physics.CreateWeldJoint(lower->body, upper->body));
    if (auto* muscle = dynamic_cast<Muscle*>(
            creature->AddMuscle(upper->body, lower->body, Vector2(2.0f, 1.5f), Vector2(-1.0f, 1.0f)))) {
      muscle->AddMotorUnit(upper->body, lower->body, b2Vec2(-2.0f, -1.5f), b2Vec2(1.0f, -1.0f));
    }
    std::shared_ptr<ZelLight> light = NewLightFromScript("smallblue");
    light->offset = Vector2(1.0f, 0.5f);
    lower->lights.push_back(light);
  }
  std::vector<std::shared_ptr<ZelLight>> lit;
  const std::vector<std::shared_ptr<ZelLight>> lights = creature->CollectLights();
  for (size_t i = 0; i < lights.size(); i += 2) lit.push_back(lights[i]);
  if (!lit.empty()) creature->AddPhotophore(lit);
  Brain& brain = *creature->brain;
  Biobit* previous = nullptr;
  // The somas of the muscles and the photophore count among the biobits.
  for (int i = 0; static_cast<int>(brain.Biobits().size()) < biobits; ++i) {
    const size_t ganglion = static_cast<size_t>(i / 120);
    while (brain.Ganglia().size() <= ganglion) brain.AddGanglion();
    auto made = std::make_unique<Biobit>();
    made->Setup();
    made->TakeNewId(brain);
    made->SetCell(brain.GetOrCreateCell(brain.NewCellId()));
    made->PlaceOnTile(brain.Ganglia()[ganglion]->Tiles()[static_cast<size_t>(i % 120)].get(), true);
    Biobit* b = brain.AddBiobit(std::move(made));
    if (b == nullptr) break;
    b->ApplyScriptByName("soma_default", nullptr);
    if (i % 2 == 1) Biobit::Connect(previous, b);
    previous = b;
  }
  return creature;
}
