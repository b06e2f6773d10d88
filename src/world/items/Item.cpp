/*
 * Runs the loose objects of a room: their timed behaviours, the forces on their bodies and their
 * removal. CreateItem picks the class, binds the body, calls the kind's Init and adds contact
 * listeners if Init asked for them. After that, Update drives the behaviours and lights, and
 * PhysicsStep applies drag and buoyancy. Destroy ends the item by dropping its body and setting
 * dead, and the methods that use the body test for null first.
 */
#include "world/items/Item.h"

#include <algorithm>
#include <cmath>

#include "app/MathUtils.h"
#include "app/time/TimeKeeper.h"
#include "body/physics/BodyTag.h"
#include "body/dish/DishEngine.h"
#include "body/physics/PhysicsEngine.h"
#include "platform/Random.h"
#include "world/items/ItemTypes.h"

namespace {
// The position is the kind's index, which the Init methods of the kinds set as a plain number (4
// for an egg, 2 for plankton). A new name goes at the end, and kKindCount grows with it.
const char* const kKindNames[] = {"Plant", "Rock", "Plankton", "Meat", "Egg", "Metal"};
constexpr int kKindCount = 6;
constexpr int kBumpPeriod = 5000;  // ms between bumps

// At density 1 the mass of a shape equals its area, so the sum is the body's area whatever density
// its fixtures have. No body gives 0.
float AreaOf(const b2Body* body) {
  float area = 0.0f;
  for (const b2Fixture* f = body != nullptr ? body->GetFixtureList() : nullptr; f != nullptr; f = f->GetNext()) {
    b2MassData mass;
    f->GetShape()->ComputeMass(&mass, 1.0f);
    area += mass.mass;
  }
  return area;
}
}  // namespace

std::string ItemKindName(int index) { return IsValidItemKind(index) ? kKindNames[index] : "Stuff"; }

bool IsValidItemKind(int index) { return index >= 0 && index < kKindCount; }

int ItemKindByName(const std::string& kindName) {
  for (int i = 0; i < kKindCount; ++i) {
    if (kindName == kKindNames[i]) return i;
  }
  return 0;
}

Item::Item() = default;

Item::~Item() = default;

void Item::Update(bool live) {
  if (live) UpdateBehaviors();
  for (auto& light : lights) light->Tick();
}

void Item::UpdateBehaviors() {
  for (const std::string& behavior : behaviors) {
    if (behavior == "bump") {
      Bump();
    } else if (behavior == "decompose") {
      Decompose();
    }
  }
}

// The timer is made on the first call and found by name afterwards. Its remaining time is drawn at
// random at the start and after each push, so items do not move in step.
void Item::Bump() {
  Timer* timer = FindTimer(timers, "bump");
  if (timer == nullptr) {
    timer = CreateNamedTimer(kBumpPeriod, timers, "bump");
    timer->repeat = true;
    timer->RandomizeRemaining(0);
  }
  if (!timer->Update()) return;
  if (body != nullptr) {
    const float mass = body->GetMass();
    const int j = RandomWhole(32.0f, -16.0f);
    const int i = RandomWhole(32.0f, -16.0f);
    // Scaling by the mass makes the change of speed independent of it: an impulse of mass x 8 adds
    // 8 to the velocity of a light and a heavy item alike.
    body->ApplyLinearImpulseToCenter(b2Vec2(mass * static_cast<float>(i), mass * static_cast<float>(j)), true);
  }
  timer->RandomizeRemaining(0);
}

void Item::Decompose() {
  Timer* timer = FindTimer(timers, "decompose");
  if (timer == nullptr) {
    timer = CreateNamedTimer(RandomWhole(10.0f, 10.0f) * 1000, timers, "decompose");
    // Once run out it stays so: the fade must end at nothing with the body.
    timer->repeat = false;
  }
  if (timer->Update()) Destroy();
  const float left = std::max(0.0f, 1.0f - timer->Progress());
  // The smaller value wins, so the fade never brightens a sprite: a quarter of the way through,
  // left is 0.75, which lowers an alpha of 1 to 0.75 and leaves one of 0.5 alone.
  for (auto& sprite : sprites) sprite->color.alpha = std::min(sprite->color.alpha, left);
}

void Item::PhysicsStep() {
  if (!dead && body != nullptr && body->IsAwake() && body->IsEnabled()) {
    // Compares the square of the speed, which spares a root; the limit is the same, as 1 squared
    // is 1.
    if (body->GetLinearVelocity().LengthSquared() > 1.0f && dish != nullptr && dish->physics) {
      dish->physics->ApplyDrag(drag, body, 0, b2Vec2_zero, nullptr);
    }
    // Grows with the area: an area of 3 and a bouyancy of 2 give a force of 6 along y.
    if (bouyancy != 0.0f) body->ApplyForceToCenter(b2Vec2(0.0f, area * bouyancy), false);
  }
  if (tracksContacts) {
    std::erase_if(contactListeners, [](const std::unique_ptr<ContactListener>& l) { return l->finished; });
  }
}

// The listeners go before the body, because they are registered on its fixtures. A second call
// finds no body and changes nothing more.
void Item::Destroy() {
  contactListeners.clear();
  if (body != nullptr && body->GetFixtureList() != nullptr) DishItem::Destroy();
  body = nullptr;
  dead = true;
}

Vector2 Item::GetPosition() const {
  if (body == nullptr) return Vector2();
  return Vector2(body->GetPosition().x, body->GetPosition().y);
}

bool Item::ContainsPoint(const Vector2& point) const {
  if (body == nullptr) return false;
  for (const b2Fixture* f = body->GetFixtureList(); f != nullptr; f = f->GetNext()) {
    if (f->TestPoint(b2Vec2(point.x, point.y))) return true;
  }
  return false;
}

// The area is stored here because PhysicsStep uses it at every step; a null body sets it to 0.
void Item::SetBody(b2Body* newBody) {
  body = newBody;
  area = AreaOf(body);
  if (body != nullptr) SetBodyItem(body, this);
}

std::unique_ptr<Item> CreateItem(b2Body* body, DishEngine& dish, const std::string& itemClass) {
  std::unique_ptr<Item> item;
  if (itemClass == "egg") {
    item = std::make_unique<ItemEgg>();
  } else if (itemClass == "faenest") {
    item = std::make_unique<ItemNest>();
  } else if (itemClass == "plankton") {
    item = std::make_unique<ItemPlankton>();
  } else {
    item = std::make_unique<ItemGeneric>();
  }
  item->dish = &dish;
  item->SetBody(body);
  // The order matters: Init may use the body, as the plankton's does for its damping, and it sets
  // tracksContacts, which the next test reads.
  item->Init();
  if (item->tracksContacts && dish.physics) {
    for (b2Fixture* f = body != nullptr ? body->GetFixtureList() : nullptr; f != nullptr; f = f->GetNext()) {
      item->contactListeners.push_back(std::make_unique<ContactListener>());
      item->contactListeners.back()->Register(dish.physics.get(), f);
    }
  }
  item->id = RandomWhole(89999.0f, 10000.0f);
  return item;
}
