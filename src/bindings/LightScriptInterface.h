#pragma once
#include <cstdint>
#include <string>

#include "bindings/ScriptInterface.h"
#include "render/LightScripts.h"

class ZelLight;

// One light script text: it writes named numbers into a light's parameters.
class LightScriptInterface final : public ScriptInterface {
 public:
  // The slot of this kind's register built-in.
  static constexpr SharedSlot kDelegateSlot = SharedSlot::kLightDelegate;
  // Makes the light caches and the game's machine exist.
  static void EnsureCaches();
  // Loads "lights/<name>.mc" (cached by its lower-case name) and runs it on the light.
  static void ApplyByName(ZelLight& light, const std::string& name);
  // The program text of a light script file: the entry call appended, prepared.
  static std::string ProgramText(const std::string& fileText);

  // Binds registerlight and runs on the light, which records the hash. A
  // document's script that faults leaves the light's parameters as they were.
  void ApplyToLight(ZelLight& light, int64_t scriptHash);

  Ref<VMValue> Get(VMScope& scope, const std::string& name) override;
  // Lights have no functions: every call is a script fault.
  Ref<VMValue> Call(VMScope& scope, const std::string& name, const VMArgs& arguments) override;
  void Set(VMScope& scope, const std::string& name, const Ref<VMValue>& value) override;

  ZelLight* light = nullptr;  // the light of the current (or last) run

 private:
  int64_t keptThisRun_ = 0;  // bytes this run's new parameters count to its document
};

// registerlight() in the scripts of this kind.
using LightDelegate = KindDelegate<LightScriptInterface>;

// The cached light script of that hash (the current document's first, then
// the game's), or none.
LightScriptInterface* FindLightScript(int64_t hash);

// The light scripts as lights ask for them.
class BoundLightScripts final : public LightScripts {
 public:
  void EnsureCaches() override;
  bool HasScript(int64_t hash) override;
  void ApplyToLight(ZelLight& light, int64_t hash) override;
  void ApplyByName(const std::string& name, ZelLight& light) override;
};
