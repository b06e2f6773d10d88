/*
 * Converts a water current's path to and from one flat JSON array with three numbers per point;
 * builtId is not stored.
 */
#include "world/RoomWaterCurrent.h"

#include "platform/Numbers.h"

WaterCurrentPoint& WaterCurrentPoint::Set(const Vector2& pointPosition, float pointWidth) {
  position = pointPosition;
  width = pointWidth;
  return *this;
}

std::unique_ptr<RoomWaterCurrent> RoomWaterCurrent::New() { return std::make_unique<RoomWaterCurrent>(); }

std::unique_ptr<RoomWaterCurrent> RoomWaterCurrent::FromJson(const Json::Value& array) {
  auto current = New();
  // Input that is not an array gives a current without points, not null.
  if (!array.is_array()) return current;
  // Seven numbers make two points, from indices 0 and 3; at 6 the test 8 < 7 fails and the last
  // number is left out.
  for (size_t i = 0; i + 2 < array.size(); i += 3) {
    auto point = std::make_unique<WaterCurrentPoint>();
    point->Set(Vector2(static_cast<float>(Json::AsInt(array[i], 0)), static_cast<float>(Json::AsInt(array[i + 1], 0))),
               static_cast<float>(Json::AsInt(array[i + 2], 0)));
    current->points.push_back(std::move(point));
  }
  return current;
}

Json::Value RoomWaterCurrent::ToJson() const {
  Json::Value array = Json::Value::array();
  for (const auto& point : points) {
    array.push_back(ToIntChecked(point->position.x));
    array.push_back(ToIntChecked(point->position.y));
    array.push_back(ToIntChecked(point->width));
  }
  return array;
}
