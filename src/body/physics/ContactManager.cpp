/*
 * Gathers Box2D's begin and end events while the world steps and gives them to the listeners
 * together in Flush. Each touch gets a serial, and live_ maps a contact's address to the serial of
 * its current touch. That pairing lets IsLive tell a touch from a later one at the same address,
 * as Box2D can reuse the memory of a destroyed contact.
 */
#include "body/physics/ContactManager.h"

#include <algorithm>

#include "body/physics/ContactListener.h"

ContactManager::ContactManager() {
  begun.reserve(kUsualTouches);
  ended.reserve(kUsualTouches);
  live_.Reserve(kUsualTouches);
}

// Cuts the listeners' links back, so one that outlives the manager does not try to leave it.
ContactManager::~ContactManager() {
  for (ContactListener* listener : listeners) {
    if (listener == nullptr) continue;
    listener->manager_ = nullptr;
    listener->engine = nullptr;
  }
}

void ContactManager::BeginContact(b2Contact* contact) {
  ContactRecord record{contact, contact->GetFixtureA(), contact->GetFixtureB(), nextSerial_++};
  // Must be entered before the listeners run, because ComputeContactPosition skips a touch that is
  // not live.
  live_[contact] = record.serial;
  begun.push_back(record);
  for (ContactListener* listener : listeners) {
    if (listener != nullptr && listener->trackPositions && listener->Concerns(record)) {
      listener->ComputeContactPosition(record);
    }
  }
}

void ContactManager::EndContact(b2Contact* contact) {
  // Serial 0 stays for a contact not in live_; it matches no begun touch, since serials start at
  // 1.
  ContactRecord record{contact, contact->GetFixtureA(), contact->GetFixtureB(), 0};
  if (const uint64_t* serial = live_.Find(contact)) {
    record.serial = *serial;
    live_.Erase(contact);
  }
  ended.push_back(record);
}

void ContactManager::AddListener(ContactListener* listener) {
  if (listener == nullptr) return;
  if (std::find(listeners.begin(), listeners.end(), listener) != listeners.end()) return;
  listeners.push_back(listener);
  listener->manager_ = this;
}

void ContactManager::RemoveListener(ContactListener* listener) {
  auto found = std::find(listeners.begin(), listeners.end(), listener);
  if (found == listeners.end()) return;
  // During the upkeep the slot is only emptied, so the walk stays valid.
  if (flushing_) {
    *found = nullptr;
  } else {
    listeners.erase(found);
  }
  listener->manager_ = nullptr;
}

void ContactManager::Flush() {
  flushing_ = true;
  // Walks by index because AddListener during an upkeep may reallocate the vector; a listener
  // added then is updated in the same pass.
  for (size_t i = 0; i < listeners.size(); ++i) {
    if (listeners[i] != nullptr) listeners[i]->Update();
  }
  flushing_ = false;
  // Removes the slots that RemoveListener emptied during the walk.
  std::erase(listeners, nullptr);
  begun.clear();
  ended.clear();
}

bool ContactManager::IsLive(const ContactRecord& record) const {
  const uint64_t* serial = live_.Find(record.contact);
  return serial != nullptr && *serial == record.serial;
}

bool ContactManager::HasEnded(const ContactRecord& record) const {
  return std::find(ended.begin(), ended.end(), record) != ended.end();
}

void ContactManager::FixtureDestroyed(const b2Fixture* fixture) {
  for (ContactListener* listener : listeners) {
    if (listener != nullptr && listener->autoUnregister && listener->fixture == fixture) {
      // The listener stays registered until its next Update sees the null fixture and unregisters
      // it.
      listener->fixture = nullptr;
    }
  }
}
