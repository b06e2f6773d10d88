#pragma once
#include <box2d/box2d.h>

#include <map>
#include <memory>
#include <nlohmann/json_fwd.hpp>
#include <vector>

#include "body/CreatureParts.h"
#include "body/muscles/MotorUnit.h"
#include "body/muscles/Relay.h"
#include "geometry/Vector2.h"

class Branch;

// A relay whose soma is a motor neuron; its motor units pull their anchors
// together as the neuron depolarises. Section [3] of the creature document
// holds the muscles (ToJson / FromJson).
class Muscle : public Relay, public ICreatureMuscle {
 public:
  Muscle();
  ~Muscle() override;

  // A muscle with one unit between the anchors (local to each body); its
  // motor neuron is made in the direction of the bodies' midpoint seen from
  // origin (the creature's base body). When the unit cannot be made the
  // muscle has neither unit nor soma.
  static std::unique_ptr<Muscle> Create(b2World* world, b2Body* bodyA, b2Body* bodyB, const b2Vec2& anchorA,
                                        const b2Vec2& anchorB, Brain* brain, const Vector2& origin);
  // A further unit in the muscle's world; none when it cannot be made.
  MotorUnit* AddMotorUnit(b2Body* bodyA, b2Body* bodyB, const b2Vec2& anchorA, const b2Vec2& anchorB);
  // Takes a unit made elsewhere (none does nothing).
  MotorUnit* AddUnit(std::unique_ptr<MotorUnit> unit);
  // Once per fixed step: contraction from the soma's voltage, handed to every unit.
  void Update() override;

  // The creature's view.
  int SomaId() const override;
  int UnitCount() const override { return static_cast<int>(units.size()); }
  b2Joint* UnitJoint(int index) const override;
  ZelSprite* UnitLineSprite(int index) const override;
  void RemoveUnit(int index) override;

  // Section [3]: one object per muscle; "id" is the unit joint's index in joints.
  static nlohmann::ordered_json ToJson(const std::vector<const Muscle*>& muscles, const std::vector<b2Joint*>& joints);
  // Muscles from section [3]. The joint records (section [0]) that units
  // claim get "muscle": true; the units' bodies are found by the numbers the
  // branch records gave them. Faulty units are dropped with an ERROR line
  // (past the first few, counted in one); units past 4096 in all are dropped.
  // The unit records not made, as (muscle record, unit) indices in record
  // order, are listed in `dropped` when given.
  static std::vector<std::unique_ptr<Muscle>> FromJson(const nlohmann::ordered_json& section,
                                                       nlohmann::ordered_json& jointRecords,
                                                       const std::map<int, b2Body*>& bodies, b2World* world,
                                                       Brain* brain,
                                                       std::vector<std::pair<size_t, size_t>>* dropped = nullptr);

  std::vector<std::unique_ptr<MotorUnit>> units;  // in creation order
  b2World* world = nullptr;                       // where new units are made
  float restVoltage = -65.0f;                     // mV of a fully relaxed muscle
  float contraction = 0.0f;                       // 0..1, as of the last update
};
