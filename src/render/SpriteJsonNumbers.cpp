/*
 * Shapes floats for the sprite JSON and reads members back with fallbacks. The typed readers go
 * through JsonMember, so a missing key, a value of another type or a parent that is no object
 * gives the fallback instead of an exception.
 */
#include "render/SpriteJsonNumbers.h"

#include <charconv>
#include <cstdlib>

#include "geometry/ZelColor.h"
#include "platform/Numbers.h"

double SpriteJsonNumber(float v) {
  const float rounded = ZelColor::RoundDecimals(v, 4);
  char buffer[32];
  // One byte of the buffer is held back for the terminator that strtod needs, as to_chars writes
  // none.
  auto [end, ec] = std::to_chars(buffer, buffer + sizeof(buffer) - 1, rounded);
  if (ec != std::errc()) return rounded;
  *end = 0;
  return std::strtod(buffer, nullptr);
}

float JsonFloat(const nlohmann::ordered_json& object, const char* key, float fallback) {
  const auto* m = JsonMember(object, key);
  return m && m->is_number() ? static_cast<float>(m->get<double>()) : fallback;
}

int JsonInt(const nlohmann::ordered_json& object, const char* key, int fallback) {
  const auto* m = JsonMember(object, key);
  return m && m->is_number() ? ToIntChecked(m->get<double>()) : fallback;
}

bool JsonBool(const nlohmann::ordered_json& object, const char* key, bool fallback) {
  const auto* m = JsonMember(object, key);
  return m && m->is_boolean() ? m->get<bool>() : fallback;
}

std::string JsonString(const nlohmann::ordered_json& object, const char* key, const std::string& fallback) {
  const auto* m = JsonMember(object, key);
  return m && m->is_string() ? m->get<std::string>() : fallback;
}

const nlohmann::ordered_json* JsonMember(const nlohmann::ordered_json& object, const char* key) {
  if (!object.is_object()) return nullptr;
  auto it = object.find(key);
  // The pointer leads into the object itself, so it is valid only while the object lives and is
  // not changed.
  return it == object.end() ? nullptr : &*it;
}
