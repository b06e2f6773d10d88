/*
 * Collects the script texts that a creature's biobits and lights use into the tables its document
 * saves, and on loading enters a document's tables into its own script store. Each distinct cell
 * text goes through a rewrite that turns channel names into hashes, loading the game's channel
 * file when no hash is cached. A rewritten text has a new hash, so the caller can ask for a map
 * from old to new. Light scripts are saved as they stand.
 */
#include "bindings/CreatureDocumentScripts.h"

#include "app/Log.h"
#include "app/TextUtils.h"
#include "bindings/BiobitScriptInterface.h"
#include "bindings/DocumentScripts.h"
#include "bindings/IonChannelScriptInterface.h"
#include "bindings/ScriptCache.h"
#include "bindings/ScriptText.h"
#include "brain/Biobit.h"
#include "brain/Brain.h"
#include "render/ZelLight.h"

using nlohmann::ordered_json;

namespace {

// The hash of a channel script named in a cell script: the cached one, else
// the game's file loaded by its (checked) name; 0 when there is none.
int32_t ChannelHashForName(const std::string& name) {
  const std::string base = ChannelScriptBaseName(name);
  if (base.empty() || !CheckScriptPathName(base, "channel script")) return 0;
  // A hash of 0 means not cached, so the code goes on to load the file.
  if (int32_t hash = GameScripts(ScriptKind::Channel).HashForName(base)) return hash;
  static const ScriptFileRule rule{ScriptKind::Channel, "channels/", &IonChannelScriptInterface::ProgramText, false};
  ScriptInterface* script = LoadGameScript(rule, base, base);
  return script ? script->hash : 0;
}

// Every double-quoted channel name passed to add_channel( becomes its hash.
std::string RewriteChannelNames(std::string text) {
  const std::string call = "add_channel(\"";
  for (size_t at = text.find(call); at != std::string::npos; at = text.find(call, at + 1)) {
    // This is the index of the opening quote, the last character of the searched call. For
    // add_channel("a", 2) at index 0, open is 12 and end is 14, which gives the name a.
    const size_t open = at + call.size() - 1;
    const size_t closing = text.find("\")", open + 1);
    const size_t comma = text.find("\",", open + 1);
    // npos is the largest size_t, so min picks the nearer ending, or the only one found.
    const size_t end = std::min(closing, comma);
    if (end == std::string::npos || end == open + 1) continue;
    const std::string name = text.substr(open + 1, end - open - 1);
    // The whole text is searched, so later calls with the same name are rewritten here too.
    ReplaceAll(text, "\"" + name + "\"", std::to_string(ChannelHashForName(name)));
  }
  return text;
}

}  // namespace

ordered_json SaveBiobitScripts(Brain& brain, std::map<int32_t, int32_t>* rehashed) {
  brain.RemoveDeletedBiobits();
  std::map<int32_t, std::string> found;
  for (const auto& b : brain.Biobits()) {
    const int32_t hash = b->ScriptHash();
    if (found.count(hash)) continue;
    const std::string* source = CellScriptSource(hash);
    if (source == nullptr) {
      Log("ERROR: thought we had script hash " + std::to_string(hash) + " but it was null!");
      continue;
    }
    found[hash] = *source;
  }
  std::map<int32_t, std::string> table;
  for (const auto& [hash, text] : found) {
    std::string rewritten = RewriteChannelNames(text);
    int32_t key = hash;
    if (rewritten != text) {
      key = ScriptHash(rewritten);
      if (rehashed != nullptr) (*rehashed)[hash] = key;
    }
    // Two scripts that become the same text share a key, and emplace keeps one entry for both.
    table.emplace(key, std::move(rewritten));
  }
  return SaveScriptTable(table);
}

ordered_json SaveLightScripts(const std::vector<std::shared_ptr<ZelLight>>& lights) {
  std::map<int32_t, std::string> table;
  for (const auto& light : lights) {
    // The range is tested before the cast, since narrowing could turn a larger value into another
    // script's hash.
    if (!light || light->scriptHash < INT32_MIN || light->scriptHash > INT32_MAX) continue;
    const auto hash = static_cast<int32_t>(light->scriptHash);
    if (table.count(hash)) continue;
    if (ScriptInterface* script = ResolveScript(ScriptKind::Light, hash, nullptr)) table[hash] = script->source;
  }
  return SaveScriptTable(table);
}

void LoadDocumentScripts(DocumentScripts& scripts, const ordered_json* channels, const ordered_json* cells,
                         const ordered_json* lights) {
  const std::pair<ScriptKind, const ordered_json*> sections[] = {
      {ScriptKind::Channel, channels}, {ScriptKind::Cell, cells}, {ScriptKind::Light, lights}};
  for (const auto& [kind, section] : sections) {
    if (section == nullptr) continue;
    for (const auto& [hash, text] : LoadScriptTable(*section)) scripts.Add(kind, hash, text);
  }
}
