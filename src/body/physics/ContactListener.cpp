/*
 * Keeps one listener's view of the touches that matter to it, rebuilt at each upkeep from the
 * manager's begun and ended lists. Register joins a manager, whose Flush then calls Update after
 * the world step. Update first carries over touches still live, then adds new ones, refreshes
 * positions if tracked, and last drops the ended ones. Liveness is asked of the manager before a
 * contact is read, since Box2D may already have freed it.
 */
#include "body/physics/ContactListener.h"

#include <algorithm>
#include <cmath>

#include "app/Log.h"
#include "body/physics/ContactManager.h"
#include "body/physics/PhysicsEngine.h"

namespace {
bool BySerial(const ContactRecord& a, const ContactRecord& b) { return a.serial < b.serial; }
}  // namespace

// A manager that dies first clears manager_, so this does not call into a deleted one.
ContactListener::~ContactListener() {
  if (manager_ != nullptr) manager_->RemoveListener(this);
}

ContactListener& ContactListener::Register(PhysicsEngine* physics, b2Fixture* watched) {
  engine = physics;
  fixture = watched;
  ContactManager* target = physics != nullptr ? physics->contactManager.get() : nullptr;
  // Leaving must come before joining: RemoveListener nulls manager_ and would wipe the link
  // AddListener sets.
  if (manager_ != nullptr && manager_ != target) manager_->RemoveListener(this);
  if (target != nullptr) target->AddListener(this);
  const size_t usual = watched != nullptr ? ContactManager::kUsualFixtureTouches : ContactManager::kUsualTouches;
  contacts.reserve(usual);
  touching.reserve(usual);
  ended_.reserve(usual);
  positions.Reserve(usual);
  return *this;
}

void ContactListener::Unregister() {
  contacts.clear();
  touching.clear();
  fixture = nullptr;
  if (manager_ != nullptr) manager_->RemoveListener(this);
  finished = true;
}

bool ContactListener::Concerns(const ContactRecord& contact) const {
  return fixture == nullptr || contact.fixtureA == fixture || contact.fixtureB == fixture;
}

void ContactListener::Update() {
  // A null fixture here means the watched one was destroyed, unless the listener is meant for
  // every fixture; such a listener must turn autoUnregister off before its first upkeep.
  if (autoUnregister && fixture == nullptr) {
    Unregister();
    return;
  }
  if (manager_ == nullptr) return;
  const ContactManager& manager = *manager_;
  touching.clear();
  // A touch that ended is only compared, never read: its contact may be gone.
  for (const ContactRecord& record : contacts) {
    if (!manager.IsLive(record)) continue;  // ended since the last upkeep
    if (record.contact->IsTouching()) touching.push_back(record);
  }
  // `contacts` stays sorted by serial (touches begin in serial order), so a
  // pile of bodies with thousands of touches costs no quadratic search.
  for (const ContactRecord& record : manager.begun) {
    if (!Concerns(record)) continue;
    auto at = std::lower_bound(contacts.begin(), contacts.end(), record, BySerial);
    if (at == contacts.end() || at->serial != record.serial) contacts.insert(at, record);
    // A touch that began and ended within the same step fails this test, so it enters contacts but
    // not touching, and the erase at the end takes it out again.
    if (manager.IsLive(record)) touching.push_back(record);
  }
  if (trackPositions) {
    // Recomputed at each upkeep because the bodies move; KeepOnly then drops the positions of
    // touches no longer going on.
    for (const ContactRecord& record : touching) ComputeContactPosition(record);
    positions.KeepOnly(touching);
  }
  ended_.clear();
  for (const ContactRecord& record : manager.ended) {
    if (Concerns(record)) ended_.push_back(record);
  }
  if (ended_.empty()) return;
  // Sorted because the binary search below relies on serial order.
  std::sort(ended_.begin(), ended_.end(), BySerial);
  std::erase_if(contacts, [&](const ContactRecord& record) {
    return std::binary_search(ended_.begin(), ended_.end(), record, BySerial);
  });
}

std::optional<Vector2> ContactListener::GetContactPosition(const ContactRecord& contact) const {
  if (!trackPositions) {
    Log("ERROR : tried to find position of contact without tracking it.");
    return std::nullopt;
  }
  return positions.Find(contact);
}

void ContactListener::ComputeContactPosition(const ContactRecord& contact) {
  if (manager_ != nullptr && !manager_->IsLive(contact)) return;
  b2Fixture* a = contact.fixtureA;
  b2Fixture* b = contact.fixtureB;
  if (a == nullptr || b == nullptr || a->GetBody() == nullptr || b->GetBody() == nullptr || a->GetShape() == nullptr ||
      b->GetShape() == nullptr) {
    positions.Remove(contact);
    return;
  }
  // Zeroed first: a touch without manifold points (a sensor) reads the origin.
  b2WorldManifold manifold{};
  contact.contact->GetWorldManifold(&manifold);
  b2Vec2 point = manifold.points[0];
  // A point at the origin is taken as no point at all, and a position stored earlier stays.
  if (std::fabs(point.x) < 1e-6f && std::fabs(point.y) < 1e-6f) return;
  positions.Set(contact, CopyVector2(point));
}
