#pragma once
#include <box2d/box2d.h>

#include <cstdint>
#include <vector>

#include "body/physics/ContactRecord.h"
#include "body/physics/FlatHashMap.h"

class ContactListener;

// The world's contact listener: collects the touches that began and ended
// since the last upkeep and hands them to the registered listeners once per
// physics step.
class ContactManager : public b2ContactListener {
 public:
  ContactManager();
  ~ContactManager() override;
  ContactManager(const ContactManager&) = delete;
  ContactManager& operator=(const ContactManager&) = delete;

  // Touches a room usually begins, ends and keeps per step, and those of one
  // watched fixture: room for them is made up front so that a live step
  // allocates nothing (a pile grows the lists once).
  static constexpr size_t kUsualTouches = 256;
  static constexpr size_t kUsualFixtureTouches = 8;

  std::vector<ContactListener*> listeners;  // in registration order, each once
  std::vector<ContactRecord> begun;         // touches begun since the last upkeep
  std::vector<ContactRecord> ended;         // touches ended since the last upkeep

  // Box2D events (called while the world steps, or destroys bodies/fixtures).
  void BeginContact(b2Contact* contact) override;
  void EndContact(b2Contact* contact) override;

  // Adds a listener once / removes it when present.
  void AddListener(ContactListener* listener);
  void RemoveListener(ContactListener* listener);

  // Runs every listener's upkeep in order, then empties begun and ended.
  void Flush();

  // Whether the touch is still going on, so its contact may be read.
  bool IsLive(const ContactRecord& record) const;
  // Whether the touch ended since the last upkeep.
  bool HasEnded(const ContactRecord& record) const;

  // A fixture is being destroyed with its body: listeners watching it that
  // unregister by themselves lose it (and so unregister at their next upkeep).
  void FixtureDestroyed(const b2Fixture* fixture);

 private:
  struct ContactHash {
    size_t operator()(const b2Contact* contact) const { return MixHashBits(reinterpret_cast<uintptr_t>(contact)); }
  };
  uint64_t nextSerial_ = 1;
  FlatHashMap<const b2Contact*, uint64_t, ContactHash> live_;  // touching contact -> serial
  bool flushing_ = false;
};
