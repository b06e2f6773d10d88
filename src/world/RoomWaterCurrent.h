#pragma once
#include <cstdint>
#include <memory>
#include <vector>

#include "geometry/Vector2.h"
#include "platform/Json.h"

// One point of a stored water current's path.
class WaterCurrentPoint {
 public:
  Vector2 position;     // world units
  float width = 24.0f;  // half-width of the current here: centre line to the sensor's edge

  // Copies the position.
  WaterCurrentPoint& Set(const Vector2& pointPosition, float pointWidth);
};

// A water current as a room description stores it: a path of points. Two or
// more points make sections when it is built into a room.
class RoomWaterCurrent {
 public:
  std::vector<std::unique_ptr<WaterCurrentPoint>> points;  // the path in order
  int32_t builtId = 0;  // id of the built current while one exists, else 0

  static std::unique_ptr<RoomWaterCurrent> New();
  // One point per run of three numbers x, y, width, each cut to a whole
  // number; an incomplete run at the end is dropped.
  static std::unique_ptr<RoomWaterCurrent> FromJson(const Json::Value& array);
  // x, y, width of every point as whole numbers cut toward zero.
  Json::Value ToJson() const;
};
