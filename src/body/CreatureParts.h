#pragma once
#include <box2d/box2d.h>

#include <functional>
#include <memory>
#include <nlohmann/json_fwd.hpp>
#include <vector>

#include "app/SharedSlot.h"
#include "geometry/Vector2.h"

class Brain;
class Creature;
class DishEngine;
class DishItem;
class ZelLight;
class ZelSprite;

// What a creature needs of one of its muscles. The muscle class implements it.
class ICreatureMuscle {
 public:
  virtual ~ICreatureMuscle() = default;
  // One fixed step: the units follow the motor neuron.
  virtual void Update() = 0;
  // Id of the muscle's soma biobit; 0 or less: none.
  virtual int SomaId() const = 0;
  virtual int UnitCount() const = 0;
  // The unit's distance joint; null once it is gone.
  virtual b2Joint* UnitJoint(int index) const = 0;
  // The unit's main line sprite, or none.
  virtual ZelSprite* UnitLineSprite(int index) const = 0;
  // Drops the unit and its sprites; its joint is already destroyed.
  virtual void RemoveUnit(int index) = 0;
};

// What a creature needs of one of its photophores.
class ICreaturePhotophore {
 public:
  virtual ~ICreaturePhotophore() = default;
  // Once per frame: lights follow the soma.
  virtual void Update() = 0;
  // Set once the photophore has removed itself; the creature then drops it.
  virtual bool IsRemoved() const = 0;
};

// What a new muscle is made of: two bodies of the creature, an anchor local
// to each, the brain its soma goes into and the creature's origin.
struct MuscleRequest {
  b2World* world = nullptr;
  b2Body* bodyA = nullptr;
  b2Body* bodyB = nullptr;
  b2Vec2 anchorA{0.0f, 0.0f};
  b2Vec2 anchorB{0.0f, 0.0f};
  Brain* brain = nullptr;
  Vector2 origin;
};

// What a new photophore is made of.
struct PhotophoreRequest {
  std::vector<std::shared_ptr<ZelLight>> lights;
  Brain* brain = nullptr;
  Vector2 origin;
};

using MuscleMaker = std::function<std::unique_ptr<ICreatureMuscle>(const MuscleRequest&)>;
using PhotophoreMaker = std::function<std::unique_ptr<ICreaturePhotophore>(const PhotophoreRequest&)>;

// Lays a creature's eggs into a dish. The room's egg item implements it.
class IEggSpawner {
 public:
  virtual ~IEggSpawner() = default;
  // An egg holding the document at the position, owned by the dish; none
  // when it cannot be made.
  virtual DishItem* Spawn(const Vector2& position, const nlohmann::ordered_json& document, DishEngine& dish) = 0;
};

// The game's own muscle and photophore (Muscle::Create, Photophore::Create).
std::unique_ptr<ICreatureMuscle> MakeMuscle(const MuscleRequest& request);
std::unique_ptr<ICreaturePhotophore> MakePhotophore(const PhotophoreRequest& request);

// The program's muscle, photophore, egg and document makers: the game's own
// muscles and photophores unless a test installs others; eggs and documents
// are installed once by the code that has them, and until then a creature
// makes none of these.
struct CreaturePartMakers {
  static constexpr SharedSlot kSlot = SharedSlot::kCreaturePartMakers;
  MuscleMaker muscle = MakeMuscle;
  PhotophoreMaker photophore = MakePhotophore;
  IEggSpawner* eggs = nullptr;  // not owned
  // The creature's JSON document (cached by a new default creature).
  std::function<nlohmann::ordered_json(const Creature&)> document;
};
CreaturePartMakers& TheCreaturePartMakers();

// The collision group of a creature's fixtures, eggs and placed limbs:
// negative, one per id (Box2D's 16 bits cannot hold minus the id itself).
// Whoever asks "is this fixture of creature X" compares with this.
int16 CollisionGroupFor(int creatureId);
// Gives every fixture of the body that group index, keeping its bits.
void SetCollisionGroup(b2Body* body, int16 group);
