#pragma once
#include <cstdint>
#include <memory>
#include <vector>

#include "geometry/Vector2.h"
#include "platform/data/JsonFwd.h"

class DishEngine;
class DrawLayer;
class EmitterSpeedworm;
class Room;
class ZelParticleManager;

// One point of a water current's path.
class WaterCurrentPoint {
 public:
  WaterCurrentPoint();
  ~WaterCurrentPoint();

  Vector2 position;                           // world units
  float width = 24.0f;                        // half-width of the current here: centre line to the sensor's edge
  std::unique_ptr<EmitterSpeedworm> emitter;  // streaks toward the next point, while built with bodies

  // Copies the position.
  WaterCurrentPoint& Set(const Vector2& pointPosition, float pointWidth);
  // Streaks from here toward `next`, in `layer`, run by the manager; an
  // emitter it already has is ended first.
  EmitterSpeedworm* MakeEmitter(ZelParticleManager* particles, const Vector2& next, DrawLayer* layer);
  // Ends the emitter, if any.
  void StopEmitter();
};

// A water current as a room description stores it: a path of points. Two or
// more points make sections when it is built into a room.
class RoomWaterCurrent {
 public:
  // Most points a stored current keeps: each pair makes a sensor, a sound and
  // streaks when built, so a file's current stays cheap to build.
  static constexpr int kMaxPoints = 256;

  // The path in order. Built sections read these very points, so an edit
  // moves them at once.
  std::vector<std::shared_ptr<WaterCurrentPoint>> points;
  int32_t builtId = 0;  // id of the built current while one exists, else 0

  static std::unique_ptr<RoomWaterCurrent> New();
  // One point per run of three numbers x, y, width, each cut to a whole
  // number; an incomplete run at the end is dropped, and the runs past
  // kMaxPoints are dropped with an ERROR line.
  static std::unique_ptr<RoomWaterCurrent> FromJson(const Json::Value& array);
  // x, y, width of every point as whole numbers cut toward zero.
  Json::Value ToJson() const;

  // Builds the current into the room (with bodies: sensors, sounds and
  // streaks too) and keeps its id. Refused, with an ERROR line, while built.
  void Build(DishEngine& dish, Room& room, bool makeBodies);
  // Destroys the built current (it leaves the room's list at the room's next
  // update) and forgets its id.
  void Remove(DishEngine& dish, Room& room);
  // Appends a point of width 24 and recomputes the built sections.
  WaterCurrentPoint* AddPoint(const Vector2& position, Room& room);
  // Ends the point's streaks, drops it and recomputes the built sections.
  void RemovePoint(const WaterCurrentPoint* point, Room& room);
  // Recomputes the sections of the room's currents that carry the built id.
  void RecomputeSections(Room& room);
};
