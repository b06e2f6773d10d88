/*
 * Turns a stored path of x, y, width triples into a live water current and back. FromJson fills
 * the point list, and Build hands those shared points to a WaterCurrent that the room then owns.
 * From there on builtId is the link between the two: Remove and RecomputeSections find the live
 * current by it, and AddPoint and RemovePoint change the path first and recompute afterwards.
 */
#include "world/rooms/RoomWaterCurrent.h"

#include <algorithm>
#include <cmath>
#include <string>

#include "app/Log.h"
#include "geometry/Angles.h"
#include "platform/data/Json.h"
#include "platform/data/Numbers.h"
#include "render/sprites/GraphicSprite.h"
#include "render/particles/ParticleEmitters.h"
#include "world/rooms/Room.h"
#include "world/rooms/WaterCurrent.h"

namespace {
constexpr float kStreakLifePerUnit = 0.25f * 30.0f;  // ms of a streak's life per unit to the next point
constexpr float kStreakSpeed = 4.0f;
constexpr int kStreakInterval = 250;  // ms between bursts
}  // namespace

WaterCurrentPoint::WaterCurrentPoint() = default;

WaterCurrentPoint::~WaterCurrentPoint() = default;

EmitterSpeedworm* WaterCurrentPoint::MakeEmitter(ZelParticleManager* particles, const Vector2& next, DrawLayer* layer) {
  // Assigning a new emitter over the old one would destroy it without its Finish call.
  StopEmitter();
  auto sprite = GraphicSprite::New("gfx/effects/speedworm.png", false);
  const Vector2 v = Vector2::Subtract(next, position);
  const float a = std::atan2(v.y, v.x);
  // Life grows with the gap so that longer gaps get longer-lived streaks: a next point 100 units
  // to the right gives 100 * 7.5 = 750 ms at angle 0.
  const float life = v.Length() * kStreakLifePerUnit;
  emitter = std::make_unique<EmitterSpeedworm>();
  emitter->Init(sprite.get(), layer, -1, kStreakInterval);
  emitter->Aim(life, width, a * kRadiansToDegrees, kStreakSpeed);
  emitter->position = position;
  emitter->SetManager(particles);
  return emitter.get();
}

void WaterCurrentPoint::StopEmitter() {
  if (!emitter) return;
  emitter->Finish();
  emitter.reset();
}

WaterCurrentPoint& WaterCurrentPoint::Set(const Vector2& pointPosition, float pointWidth) {
  position = pointPosition;
  width = pointWidth;
  return *this;
}

std::unique_ptr<RoomWaterCurrent> RoomWaterCurrent::New() { return std::make_unique<RoomWaterCurrent>(); }

std::unique_ptr<RoomWaterCurrent> RoomWaterCurrent::FromJson(const Json::Value& array) {
  auto current = New();
  if (!array.is_array()) return current;
  const size_t runs = array.size() / 3;
  // Counts whole runs only: 770 numbers make 256 runs and two left over, which is no error; 771
  // make 257 and are reported.
  ErrorIf(runs > static_cast<size_t>(kMaxPoints),
          "water current of " + std::to_string(runs) + " points is cut to its first " + std::to_string(kMaxPoints));
  // Testing i + 2 drops an incomplete run: of 7 numbers, the runs at 0 and 3 are read and the one
  // at 6 is not.
  for (size_t i = 0; i + 2 < array.size() && current->points.size() < static_cast<size_t>(kMaxPoints); i += 3) {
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

void RoomWaterCurrent::Build(DishEngine& dish, Room& room, bool makeBodies) {
  // A second build would overwrite the id, the only link Remove has to the first current.
  if (ErrorIf(builtId > 0, "RoomWaterCurrent is trying to re-build its streams before deleting the old one!")) return;
  auto current = WaterCurrent::New(points);
  if (makeBodies) current->Build(dish, room.services);
  // The id has to be read before the move below, which leaves the local pointer null.
  builtId = current->id;
  room.waterCurrents.push_back(std::move(current));
}

void RoomWaterCurrent::Remove(DishEngine& dish, Room& room) {
  if (builtId > 0) {
    for (auto& current : room.waterCurrents) {
      if (current->id == builtId) current->Destroy(dish);
    }
  }
  // Zero lets Build run again.
  builtId = 0;
}

WaterCurrentPoint* RoomWaterCurrent::AddPoint(const Vector2& position, Room& room) {
  points.push_back(std::make_shared<WaterCurrentPoint>());
  points.back()->Set(position, 24.0f);
  WaterCurrentPoint* added = points.back().get();
  RecomputeSections(room);
  return added;
}

void RoomWaterCurrent::RemovePoint(const WaterCurrentPoint* point, Room& room) {
  // Points are matched by address, not by value; one that is not in this path removes nothing.
  auto found = std::find_if(points.begin(), points.end(),
                            [&](const std::shared_ptr<WaterCurrentPoint>& held) { return held.get() == point; });
  if (found != points.end()) {
    (*found)->StopEmitter();
    points.erase(found);
  }
  RecomputeSections(room);
}

// Needed after the list itself changes; currents in the room with other ids are left alone.
void RoomWaterCurrent::RecomputeSections(Room& room) {
  for (auto& current : room.waterCurrents) {
    if (current->id == builtId) current->ComputeSections(points);
  }
}
