/*
 * Turns JSON text into a value tree and back, and reads members with fallbacks. Parse runs the
 * nlohmann SAX parser over a DomBuilder, whose event handlers write straight into the result's
 * value. A handler that returns false ends the parse, and the first message recorded becomes the
 * result's error. GetNumber and its siblings look the member up with Find and hand it to the
 * matching As function, so a missing key and a value of the wrong type both end in the caller's
 * fallback.
 */
#include "platform/Json.h"

#include <cstdint>
#include <vector>

#include "platform/Numbers.h"

namespace {
using Value = Json::Value;

// Builds the document from parser events without exceptions, counting the
// nesting so that a deep document is refused before it is built.
class DomBuilder : public nlohmann::json_sax<Value> {
 public:
  explicit DomBuilder(Value& root) : root_(root) {}

  bool null() override { return Put(nullptr); }
  bool boolean(bool v) override { return Put(v); }
  bool number_integer(number_integer_t v) override { return Put(v); }
  bool number_unsigned(number_unsigned_t v) override { return Put(v); }
  bool number_float(number_float_t v, const string_t&) override { return Put(v); }
  bool string(string_t& v) override { return Put(std::move(v)); }
  bool binary(binary_t&) override { return Fail("binary values are not JSON"); }

  bool start_object(std::size_t) override { return Open(Value::object()); }
  // The key waits in key_ for the value or container event that follows it. One string serves all
  // depths, because Place uses it up before another key can arrive.
  bool key(string_t& k) override {
    key_ = std::move(k);
    return true;
  }
  bool end_object() override { return Close(); }
  bool start_array(std::size_t) override { return Open(Value::array()); }
  bool end_array() override { return Close(); }

  bool parse_error(std::size_t, const std::string&, const nlohmann::detail::exception& ex) override {
    return Fail(ex.what());
  }

  const std::string& Error() const { return error_; }

 private:
  // Puts a value where the parser stands and returns its address: the root when no container is
  // open, the end of an open array, or the slot under key_ in an open object. A repeated key
  // overwrites the earlier value, so {"a":1,"a":2} leaves 2.
  Value* Place(Value&& v) {
    if (stack_.empty()) {
      root_ = std::move(v);
      return &root_;
    }
    Value& top = *stack_.back();
    if (top.is_array()) {
      top.push_back(std::move(v));
      return &top.back();
    }
    Value& slot = top[key_];
    slot = std::move(v);
    return &slot;
  }
  template <class T>
  bool Put(T&& v) {
    Place(Value(std::forward<T>(v)));
    return true;
  }
  // The empty container is placed first and its address pushed, so its members are built in place.
  // With 256 containers open, the 257th is refused before it is placed.
  bool Open(Value&& container) {
    if (static_cast<int>(stack_.size()) >= Json::kMaxDepth) return Fail("nesting deeper than " + std::to_string(Json::kMaxDepth));
    stack_.push_back(Place(std::move(container)));
    return true;
  }
  bool Close() {
    stack_.pop_back();
    return true;
  }
  // The first message wins; the false return is what stops the parser.
  bool Fail(std::string message) {
    if (error_.empty()) error_ = std::move(message);
    return false;
  }

  // Refers to the caller's value, which must outlive the builder.
  Value& root_;
  // Open containers, outermost first. The pointers stay valid because only the innermost one gains
  // members: a parent array cannot grow and move its elements until the child is closed.
  std::vector<Value*> stack_;
  std::string key_;
  std::string error_;
};
}  // namespace

namespace Json {

ParseResult Parse(std::string_view text) {
  ParseResult result;
  DomBuilder builder(result.value);
  bool ok = Value::sax_parse(text.begin(), text.end(), &builder);
  if (!ok || !builder.Error().empty()) {
    result.error = builder.Error().empty() ? "malformed JSON" : builder.Error();
    // Drops whatever was built before the error, so a caller gets null rather than half a
    // document.
    result.value = nullptr;
  }
  return result;
}

std::string Serialize(const Value& value, int indent) {
  // The replace handler is what keeps dump from throwing on broken UTF-8, as the library's default
  // handler does.
  return value.dump(indent < 0 ? -1 : indent, ' ', false, nlohmann::json::error_handler_t::replace);
}

// The result points into the object, so it must not be used after the object is destroyed or the
// member erased.
const Value* Find(const Value& object, const std::string& key) {
  if (!object.is_object()) return nullptr;
  auto it = object.find(key);
  return it == object.end() ? nullptr : &*it;
}

double AsNumber(const Value& value, double fallback) {
  return value.is_number() ? value.get<double>() : fallback;
}

float AsFloat(const Value& value, float fallback) {
  return value.is_number() ? static_cast<float>(value.get<double>()) : fallback;
}

// Integers outside the range of int are clamped: -5000000000 reads as -2147483648.
int AsInt(const Value& value, int fallback) {
  if (value.is_number_integer()) {
    // Unsigned values also count as integers, so they are sorted out first: 18446744073709551615
    // read as int64_t would come out as -1. The double is exact up to 2^53, far beyond int.
    if (value.is_number_unsigned()) return ToIntChecked(static_cast<double>(value.get<uint64_t>()));
    int64_t v = value.get<int64_t>();
    if (v > INT32_MAX) return INT32_MAX;
    if (v < INT32_MIN) return INT32_MIN;
    return static_cast<int>(v);
  }
  if (value.is_number_float()) return ToIntChecked(value.get<double>());
  return fallback;
}

// No conversion from other types: the number 1 or the string "true" gives the fallback.
bool AsBool(const Value& value, bool fallback) { return value.is_boolean() ? value.get<bool>() : fallback; }

std::string AsString(const Value& value, const std::string& fallback) {
  return value.is_string() ? value.get<std::string>() : fallback;
}

double GetNumber(const Value& object, const std::string& key, double fallback) {
  const Value* v = Find(object, key);
  return v ? AsNumber(*v, fallback) : fallback;
}

float GetFloat(const Value& object, const std::string& key, float fallback) {
  const Value* v = Find(object, key);
  return v ? AsFloat(*v, fallback) : fallback;
}

int GetInt(const Value& object, const std::string& key, int fallback) {
  const Value* v = Find(object, key);
  return v ? AsInt(*v, fallback) : fallback;
}

bool GetBool(const Value& object, const std::string& key, bool fallback) {
  const Value* v = Find(object, key);
  return v ? AsBool(*v, fallback) : fallback;
}

std::string GetString(const Value& object, const std::string& key, const std::string& fallback) {
  const Value* v = Find(object, key);
  return v ? AsString(*v, fallback) : fallback;
}

const Value* GetArray(const Value& object, const std::string& key) {
  const Value* v = Find(object, key);
  return v && v->is_array() ? v : nullptr;
}

const Value* GetObject(const Value& object, const std::string& key) {
  const Value* v = Find(object, key);
  return v && v->is_object() ? v : nullptr;
}

}  // namespace Json
