#pragma once
#include <nlohmann/json_fwd.hpp>
#include <string>
#include <vector>

#include "geometry/Vector2.h"

// The bounds a creature document's numbers must keep (plain field reads:
// platform/Json.h). Documents come from other players, so every number is
// checked before it reaches the physics or a loop: a value of the wrong JSON type is read as the default, a number that
// is not finite or lies outside its bounds is refused with an ERROR line and
// read as the default.
namespace DocumentFields {

// Largest |coordinate| (body or world pixels) a document may hold.
constexpr float kMaxCoordinate = 1e5f;
// Largest |angle| in degrees.
constexpr float kMaxAngle = 1e5f;

// A float within [low, high]; the ERROR line names the key.
float Float(const nlohmann::ordered_json& record, const char* key, float fallback, float low, float high);
// A coordinate: |v| <= kMaxCoordinate.
float Coordinate(const nlohmann::ordered_json& record, const char* key, float fallback = 0.0f);
// An angle in degrees: |v| <= kMaxAngle.
float Angle(const nlohmann::ordered_json& record, const char* key, float fallback = 0.0f);

// A flat list [x0, y0, x1, y1, ...] of at least minPoints and at most
// maxPoints finite points within kMaxCoordinate; none (and false) otherwise.
bool Points(const nlohmann::ordered_json& flat, size_t minPoints, size_t maxPoints, std::vector<Vector2>& out);

// A flat vertex list of numbers rounded to 4 decimals (JsonDecimal).
nlohmann::ordered_json FlatList(const std::vector<Vector2>& points);

}  // namespace DocumentFields
