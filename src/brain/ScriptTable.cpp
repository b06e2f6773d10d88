/*
 * Converts script tables between maps keyed by hash and JSON arrays of records. Loading tolerates
 * malformed input by falling back to defaults.
 */
#include "brain/ScriptTable.h"

#include <nlohmann/json.hpp>

#include "app/Log.h"
#include "platform/data/Numbers.h"

using nlohmann::ordered_json;

ordered_json SaveScriptTable(const std::map<int32_t, std::string>& table) {
  ordered_json records = ordered_json::array();
  for (const auto& [hash, script] : table) {
    ordered_json record = ordered_json::object();
    record["hash"] = hash;
    record["script"] = script;
    records.push_back(record);
  }
  return records;
}

std::map<int64_t, std::string> LoadScriptTable(const ordered_json& array) {
  std::map<int64_t, std::string> table;
  if (!array.is_array()) return table;
  // An oversized table is refused whole, before any entry is read, so the caller gets an empty
  // map.
  if (array.size() > kMaxScriptTableEntries) {
    Log("ERROR: a script table of " + std::to_string(array.size()) + " entries is more than the " +
        std::to_string(kMaxScriptTableEntries) + " a creature may carry; not loaded");
    return table;
  }
  for (const ordered_json& entry : array) {
    // These defaults stand when a field is missing or has the wrong type.
    int64_t hash = 0;
    std::string script;
    if (entry.is_object()) {
      auto h = entry.find("hash");
      if (h != entry.end() && h->is_number()) hash = ToInt64Checked(h->get<double>());
      auto s = entry.find("script");
      if (s != entry.end() && s->is_string()) script = s->get<std::string>();
    }
    // emplace leaves an existing key alone, so of several records without a usable hash only the
    // first survives, under 0.
    table.emplace(hash, std::move(script));
  }
  return table;
}
