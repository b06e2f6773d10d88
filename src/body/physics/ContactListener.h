#pragma once
#include <box2d/box2d.h>

#include <optional>
#include <vector>

#include "body/physics/ContactMap.h"
#include "body/physics/ContactRecord.h"

class PhysicsEngine;
class ContactManager;

// The touches that concern one fixture (or every fixture): the touches that
// began and have not ended, the touches going on in the current step and,
// when asked, where each touch is in the world.
//
// Records in `contacts` and `touching` are up to date right after a physics
// step; a body destroyed between steps ends its touches, so before reading a
// record's contact or fixtures between steps, check ContactManager::IsLive.
class ContactListener {
 public:
  ContactListener() = default;
  ~ContactListener();
  ContactListener(const ContactListener&) = delete;
  ContactListener& operator=(const ContactListener&) = delete;

  // What an organ reads of its listener at every step (finished, touching)
  // lies in the object's first 64 bytes, and what the upkeep after each
  // world step reads ahead of the positions, which it reads only when
  // tracking.
  PhysicsEngine* engine = nullptr;      // engine it is registered with
  b2Fixture* fixture = nullptr;         // fixture watched; nullptr = every fixture
  bool finished = false;                // set when it unregisters
  bool autoUnregister = true;           // unregister at the next update when fixture is null
  bool trackPositions = false;          // keep a world position per touching contact
  std::vector<ContactRecord> touching;  // touching in this step
  std::vector<ContactRecord> contacts;  // begun, not ended, concerning it

 private:
  friend class ContactManager;
  ContactManager* manager_ = nullptr;
  std::vector<ContactRecord> ended_;  // this step's ended touches, reused

 public:
  b2ContactMap positions;  // contact -> world position

  // Stores engine and fixture and adds itself once to the engine's manager.
  ContactListener& Register(PhysicsEngine* physics, b2Fixture* watched);
  // Empties its lists, forgets the fixture, leaves the manager, sets finished.
  void Unregister();

  // Whether the touch is between the watched fixture and another (any touch
  // for a listener on every fixture).
  bool Concerns(const ContactRecord& contact) const;

  // The per-step upkeep, run by the manager after the world step.
  void Update();

  // The stored position of a touch; none when there is none. Without
  // tracking, prints an error and gives none.
  std::optional<Vector2> GetContactPosition(const ContactRecord& contact) const;
  // Stores the first world manifold point of a live touch as its position.
  void ComputeContactPosition(const ContactRecord& contact);

  // The manager it is registered with, or nullptr.
  ContactManager* Manager() const { return manager_; }
};
