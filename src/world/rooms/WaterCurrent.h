#pragma once
#include <box2d/box2d.h>

#include <cstdint>
#include <memory>
#include <vector>

#include "app/sound/EnviroSound.h"
#include "body/physics/ContactListener.h"
#include "body/dish/DishRoom.h"
#include "geometry/Polygon.h"
#include "geometry/Vector2.h"
#include "world/rooms/RoomServices.h"
#include "world/rooms/RoomWaterCurrent.h"

// The stretch of a current between two points of its path: a sensor polygon
// around the line, and the push along it.
class WaterCurrentSection : public ICurrentSection {
 public:
  WaterCurrentSection();
  ~WaterCurrentSection() override;

  b2Body* body = nullptr;                     // static sensor, only when built with bodies
  std::unique_ptr<ContactListener> listener;  // touches of the sensor's fixture
  std::shared_ptr<WaterCurrentPoint> first;   // the stored points it spans: the push reads
  std::shared_ptr<WaterCurrentPoint> second;  // their positions as they are now
  Vector2 push;                               // strength along the section's direction
  Polygon polygon;                            // the sensor's outline
  std::vector<float> outline;                 // the polygon as x0, y0, x1, y1, ...
  EnviroSoundRef sound;                       // its rushing, withdrawn when destroyed

  void SetEnds(std::shared_ptr<WaterCurrentPoint> from, std::shared_ptr<WaterCurrentPoint> to);
  // push = strength x (cos, sin) of the angle in degrees.
  void SetDirection(float angleDegrees, float strength);
  // The polygon becomes the convex hull of the vertices.
  void SetPolygon(const std::vector<Vector2>& vertices);
  // The sensor (category "currents", meets all but terrain), its listener and
  // its sound. A polygon too thin to be a shape gets no sensor, logged.
  void MakeBody(DishEngine& dish, const RoomServices& services);
  // Full strength on the centre line, down to 0.15 at the first point's
  // width and beyond. Branches get the water moved instead of a force.
  void PushBody(b2Body* touching) override;
  void DestroyBody(DishEngine* dish);

  b2Body* Body() const override { return body; }
  ContactListener* Listener() const override { return listener.get(); }
};

// A current built from a stored one into a room. The dish's live step
// pushes what touches its sections.
class WaterCurrent : public IWaterCurrent {
 public:
  static constexpr float kStrength = 400.0f;

  int32_t id = 0;                                              // 10000 to 99998
  std::vector<std::unique_ptr<WaterCurrentSection>> sections;  // one per pair of points
  std::vector<std::unique_ptr<WaterCurrentPoint>> points;      // copies that carry the streaks
  bool destroyed = false;
  bool bodiesMade = false;
  float strength = kStrength;

  // Draws the id and computes the sections.
  static std::unique_ptr<WaterCurrent> New(const std::vector<std::shared_ptr<WaterCurrentPoint>>& stored);
  // Fresh point copies and sections; with fewer than two points nothing
  // changes, nor once the bodies are made (logged).
  void ComputeSections(const std::vector<std::shared_ptr<WaterCurrentPoint>>& stored);
  // Sensors, sounds and streaks.
  void Build(DishEngine& dish, const RoomServices& services);
  void Destroy(DishEngine& dish) override;

  bool IsDestroyed() const override { return destroyed; }
  int SectionCount() const override { return static_cast<int>(sections.size()); }
  ICurrentSection* SectionAt(int index) override;
};
