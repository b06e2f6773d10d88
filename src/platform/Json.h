#pragma once
#include <nlohmann/json.hpp>
#include <string>
#include <string_view>

#include "platform/JsonFwd.h"

// Thin helpers over the JSON library: a parse that never throws and reports
// malformed text as an error message, typed getters that fall back to a
// default when a key is missing or holds another type, and serialisation.
namespace Json {

// Deepest nesting of arrays and objects a parse accepts.
inline constexpr int kMaxDepth = 256;

// The outcome of Parse: the value (null on error) and an empty error, or a
// message naming what went wrong.
struct ParseResult {
  Value value;
  std::string error;
  bool Ok() const { return error.empty(); }
};

// Parses one JSON document (strict: no comments, no trailing text, valid
// UTF-8, nesting at most kMaxDepth). Never throws.
ParseResult Parse(std::string_view text);

// The value as text: compact for indent < 0, else pretty with that many
// spaces. Broken UTF-8 in strings is written as U+FFFD; NaN and infinities
// as null. Never throws.
std::string Serialize(const Value& value, int indent = -1);

// The member of an object under the key; nullptr when the value is not an
// object or has no such key.
const Value* Find(const Value& object, const std::string& key);

// Members read with a default when missing or of another JSON type.
double GetNumber(const Value& object, const std::string& key, double fallback);
float GetFloat(const Value& object, const std::string& key, float fallback);
// Numbers convert with the checked conversion (truncated, NaN 0, saturated).
int GetInt(const Value& object, const std::string& key, int fallback);
bool GetBool(const Value& object, const std::string& key, bool fallback);
std::string GetString(const Value& object, const std::string& key, const std::string& fallback = "");
// The member when it is an array / an object; nullptr otherwise.
const Value* GetArray(const Value& object, const std::string& key);
const Value* GetObject(const Value& object, const std::string& key);

// The same reads on a value itself (array elements).
double AsNumber(const Value& value, double fallback);
float AsFloat(const Value& value, float fallback);
int AsInt(const Value& value, int fallback);
bool AsBool(const Value& value, bool fallback);
std::string AsString(const Value& value, const std::string& fallback = "");

}  // namespace Json
