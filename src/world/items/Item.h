#pragma once
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "app/time/Timer.h"
#include "body/physics/ContactListener.h"
#include "body/dish/DishItem.h"
#include "geometry/Vector2.h"
#include "render/ZelLight.h"
#include "render/sprites/ZelSprite.h"

// Item kinds by index; anything outside 0..5 is "Stuff".
std::string ItemKindName(int index);
bool IsValidItemKind(int index);
// The kind named so (exact), or 0 (Plant) for none.
int ItemKindByName(const std::string& name);

// A loose object of the room with a physics body: food, rocks, eggs, shells.
// Made by placing a tile whose drawing has a body.
class Item : public DishItem {
 public:
  Item();
  ~Item() override;

  float area = 0.0f;                                               // the body's mass at density 1
  bool tracksContacts = false;                                     // set by a kind's Init to get contact listeners
  std::vector<std::unique_ptr<ContactListener>> contactListeners;  // one per fixture
  std::string name;                                                // the tile batch it came from
  const std::map<std::string, std::string>* properties = nullptr;  // the placed tile's (not owned)
  float bouyancy = 0.0f;                                           // force (0, area x bouyancy): positive sinks
  float drag = 1.0f;
  std::vector<std::string> behaviors;  // "decompose", "bump"; others do nothing
  std::vector<std::string> tags;
  TimerList timers;  // the behaviours' timers

  // The kind's own set-up, once, from CreateItem.
  virtual void Init() = 0;
  // Behaviours while live; the lights always.
  void Update(bool live) override;
  void UpdateBehaviors();
  // Drag when faster than 1, buoyancy, while awake and enabled; drops
  // listeners whose touches ended.
  void PhysicsStep() override;
  void Destroy() override;

  Vector2 GetPosition() const;
  bool ContainsPoint(const Vector2& point) const;
  // Binds another body: area recomputed, user data set.
  void SetBody(b2Body* newBody);

 private:
  void Bump();
  void Decompose();
};

// Every class but the egg, nest and plankton ones.
class ItemGeneric : public Item {
 public:
  void Init() override {}
};

// The item for a tile's body: the kind by class (compared exactly), bound to
// the body, set up, listening when it asks to, with a random id.
std::unique_ptr<Item> CreateItem(b2Body* body, DishEngine& dish, const std::string& itemClass);
