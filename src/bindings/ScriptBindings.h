#pragma once
#include "app/services/ScriptCaches.h"

// The bindings' caches of the game's scripts by name, which the developer
// reload key empties (the compiled scripts by hash stay: live objects and
// saves name them).
class BoundScriptCaches final : public IScriptCaches {
 public:
  void ClearLimbScripts() override;
  void ClearCellScripts() override;
  void ClearIonChannelScripts() override;
};

// Installs the cell, channel, synapse-type and light scripts into the brain
// and the lights, the cell maker into the body and the creature document
// into the creature; the returned caches are what the shell's reload key
// empties. Installed into and owned by the current AppState; idempotent.
IScriptCaches& InstallScriptBindings();
