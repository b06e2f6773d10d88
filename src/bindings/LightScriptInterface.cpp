/*
 * Lets a light script write named numbers into a light's parameters. ApplyToLight binds the light
 * and runs the program; during that run the script's reads arrive in Get and its assignments in
 * Set, both acting on the bound light. A script is reached by name, which loads and caches it, or
 * by hash, which looks among the cached ones. A document's run can be undone: its parameters and
 * the bytes charged for them are put back together when it faults.
 */
#include "bindings/LightScriptInterface.h"

#include "app/Log.h"
#include "app/files/Assets.h"
#include "app/TextUtils.h"
#include "bindings/DocumentScripts.h"
#include "bindings/ScriptCache.h"
#include "bindings/ScriptText.h"
#include "render/ZelLight.h"
#include "script/vm/VM.h"

void LightScriptInterface::EnsureCaches() {
  GameScripts(ScriptKind::Light);
  ScriptVM::Instance();
}

std::string LightScriptInterface::ProgramText(const std::string& fileText) {
  return PrepareScriptText(fileText + "initialize();");
}

void LightScriptInterface::ApplyByName(ZelLight& target, const std::string& name) {
  EnsureCaches();
  // The extension is cut before the check and the cache lookup, so "Glow.mc" and "Glow" share the
  // key "glow".
  const std::string cut = StripExtension(name);
  if (!CheckScriptPathName(cut, "light script")) return;
  static const ScriptFileRule rule{ScriptKind::Light, "lights/", &LightScriptInterface::ProgramText, true};
  if (ScriptInterface* script = LoadGameScript(rule, LowerCase(cut), cut)) {
    static_cast<LightScriptInterface*>(script)->ApplyToLight(target, script->hash);
  }
}

void LightScriptInterface::ApplyToLight(ZelLight& target, int64_t scriptHash) {
  // Without a compiled program nothing changes, not even the recorded hash. Otherwise the hash is
  // recorded before the run and stays even when the run faults.
  if (!program) return;
  light = &target;
  target.scriptHash = scriptHash;
  LightDelegate* delegate = LightDelegate::GetInstance();
  program->DefineDelegate("registerlight", Ref<IVMDelegate>(delegate));
  Ref<ScriptInterface> outer = delegate->current;
  delegate->current = Ref<ScriptInterface>(this);
  if (document) {
    // A full copy, since the run changes the live map in place.
    auto before = target.params;
    keptThisRun_ = 0;
    if (!RunScriptProgram(*this, "light")) {
      target.params = before;
      // What the run added is gone again.
      document->allowance.Release(keptThisRun_);
    }
    // After a good run the bytes stay charged to the document; only this run's count is cleared.
    keptThisRun_ = 0;
    delegate->current = outer;
  } else {
    RunScriptProgram(*this, "light");
  }
}

Ref<VMValue> LightScriptInterface::Get(VMScope&, const std::string& name) {
  // A name no light may keep is not looked for.
  if (!light || name.size() > DocumentLimits::kLightParamNameBytes) return VMValue::FromNumber(0.0f);
  // Looked up with find, so reading an unknown name gives 0 without adding an entry.
  auto it = light->params.find(name);
  return VMValue::FromNumber(it == light->params.end() ? 0.0f : it->second);
}

Ref<VMValue> LightScriptInterface::Call(VMScope&, const std::string& name, const VMArgs&) {
  ScriptRuntimeError("No context for calling '" + name + "' found in internal object");
}

void LightScriptInterface::Set(VMScope&, const std::string& name, const Ref<VMValue>& value) {
  if (!light || !value) return;
  // Every light keeps its own parameters: their names and number are capped,
  // and a document's count as it keeps them.
  DocumentScripts* owner = document != nullptr ? document : CurrentDocumentScripts();
  if (name.size() > DocumentLimits::kLightParamNameBytes) {
    SayCapOnce(owner, DocumentCap::LightParamName,
               "ERROR: a light parameter's name may have " + std::to_string(DocumentLimits::kLightParamNameBytes) +
                   " bytes; one of " + std::to_string(name.size()) + " is not kept");
    return;
  }
  if (!CheckFinite(value->number, "light." + name)) return;
  // Overwriting comes before both caps: a full light can still change the parameters it has, and
  // running a script again does not charge its names twice.
  auto it = light->params.find(name);
  if (it != light->params.end()) {
    it->second = value->number;
    return;
  }
  if (light->params.size() >= DocumentLimits::kMostLightParams) {
    SayCapOnce(owner, DocumentCap::LightParams,
               "ERROR: a light may have " + std::to_string(DocumentLimits::kMostLightParams) +
                   " parameters; no more are kept");
    return;
  }
  // Only a document's script pays for new entries: a ten-letter name costs 10 +
  // kKeptBytesPerEntry.
  if (document != nullptr) {
    const int64_t bytes = static_cast<int64_t>(name.size()) + DocumentLimits::kKeptBytesPerEntry;
    if (!document->allowance.TryKeep(bytes)) {
      SayCapOnce(document, DocumentCap::KeptTexts,
                 "ERROR: the creature document's scripts keep all they may; light parameter " + name +
                     " and later ones are not kept");
      return;
    }
    // Counted only once TryKeep has agreed, so a fault releases exactly what was taken.
    keptThisRun_ += bytes;
  }
  light->params.emplace(name, value->number);
}

LightScriptInterface* FindLightScript(int64_t hash) {
  // Checked before narrowing: 4294967301 (2^32 + 5) would otherwise become 5 and find another
  // script.
  if (hash < 0 || hash > INT32_MAX) return nullptr;
  return static_cast<LightScriptInterface*>(ResolveScript(ScriptKind::Light, static_cast<int32_t>(hash), nullptr));
}

void BoundLightScripts::EnsureCaches() { LightScriptInterface::EnsureCaches(); }

bool BoundLightScripts::HasScript(int64_t hash) { return FindLightScript(hash) != nullptr; }

void BoundLightScripts::ApplyToLight(ZelLight& light, int64_t hash) {
  // An uncached hash leaves the light as it is.
  if (LightScriptInterface* script = FindLightScript(hash)) script->ApplyToLight(light, hash);
}

void BoundLightScripts::ApplyByName(const std::string& name, ZelLight& light) {
  LightScriptInterface::ApplyByName(light, name);
}
