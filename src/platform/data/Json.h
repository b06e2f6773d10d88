#pragma once
#include <nlohmann/json.hpp>
#include <string>
#include <string_view>

#include "platform/data/JsonFwd.h"

// Thin helpers over the JSON library: a parse that never throws and reports
// malformed text as an error message, typed getters that fall back to a
// default when a key is missing or holds another type (the game's one field
// reader), and serialisation.
namespace Json {

// Deepest nesting of arrays and objects a parse accepts.
inline constexpr int kMaxDepth = 256;

// The outcome of Parse: the value (null on error) and an empty error, or a
// message naming what went wrong.
struct ParseResult {
  Value value;
  std::string error;
  bool pastLimits = false;  // the error is a limit passed (or the long work stopped), not bad text
  bool Ok() const { return error.empty(); }
};

// Parses one JSON document (strict: no comments, no trailing text, valid
// UTF-8, nesting at most kMaxDepth). Never throws.
ParseResult Parse(std::string_view text);

// The same parse into a value that keeps its members in the order written
// (a creature document read once, not checked and then read again).
struct OrderedParseResult {
  OrderedValue value;
  std::string error;
  bool pastLimits = false;  // as in ParseResult
  bool Ok() const { return error.empty(); }
};
OrderedParseResult ParseOrdered(std::string_view text);

// Bounds on what one parse may build, for text from strangers: the parse
// stops at the first one passed, before the rest is read or built. A zero
// bound is none.
struct Limits {
  size_t values = 0;         // values in all (numbers, texts, arrays and objects)
  size_t keysPerObject = 0;  // members of one object
  size_t stringBytes = 0;    // bytes of one text or key
  int depth = kMaxDepth;     // nesting of arrays and objects
};
// ParseOrdered within the limits; past one, the error names it ("it holds
// more than N values"). Every few thousand values it asks LongWork::Check,
// and stops with the stretch's line when the work must stop.
OrderedParseResult ParseOrdered(std::string_view text, const Limits& limits);
// Why a value already built passes a limit (the same words as the parse),
// or "" when it keeps them all. Asks LongWork::Check as the parse does.
std::string CheckLimits(const OrderedValue& value, const Limits& limits);

// The value as text: compact for indent < 0, else pretty with that many
// spaces. Broken UTF-8 in strings is written as U+FFFD; NaN and infinities
// as null. Never throws.
std::string Serialize(const Value& value, int indent = -1);

// The one reader of JSON fields, for every record the game reads: each
// works on both value types (Value and OrderedValue).

// The member of an object under the key; nullptr when the value is not an
// object or has no such key.
template <class V>
const V* Find(const V& object, std::string_view key);

// Members read with a default when missing or of another JSON type.
template <class V>
double GetNumber(const V& object, std::string_view key, double fallback);
// Numbers beyond the float range saturate at its ends.
template <class V>
float GetFloat(const V& object, std::string_view key, float fallback);
// Numbers convert with the checked conversion (truncated, NaN 0, saturated).
template <class V>
int GetInt(const V& object, std::string_view key, int fallback);
template <class V>
bool GetBool(const V& object, std::string_view key, bool fallback);
template <class V>
std::string GetString(const V& object, std::string_view key, const std::string& fallback = "");
// The member when it is an array / an object; nullptr otherwise.
template <class V>
const V* GetArray(const V& object, std::string_view key);
template <class V>
const V* GetObject(const V& object, std::string_view key);

// The same reads on a value itself (array elements).
template <class V>
double AsNumber(const V& value, double fallback);
template <class V>
float AsFloat(const V& value, float fallback);
template <class V>
int AsInt(const V& value, int fallback);
template <class V>
bool AsBool(const V& value, bool fallback);
template <class V>
std::string AsString(const V& value, const std::string& fallback = "");

}  // namespace Json
