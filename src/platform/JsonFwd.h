#pragma once
#include <nlohmann/json_fwd.hpp>

// The JSON value type without the library's definitions, for headers that
// only name it: the library takes seconds to parse, and most files that see
// such a header never touch a value. Files that read or build values include
// platform/Json.h.
namespace Json {
// A JSON value: object, array, string, number, boolean or null.
using Value = nlohmann::json;
// The same with members kept in the order they were written (creature,
// sprite and light records, which are written back in that order).
using OrderedValue = nlohmann::ordered_json;
}  // namespace Json
