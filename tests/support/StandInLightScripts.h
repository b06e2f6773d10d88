#pragma once
#include <cstdint>
#include <string>

#include "render/LightScripts.h"
#include "render/ZelLight.h"

// Light scripts for tests below the script bindings: every hash counts as
// cached and a script changes nothing but the light's hash, so a light keeps
// its defaults.
class StandInLightScripts : public LightScripts {
 public:
  void EnsureCaches() override {}
  bool HasScript(int64_t) override { return true; }
  void ApplyToLight(ZelLight& light, int64_t hash) override { light.scriptHash = hash; }
  void ApplyByName(const std::string&, ZelLight&) override {}
};
