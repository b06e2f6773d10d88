#pragma once
#include <cstdint>
#include <string>

class ZelLight;

// What lights need of the light scripts: the caches of compiled light
// scripts and applying one to a light. The script bindings provide it;
// asking for it before they are installed ends the run.
class LightScripts {
 public:
  virtual ~LightScripts() = default;
  // Makes the caches and the light interpreter when missing.
  virtual void EnsureCaches() = 0;
  // Whether a light script with that hash is cached.
  virtual bool HasScript(int64_t hash) = 0;
  // Runs the cached script of that hash on the light; sets its scriptHash.
  virtual void ApplyToLight(ZelLight& light, int64_t hash) = 0;
  // Loads (on first use) and runs the named light script on the light.
  virtual void ApplyByName(const std::string& name, ZelLight& light) = 0;
};

// The light scripts the current AppState has installed.
LightScripts& GetLightScripts();
// Installs the bindings' implementation (not owned); nullptr removes it.
void SetLightScripts(LightScripts* scripts);
// The bindings' implementation is installed.
bool HasLightScripts();
