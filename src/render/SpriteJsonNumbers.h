#pragma once
#include <nlohmann/json.hpp>
#include <string>

// Number and member helpers of the sprite JSON writer and readers.

// A float as the sprite writer emits it: rounded half away from zero to 4
// decimals in single precision, then as the shortest decimal that reads
// back as that float (0.1235, not 0.12349999696016312).
double SpriteJsonNumber(float v);

// The member of that key, or none when missing or not an object.
const nlohmann::ordered_json* JsonMember(const nlohmann::ordered_json& object, const char* key);

// Members of an object read with a default when missing or of another type.
float JsonFloat(const nlohmann::ordered_json& object, const char* key, float fallback);
// Numbers truncated with the checked conversion.
int JsonInt(const nlohmann::ordered_json& object, const char* key, int fallback);
bool JsonBool(const nlohmann::ordered_json& object, const char* key, bool fallback);
std::string JsonString(const nlohmann::ordered_json& object, const char* key, const std::string& fallback = "");
