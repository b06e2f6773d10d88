/*
 * Reads single fields from JSON records without throwing on a missing key or a wrong type. The
 * keyed readers find their value through Member, then test its JSON type before converting it.
 */
#include "brain/RecordFields.h"

#include <algorithm>
#include <cfloat>
#include <nlohmann/json.hpp>

#include "platform/Numbers.h"

using nlohmann::ordered_json;

namespace RecordFields {

namespace {
// Null when the record is not an object or lacks the key. The pointer refers into the record, so
// it lasts only as long as that element does.
const ordered_json* Member(const ordered_json& record, const char* key) {
  if (!record.is_object()) return nullptr;
  auto it = record.find(key);
  return it == record.end() ? nullptr : &*it;
}
}  // namespace

int AsInt(const ordered_json& value, int fallback) {
  // Booleans and numeric strings are not JSON numbers and give the fallback.
  return value.is_number() ? ToIntChecked(value.get<double>()) : fallback;
}

int Int(const ordered_json& record, const char* key, int fallback) {
  const ordered_json* v = Member(record, key);
  return v ? AsInt(*v, fallback) : fallback;
}

float Float(const ordered_json& record, const char* key, float fallback) {
  const ordered_json* v = Member(record, key);
  if (!v || !v->is_number()) return fallback;
  // Narrowing a double beyond the float range is undefined: saturate instead.
  double d = std::clamp(v->get<double>(), -double(FLT_MAX), double(FLT_MAX));
  return static_cast<float>(d);
}

bool Bool(const ordered_json& record, const char* key, bool fallback) {
  const ordered_json* v = Member(record, key);
  return v && v->is_boolean() ? v->get<bool>() : fallback;
}

std::string String(const ordered_json& record, const char* key, const std::string& fallback) {
  const ordered_json* v = Member(record, key);
  return v && v->is_string() ? v->get<std::string>() : fallback;
}

// Null covers both a missing key and another type, while an empty array still gives a pointer.
const ordered_json* Array(const ordered_json& record, const char* key) {
  const ordered_json* v = Member(record, key);
  return v && v->is_array() ? v : nullptr;
}

}  // namespace RecordFields
