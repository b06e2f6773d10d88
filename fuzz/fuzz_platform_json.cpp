// Feeds arbitrary bytes to the JSON helpers: parse (plain and ordered, which
// must agree), read through the typed getters, serialise and parse the result
// again (which must succeed and give the same value).
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string_view>

#include "platform/data/Json.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  std::string_view text(reinterpret_cast<const char*>(data), size);
  Json::ParseResult r = Json::Parse(text);
  // The ordered parse agrees, and reads what the library's own parse reads.
  Json::OrderedParseResult ordered = Json::ParseOrdered(text);
  if (ordered.Ok() != r.Ok()) std::abort();
  if (ordered.Ok() && ordered.value != nlohmann::ordered_json::parse(text, nullptr, false)) std::abort();
  if (!r.Ok()) return 0;
  const Json::Value& v = r.value;
  if (v.is_object()) {
    for (const auto& [key, member] : v.items()) {
      (void)Json::GetInt(v, key, 0);
      (void)Json::GetFloat(v, key, 0.0f);
      (void)Json::GetString(v, key);
      (void)Json::GetBool(v, key, false);
      (void)Json::GetArray(v, key);
      (void)Json::GetObject(v, key);
      (void)member;
    }
  } else if (v.is_array()) {
    for (const auto& e : v) (void)Json::AsInt(e, 0);
  }
  std::string out = Json::Serialize(v);
  Json::ParseResult again = Json::Parse(out);
  if (!again.Ok() || again.value != v) std::abort();
  return 0;
}
