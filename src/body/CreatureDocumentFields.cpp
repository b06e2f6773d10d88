/*
 * Reads checked numbers and point lists from JSON records and writes points back as flat lists. A
 * bad single number is replaced by its fallback, while one bad entry makes a whole point list
 * fail.
 */
#include "body/CreatureDocumentFields.h"

#include <cmath>
#include <cstdlib>
#include <nlohmann/json.hpp>

#include "app/Log.h"
#include "platform/Json.h"
#include "platform/Numbers.h"

using nlohmann::ordered_json;

namespace DocumentFields {

namespace {
// At most six significant digits are printed, so the buffer has room to spare.
std::string Shown(double v) {
  char buffer[40];
  std::snprintf(buffer, sizeof(buffer), "%g", v);
  return buffer;
}
}  // namespace

// A missing or non-numeric value falls back silently; one out of range is also logged. Limits are
// inclusive and tested as double, before narrowing to float.
float Float(const ordered_json& record, const char* key, float fallback, float low, float high) {
  const ordered_json* v = Json::Find(record, key);
  if (!v || !v->is_number()) return fallback;
  const double d = v->get<double>();
  if (!std::isfinite(d) || d < low || d > high) {
    Log(std::string("ERROR: creature document value \"") + key + "\" " + Shown(d) + " is outside [" + Shown(low) +
        ", " + Shown(high) + "]; " + Shown(fallback) + " used");
    return fallback;
  }
  return static_cast<float>(d);
}

float Coordinate(const ordered_json& record, const char* key, float fallback) {
  return Float(record, key, fallback, -kMaxCoordinate, kMaxCoordinate);
}

float Angle(const ordered_json& record, const char* key, float fallback) {
  return Float(record, key, fallback, -kMaxAngle, kMaxAngle);
}

// Pairs neighbours: [1, 2, 3, 4] gives (1, 2) and (3, 4). On false, out may hold points read
// before the bad one.
bool Points(const ordered_json& flat, size_t minPoints, size_t maxPoints, std::vector<Vector2>& out) {
  out.clear();
  if (!flat.is_array() || flat.size() % 2 != 0 || flat.size() / 2 < minPoints || flat.size() / 2 > maxPoints)
    return false;
  for (size_t i = 0; i < flat.size(); i += 2) {
    if (!flat[i].is_number() || !flat[i + 1].is_number()) return false;
    const double x = flat[i].get<double>();
    const double y = flat[i + 1].get<double>();
    // The negated comparison also rejects NaN.
    if (!(std::fabs(x) <= kMaxCoordinate) || !(std::fabs(y) <= kMaxCoordinate)) return false;
    out.emplace_back(static_cast<float>(x), static_cast<float>(y));
  }
  return true;
}

// Writes x before y, the order Points expects.
ordered_json FlatList(const std::vector<Vector2>& points) {
  ordered_json flat = ordered_json::array();
  for (const Vector2& p : points) {
    flat.push_back(JsonDecimal(4, p.x));
    flat.push_back(JsonDecimal(4, p.y));
  }
  return flat;
}

}  // namespace DocumentFields
