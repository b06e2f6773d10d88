/*
 * Finds or builds the game's script interfaces in two steps: a name leads to a hash, and the hash
 * to a compiled interface. On a miss LoadGameScript reads the file, prepares and hashes the text
 * and passes it to GameScriptForText, which compiles only when the hash is new. Two names whose
 * prepared texts are equal therefore share one interface.
 */
#include "bindings/ScriptCache.h"

#include "app/AppState.h"
#include "app/files/Assets.h"
#include "app/Log.h"
#include "bindings/ScriptText.h"
#include "platform/ConsolePrint.h"

ScriptInterface* ScriptCache::Find(int32_t hash) const {
  auto it = byHash_.find(hash);
  return it == byHash_.end() ? nullptr : it->second.get();
}

ScriptInterface* ScriptCache::Enter(Ref<ScriptInterface> script) {
  // emplace never overwrites: when the hash is taken, the given script is not stored and the
  // earlier one comes back, so callers must go on with the returned pointer.
  return byHash_.emplace(script->hash, script).first->second.get();
}

int32_t ScriptCache::HashForName(const std::string& name) const {
  auto it = names_.find(name);
  return it == names_.end() ? 0 : it->second;
}

namespace {
// The game's caches, one per kind, kept by its AppState. The cached programs
// and their interfaces hold each other: going, the caches let go of the
// programs first.
struct GameScriptCaches {
  static constexpr SharedSlot kSlot = SharedSlot::kGameScriptCaches;
  ScriptCache caches[kScriptKindCount];
  GameScriptCaches() = default;
  GameScriptCaches(const GameScriptCaches&) = delete;
  GameScriptCaches& operator=(const GameScriptCaches&) = delete;
  ~GameScriptCaches() {
    for (ScriptCache& cache : caches) {
      for (const auto& [hash, script] : cache.All()) script->Dispose();
    }
  }
};
}  // namespace

ScriptCache& GameScripts(ScriptKind kind) { return appState->Owned<GameScriptCaches>().caches[static_cast<int>(kind)]; }

ScriptInterface* GameScriptForText(ScriptKind kind, const std::string& text, int32_t hash) {
  ScriptCache& cache = GameScripts(kind);
  if (ScriptInterface* cached = cache.Find(hash)) return cached;
  Ref<ScriptInterface> script = NewScriptInterface(kind);
  script->source = text;
  script->hash = hash;
  // A script that did not compile is not entered, so the next request compiles it again.
  if (!script->Compile()) return nullptr;
  return cache.Enter(script);
}

ScriptInterface* LoadGameScript(const ScriptFileRule& rule, const std::string& cacheName, const std::string& fileName) {
  ScriptCache& cache = GameScripts(rule.kind);
  // 0 stands for an unknown name, so a script whose hash is 0 is read from its file each time and
  // then found by hash.
  if (int32_t known = cache.HashForName(cacheName)) {
    if (ScriptInterface* cached = cache.Find(known)) return cached;
  }
  const std::string path = rule.folder + fileName + ".mc";
  const std::string text = LoadTextAsset(path);
  if (text.empty()) {
    // Not run: an empty program would only fail on its missing entry.
    const std::string line = "ERROR: " + path + " not found!";
    if (rule.plainMissingLine) {
      ConsolePrint(line);
    } else {
      Log(line);
    }
    return nullptr;
  }
  const std::string prepared = rule.finalText(text);
  ScriptInterface* script = GameScriptForText(rule.kind, prepared, ScriptHash(prepared));
  if (script) cache.MapName(cacheName, script->hash);
  return script;
}
