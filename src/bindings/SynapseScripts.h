#pragma once
#include <memory>
#include <string>
#include <vector>

#include "bindings/ScriptInterface.h"
#include "brain/Synapse.h"

// A synapse-type script run: it names the type, makes the synapse's pre and
// post channels and its options. Compiled anew at every run, never cached.
class SynapseScriptInterface final : public ScriptInterface {
 public:
  // The slot of this kind's register built-in.
  static constexpr SharedSlot kDelegateSlot = SharedSlot::kSynapseDelegate;
  // Runs "synapses/<name>.mc" on the synapse; without applyDefaults the
  // synapse keeps the option selections it has.
  void RunScript(Synapse& synapse, const std::string& name, bool applyDefaults);

  Ref<VMValue> Get(VMScope& scope, const std::string& name) override;
  Ref<VMValue> Call(VMScope& scope, const std::string& name, const VMArgs& arguments) override;
  void Set(VMScope& scope, const std::string& name, const Ref<VMValue>& value) override;

  std::string name;            // the script name of the run
  Synapse* synapse = nullptr;  // the synapse of the run (cleared after it)
  bool keepOptions = false;    // set_default_option does nothing

 private:
  std::shared_ptr<IonChannel> MakeChannel(Biobit* owner, const VMArgs& arguments);
};

// registersynapse() in the scripts of this kind.
using SynapseDelegate = KindDelegate<SynapseScriptInterface>;

// The synapse-type registry: one template synapse per line of
// "synapses/scripts.txt", in order. Loaded once; a forced load rebuilds it.
void LoadSynapseTypes(bool force);
// The template whose name matches (letter case ignored; "gaba" and
// "glutamate" also find Inhibit and Excite), or none with an ERROR line.
Synapse* FindSynapseType(const std::string& name);
// The key (script name without ".mc") of FindSynapseType(name), "" when none.
std::string SynapseTypeKeyByName(const std::string& name);
// The position of the first template named like the synapse, or -1.
int SynapseTypeIndex(const Synapse& synapse);
// The template `steps` places from the one named like the synapse, wrapping.
Synapse* StepSynapseType(const Synapse& synapse, int steps);
// Reads of the registry as it is (without loading it).
Synapse* SynapseTypeAt(int index);
std::string SynapseTypeNameAt(int index);
int SynapseTypeCount();

// The synapse-type scripts as the brain asks for them.
class BoundSynapseScripts final : public SynapseScriptRunner {
 public:
  void RunScript(Synapse& synapse, const std::string& typeName) override;
  std::string TypeKeyByName(const std::string& displayName) const override;
};
