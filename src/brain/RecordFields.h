#pragma once
#include <nlohmann/json_fwd.hpp>
#include <string>

// Typed reads of creature-record fields with a default when the key is
// missing or holds another JSON type. Numbers convert with the checked
// conversion, so a hostile record cannot overflow an int.
namespace RecordFields {

int Int(const nlohmann::ordered_json& record, const char* key, int fallback);
float Float(const nlohmann::ordered_json& record, const char* key, float fallback);
bool Bool(const nlohmann::ordered_json& record, const char* key, bool fallback);
std::string String(const nlohmann::ordered_json& record, const char* key, const std::string& fallback = "");
// A value itself read as an int (array elements).
int AsInt(const nlohmann::ordered_json& value, int fallback);
// The member when it is an array, else none.
const nlohmann::ordered_json* Array(const nlohmann::ordered_json& record, const char* key);

}  // namespace RecordFields
