#pragma once
#include <cstdint>

class b2Contact;
class b2Fixture;

// One touch between two fixtures as the game keeps it: the library's contact
// together with its two fixtures and a serial number given when the touch
// began. The contact object may be freed once the touch ends (its address may
// then be reused), so records are compared by serial, and the contact is only
// dereferenced while ContactManager::IsLive says the record is still live.
struct ContactRecord {
  b2Contact* contact = nullptr;
  b2Fixture* fixtureA = nullptr;
  b2Fixture* fixtureB = nullptr;
  uint64_t serial = 0;  // unique per begin event; 0 for none

  // Same touch.
  bool operator==(const ContactRecord& other) const { return serial == other.serial; }
  // The fixture of the pair that is not the given one; nullptr when neither is.
  b2Fixture* Other(const b2Fixture* mine) const {
    if (fixtureA == mine) return fixtureB;
    if (fixtureB == mine) return fixtureA;
    return nullptr;
  }
};
