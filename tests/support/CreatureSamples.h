#pragma once
// Creatures built through the game's own operations, for the document's
// tests, benchmark and fuzz seeds. Needs the script bindings installed and
// the data root set.
#include <memory>

#include "body/Branch.h"
#include "body/Creature.h"
#include "body/DishEngine.h"
#include "body/PhysicsEngine.h"
#include "brain/Biobit.h"
#include "brain/Brain.h"
#include "brain/Cell.h"
#include "brain/Ganglion.h"

// A branch of one w x h box with its hull, hung under the parent.
inline Branch* SampleBranch(Creature& creature, Branch* parent, const Vector2& at, float w, float h) {
  Polygon box;
  box.vertices = MakeSharedVertices({{-w / 2, -h / 2}, {w / 2, -h / 2}, {w / 2, h / 2}, {-w / 2, h / 2}});
  auto branch = BranchPoly::Create(creature.dish->physics->world.get(), at, 0.0f, {box}, std::nullopt, std::nullopt);
  branch->hull = std::make_shared<Polygon>(box);
  branch->BuildHullShape();
  branch->SetParent(parent, false);
  return creature.AddBranch(std::move(branch));
}

// The default creature with `limbs` two-branch limbs round its core (a
// sprung revolute to the core, a weld within the limb, a muscle mark on
// each) and `biobits` soma biobits, paired as neighbours.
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
  }
  Brain& brain = *creature->brain;
  Biobit* previous = nullptr;
  for (int i = 0; i < biobits; ++i) {
    const size_t ganglion = static_cast<size_t>(i / 120);
    while (brain.Ganglia().size() <= ganglion) brain.AddGanglion();
    auto made = std::make_unique<Biobit>();
    made->Setup();
    made->id = brain.NewBiobitId();
    made->cell = brain.GetOrCreateCell(brain.NewCellId());
    made->cell->biobits.push_back(made.get());
    made->PlaceOnTile(brain.Ganglia()[ganglion]->Tiles()[static_cast<size_t>(i % 120)].get(), true);
    Biobit* b = brain.AddBiobit(std::move(made));
    b->ApplyScriptByName("soma_default", nullptr);
    if (i % 2 == 1) Biobit::Connect(previous, b);
    previous = b;
  }
  return creature;
}
