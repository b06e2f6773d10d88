#pragma once
#include <cstdint>
#include <map>
#include <nlohmann/json_fwd.hpp>
#include <string>

// A script table of the creature document (cell, channel or light
// scripts): an array of {"hash", "script"} records.

// Most entries a table may hold when read; more are refused with an ERROR line.
constexpr size_t kMaxScriptTableEntries = 1024;

// One record per entry, in ascending hash order.
nlohmann::ordered_json SaveScriptTable(const std::map<int32_t, std::string>& table);

// The entries of a table in element order, the first of equal hashes kept;
// an element that is not an object is read as hash 0 with an empty script.
std::map<int64_t, std::string> LoadScriptTable(const nlohmann::ordered_json& array);
