/*
 * Runs synapse type scripts on a Synapse and keeps a registry with one template per script file,
 * filled on first use. RunScript points the interface at its target, compiles the file with a call
 * of initialize() added, and publishes itself through the delegate; the running script then
 * reaches the target through Call, Get and Set. The lookups search the registry by the name the
 * script gave, ignoring case. Templates are run with defaults applied, runs through
 * BoundSynapseScripts without.
 */
#include "bindings/SynapseScriptInterface.h"

#include "app/AppState.h"
#include "app/files/Assets.h"
#include "app/Log.h"
#include "app/MathUtils.h"
#include "app/files/ScriptFiles.h"
#include "app/TextUtils.h"
#include "bindings/ScriptText.h"
#include "brain/channels/IonChannel.h"
#include "script/vm/VM.h"
#include "script/vm/VMConversions.h"

namespace {

struct SynapseTypes {
  static constexpr SharedSlot kSlot = SharedSlot::kSynapseTypes;
  // Null means not loaded yet, which differs from loaded but empty: only null, or force, makes
  // LoadSynapseTypes read the scripts.
  std::unique_ptr<std::vector<std::unique_ptr<Synapse>>> registry;
};

std::unique_ptr<std::vector<std::unique_ptr<Synapse>>>& Registry() { return appState->Owned<SynapseTypes>().registry; }

int FirstIndexNamed(const std::string& name) {
  const auto& registry = Registry();
  if (!registry) return -1;
  const std::string lower = LowerCase(name);
  for (size_t i = 0; i < registry->size(); ++i) {
    // The first match wins, so of two types with the same name the later one can be reached only
    // by index.
    if (LowerCase((*registry)[i]->name) == lower) return static_cast<int>(i);
  }
  return -1;
}

}  // namespace

void SynapseScriptInterface::RunScript(Synapse& target, const std::string& scriptName, bool applyDefaults) {
  name = scriptName;
  synapse = &target;
  keepOptions = !applyDefaults;
  const std::string cut = StripExtension(scriptName);
  if (!CheckScriptPathName(cut, "synapse type")) return;
  const std::string path = "synapses/" + cut + ".mc";
  source = LoadTextAsset(path);
  if (source.empty()) {
    Log("ERROR: " + path + " not found!");
    return;
  }
  // The run's own program: compiled at every run, so nothing of an earlier
  // run's variables is seen.
  source += "initialize();";
  if (!Compile()) return;
  SynapseDelegate* delegate = SynapseDelegate::GetInstance();
  program->DefineDelegate("registersynapse", Ref<IVMDelegate>(delegate));
  // All synapse scripts share one delegate. The earlier interface is put back after the run;
  // otherwise an outer script that calls registersynapse() after a nested run would be handed the
  // wrong object.
  Ref<ScriptInterface> outer = delegate->current;
  delegate->current = Ref<ScriptInterface>(this);
  RunScriptProgram(*this, "synapse type");
  delegate->current = outer;
  // From here on Call and Get hand back nothing and Set changes nothing, so a script value that
  // outlives the run cannot reach a target that may be gone.
  synapse = nullptr;
  // The variables may hold this interface through registersynapse(), and it holds the program;
  // without this the two would keep each other alive after every run.
  Dispose();
}

std::shared_ptr<IonChannel> SynapseScriptInterface::MakeChannel(Biobit* owner, const VMArgs& arguments) {
  CheckArgumentCount("synapse.set_channel", arguments, 1, 1);
  std::string channelName = RawText(arguments, 0);
  // A refused name gives null, on which the callers leave the channel they have in place.
  if (!CheckScriptPathName(StripExtension(channelName), "channel script")) return nullptr;
  return IonChannel::CreateByName(owner, channelName, "");
}

Ref<VMValue> SynapseScriptInterface::Call(VMScope&, const std::string& callName, const VMArgs& arguments) {
  if (!synapse) return Ref<VMValue>();
  Synapse& s = *synapse;
  // Both names do the same: there is one channel on this side, and a new one replaces it.
  if (callName == "set_channel_pre" || callName == "add_channel_pre") {
    if (auto channel = MakeChannel(s.pre, arguments)) s.preChannel = channel;
  } else if (callName == "set_channel_post") {
    if (auto channel = MakeChannel(s.post, arguments)) s.postChannel = channel;
  } else if (callName == "add_variants" || callName == "add_varients") {
    CheckArgumentCount("synapse.add_variants", arguments, 3, 5);
    auto variants = std::make_shared<ChoiceVariant>();
    // The last two arguments may be left out; RawText then supplies empty strings.
    variants->SetVariants(RawText(arguments, 0), RawText(arguments, 1), RawText(arguments, 2), RawText(arguments, 3),
                          RawText(arguments, 4), 0);
    s.AddOption(variants);
  } else if (callName == "set_default_option") {
    CheckArgumentCount("synapse.set_default_option", arguments, 2, 2);
    // Without this, running the script again on an existing synapse would reset the choices
    // already made in its options.
    if (keepOptions) return Ref<VMValue>();
    const std::string label = LowerCase(RawText(arguments, 0));
    const std::string value = RawText(arguments, 1);
    for (const auto& option : s.options) {
      if (!option || !LabelIs(option->label, label)) continue;
      // An empty value selects nothing and ends the search. Any other value goes to each list of
      // variants with this label, as the loop runs on after a match.
      if (value.empty()) break;
      if (auto* variants = dynamic_cast<ChoiceVariant*>(option.get())) variants->Select(value);
    }
  } else if (callName == "get_selected_option") {
    CheckArgumentCount("synapse.get_selected_option", arguments, 1, 1);
    const std::string label = RawText(arguments, 0);
    if (auto option = FindChoiceByName(s.options, label)) {
      // Only lists of variants have a selected name.
      auto* variants = dynamic_cast<ChoiceVariant*>(option.get());
      return TextResult(variants ? variants->GetSelected() : "", "synapse.get_selected_option");
    }
    Log("ERROR: can't find option '" + label + "'");
    return VMValue::FromString("");
  } else {
    Log("===== ERROR: No context for calling '" + callName + "' found in internal object");
  }
  // Methods without a result and unknown names both end here, so a script sees no difference; only
  // the log tells.
  return Ref<VMValue>();
}

