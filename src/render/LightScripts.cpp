#include "render/LightScripts.h"

#include "render/ZelLight.h"

namespace {

// Until the script bindings exist: every hash counts as cached and a script
// changes nothing but the light's hash.
class StandInLightScripts : public LightScripts {
 public:
  void EnsureCaches() override {}
  bool HasScript(int64_t) override { return true; }
  void ApplyToLight(ZelLight& light, int64_t hash) override { light.scriptHash = hash; }
  void ApplyByName(const std::string&, ZelLight&) override {}
};

StandInLightScripts standIn;
LightScripts* installed = nullptr;

}  // namespace

LightScripts& GetLightScripts() { return installed ? *installed : standIn; }

void SetLightScripts(LightScripts* scripts) { installed = scripts; }
