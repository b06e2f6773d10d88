#pragma once
#include <box2d/box2d.h>

#include "geometry/Vector2.h"

class ContactListener;
class DishEngine;

// One section of a water current: its sensor body and the listener on the
// section's own fixture.
class ICurrentSection {
 public:
  virtual ~ICurrentSection() = default;
  // The section's body, or none.
  virtual b2Body* Body() const = 0;
  // The listener on the section's fixture, or none.
  virtual ContactListener* Listener() const = 0;
  // Pushes a touching body along the current.
  virtual void PushBody(b2Body* body) = 0;
};

// A water current of the room.
class IWaterCurrent {
 public:
  virtual ~IWaterCurrent() = default;
  virtual bool IsDestroyed() const = 0;
  virtual int SectionCount() const = 0;
  virtual ICurrentSection* SectionAt(int index) = 0;
  // Destroys the bodies and emitters of its sections.
  virtual void Destroy(DishEngine& dish) = 0;
};

// The built room a dish simulates, as the dish sees it.
class IRoom {
 public:
  virtual ~IRoom() = default;
  // Size in room units (50 pixels each).
  virtual Vector2 Size() const = 0;
  // Once per frame.
  virtual void Update() = 0;
  // Once per rendered frame: the sprites drawn every frame and the lights.
  virtual void Draw() = 0;
  // The sprites of the persistent layers, dropping those marked removed.
  virtual void DrawStatic() = 0;
  // Empties the static and dynamic sprite lists, the item list and the markers.
  virtual void EmptyContents() = 0;
  virtual int CurrentCount() const = 0;
  virtual IWaterCurrent* CurrentAt(int index) = 0;
};
