/*
 * Keeps one pointer to the light scripts in appState's shared slot; SetLightScripts replaces it
 * without deleting the old object, and passing nullptr uninstalls it.
 */
#include "render/LightScripts.h"

#include "app/AppState.h"
#include "platform/Fatal.h"

namespace {

struct InstalledLightScripts {
  static constexpr SharedSlot kSlot = SharedSlot::kLightScripts;
  LightScripts* installed = nullptr;
};

InstalledLightScripts& Installed() { return appState->Owned<InstalledLightScripts>(); }

}  // namespace

LightScripts& GetLightScripts() {
  LightScripts* scripts = Installed().installed;
  // Callers that can do without scripts ask HasLightScripts first.
  if (!scripts) Fatal("ERROR: no light scripts are installed");
  return *scripts;
}

void SetLightScripts(LightScripts* scripts) { Installed().installed = scripts; }

bool HasLightScripts() { return Installed().installed != nullptr; }
