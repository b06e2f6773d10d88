#include "render/LightScripts.h"

#include "app/AppState.h"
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

struct InstalledLightScripts {
  static constexpr SharedSlot kSlot = SharedSlot::kLightScripts;
  StandInLightScripts standIn;
  LightScripts* installed = nullptr;
};

InstalledLightScripts& Installed() { return appState->Owned<InstalledLightScripts>(); }

}  // namespace

LightScripts& GetLightScripts() {
  InstalledLightScripts& scripts = Installed();
  return scripts.installed ? *scripts.installed : scripts.standIn;
}

void SetLightScripts(LightScripts* scripts) { Installed().installed = scripts; }

bool HasLightScripts() { return Installed().installed != nullptr; }
