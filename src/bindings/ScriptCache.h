#pragma once
#include <cstdint>
#include <functional>
#include <map>
#include <string>

#include "bindings/ScriptInterface.h"

// The game's own scripts of one kind: compiled interfaces by hash, never
// emptied (live objects and saves name them by hash), and the hash of each
// loaded script name, which the developer reload key empties.
class ScriptCache {
 public:
  // The interface cached under the hash, or none.
  ScriptInterface* Find(int32_t hash) const;
  // Enters an interface under its hash (an earlier one there stays).
  ScriptInterface* Enter(Ref<ScriptInterface> script);
  // The hash a name was loaded under, 0 when none.
  int32_t HashForName(const std::string& name) const;
  void MapName(const std::string& name, int32_t hash) { names_[name] = hash; }
  void ClearNames() { names_.clear(); }
  // Every cached interface, by hash.
  const std::map<int32_t, Ref<ScriptInterface>>& All() const { return byHash_; }

 private:
  std::map<int32_t, Ref<ScriptInterface>> byHash_;
  std::map<std::string, int32_t> names_;
};

// The game's cache of a kind, made on first use and kept by appState.
ScriptCache& GameScripts(ScriptKind kind);

// A new, empty interface of the kind.
Ref<ScriptInterface> NewScriptInterface(ScriptKind kind);

// How a kind's file becomes a program text, and where a missing file is said.
struct ScriptFileRule {
  ScriptKind kind;
  std::string folder;                                        // "cells/"
  std::function<std::string(const std::string&)> finalText;  // file text -> prepared program text
  bool plainMissingLine = false;                             // lights report a missing file on the plain console
};

// The game's script of that cache name, loaded from folder + fileName + ".mc",
// prepared, hashed and compiled on first use (an interface cached under the
// same hash is shared). A missing or empty file is reported
// ("ERROR: <path> not found!") and gives none.
ScriptInterface* LoadGameScript(const ScriptFileRule& rule, const std::string& cacheName, const std::string& fileName);

// The game's interface for a prepared text: the one cached under its hash,
// else a new one compiled and cached.
ScriptInterface* GameScriptForText(ScriptKind kind, const std::string& text, int32_t hash);

// Faults of the game's own scripts raise ScriptFault instead of ending the
// game while one of these lives (the script check tool).
class ContainGameScriptFaults {
 public:
  ContainGameScriptFaults();
  ~ContainGameScriptFaults();
  ContainGameScriptFaults(const ContainGameScriptFaults&) = delete;
  ContainGameScriptFaults& operator=(const ContainGameScriptFaults&) = delete;
};