Ref<VMValue> SynapseScriptInterface::Get(VMScope&, const std::string& property) {
  if (!synapse) return Ref<VMValue>();
  if (property == "name") return TextResult(synapse->name, "synapse.name");
  if (property == "desc") return TextResult(synapse->description, "synapse.desc");
  if (property == "icon") return TextResult(synapse->icon, "synapse.icon");
  Log("===== ERROR: No context for getting '" + property + "' found in internal synapse object");
  return Ref<VMValue>();
}

void SynapseScriptInterface::Set(VMScope&, const std::string& property, const Ref<VMValue>& value) {
  if (!synapse) return;
  const std::string text = RawText(value.get());
  if (property == "name") {
    synapse->name = text;
  } else if (property == "desc") {
    synapse->description = text;
  } else if (property == "icon") {
    // The check sees the bare file name, and the folder is added after it. Setting "a.png"
    // therefore reads back as "gfx/brain/a.png", and a refused name leaves the old icon.
    if (CheckScriptPathName(text, "icon")) synapse->icon = "gfx/brain/" + text;
  } else {
    Log("===== ERROR: No context for setting '" + property + "' found in internal synapse object");
  }
}

void LoadSynapseTypes(bool force) {
  auto& registry = Registry();
  if (registry && !force) return;
  // A forced reload destroys the earlier templates, so pointers from FindSynapseType or
  // SynapseTypeAt must not be kept across it. The new list is in place before the scripts run, so
  // a lookup made during loading sees the types loaded so far and does not start a second load.
  registry = std::make_unique<std::vector<std::unique_ptr<Synapse>>>();
  for (const std::string& file : ListScriptFiles("synapses", ".mc")) {
    auto templateSynapse = std::make_unique<Synapse>();
    templateSynapse->type = file;
    Ref<SynapseScriptInterface> script = MakeRef<SynapseScriptInterface>();
    script->RunScript(*templateSynapse, file, true);
    // The template is entered whether or not its script ran, as RunScript reports no result; there
    // is one entry for each listed file.
    registry->push_back(std::move(templateSynapse));
  }
}

Synapse* FindSynapseType(const std::string& name) {
  LoadSynapseTypes(false);
  int index = FirstIndexNamed(name);
  const std::string lower = LowerCase(name);
  // The two other names count only when no type bears them itself: "gaba" then finds "inhibit",
  // and "glutamate" finds "excite".
  if (index < 0 && lower == "gaba") index = FirstIndexNamed("inhibit");
  if (index < 0 && lower == "glutamate") index = FirstIndexNamed("excite");
  if (index < 0) {
    Log("ERROR: could not find synapse with name '" + name + "'");
    return nullptr;
  }
  return (*Registry())[static_cast<size_t>(index)].get();
}

std::string SynapseTypeKeyByName(const std::string& name) {
  Synapse* found = FindSynapseType(name);
  // Leads from the name a script gave its type to the name of its file: a type of "fast.mc" gives
  // "fast".
  return found ? StripExtension(found->type) : std::string();
}

int SynapseTypeIndex(const Synapse& synapse) {
  LoadSynapseTypes(false);
  return FirstIndexNamed(synapse.name);
}

Synapse* StepSynapseType(const Synapse& synapse, int steps) {
  LoadSynapseTypes(false);
  int count = SynapseTypeCount();
  if (count == 0) return nullptr;
  // A name not in the registry counts as index -1, so one step forward from it lands on the first
  // type, at 0.
  int j = WrapInt(FirstIndexNamed(synapse.name) + steps, 0, count - 1);
  return SynapseTypeAt(j);
}

Synapse* SynapseTypeAt(int index) {
  const auto& registry = Registry();
  // The lower bound also catches the -1 that a failed name search gives.
  if (!registry || index < 0 || index >= static_cast<int>(registry->size())) return nullptr;
  return (*registry)[static_cast<size_t>(index)].get();
}

std::string SynapseTypeNameAt(int index) {
  Synapse* found = SynapseTypeAt(index);
  return found ? found->name : std::string();
}

int SynapseTypeCount() { return Registry() ? static_cast<int>(Registry()->size()) : 0; }

void BoundSynapseScripts::RunScript(Synapse& synapse, const std::string& typeName) {
  // A new interface for each run keeps its target and keepOptions apart from those of a run still
  // in progress.
  Ref<SynapseScriptInterface> script = MakeRef<SynapseScriptInterface>();
  script->RunScript(synapse, typeName, false);
}

std::string BoundSynapseScripts::TypeKeyByName(const std::string& displayName) const {
  return SynapseTypeKeyByName(displayName);
}
