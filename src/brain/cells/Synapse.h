#pragma once
#include <cstddef>
#include <map>
#include <memory>
#include <new>
#include <nlohmann/json_fwd.hpp>
#include <string>
#include <vector>

#include "brain/Choice.h"

class Biobit;
class IonChannel;

// A link from a pre biobit to a post biobit through a pre channel (on the
// pre biobit) and a post channel (on the post biobit), both made by the
// synapse's type script. The pre biobit owns it. Each substep it copies the
// released transmitters across and opens the post channel in proportion
// to the pre channel. All that a transmission reads lies in its first
// cache line.
class alignas(64) Synapse final {
 public:
  // Synapses come from a pool of their own (SlotPool), beside each other.
  static void* operator new(std::size_t size, std::align_val_t align);
  static void operator delete(void* synapse, std::align_val_t align);
  // Sets pre and post, then ApplyType(typeName, no options).
  Synapse& Init(Biobit* preBiobit, Biobit* postBiobit, const std::string& typeName);
  // Options copied (or emptied), the type script run, and its channels
  // appended to their biobits.
  void ApplyType(const std::string& typeName, const ChoiceList* newOptions);
  // Drops the old channels, applies the new type, replays both biobits'
  // growth and marks the pre biobit changed.
  void ChangeType(const std::string& typeName, const ChoiceList* newOptions);
  // Puts each channel back on its biobit when it is missing there.
  void EnsureChannels();
  // Takes each channel off its biobit.
  void RemoveChannels();
  // Appends unless an option with exactly that label is there.
  void AddOption(std::shared_ptr<Choice> choice);
  // One transmission; allocates nothing.
  void Transmit();

  // The synapse record ("n", "str", "pre", "post", "prechns", "postchns", "ops").
  nlohmann::ordered_json ToJson() const;
  // A synapse from its record, its pre and post found by id in the list (the
  // last match wins) and its channels made from the stored channel scripts.
  // Only the first "prechns" and "postchns" entries are used. None, with
  // ERROR lines, when pre or post is missing. Options past ChoiceLimits are
  // left out and counted in *droppedOptions when given.
  static std::unique_ptr<Synapse> FromJson(const nlohmann::ordered_json& record, const std::vector<Biobit*>& biobits,
                                           size_t* droppedOptions = nullptr);
  // The same with the biobits indexed by id once, as a brain's load does for
  // all its synapses.
  static std::unique_ptr<Synapse> FromJson(const nlohmann::ordered_json& record, const std::map<int, Biobit*>& byId,
                                           size_t* droppedOptions = nullptr);

  std::shared_ptr<IonChannel> preChannel;   // lives in the pre biobit's channels
  Biobit* pre = nullptr;                    // the biobit that owns it
  std::shared_ptr<IonChannel> postChannel;  // lives in the post biobit's channels
  Biobit* post = nullptr;                   // the biobit it ends on
  float strength = 1.0f;                    // scales the transmission
  std::string type;                         // the type script's name without extension
  ChoiceList options;                       // its options
  std::string name = "Synapse";             // set by its type script; written to files
  std::string description;                  // set by its type script
  std::string icon;                         // "gfx/brain/..." set by its type script
};

// Runs synapse type scripts and names synapse types. The script bindings
// install the real one; without one, synapses get no channels.
class SynapseScriptRunner {
 public:
  virtual ~SynapseScriptRunner() = default;
  // Runs "synapses/<typeName>" on the synapse: it makes the pre and post
  // channels and options and sets name, description and icon.
  virtual void RunScript(Synapse& synapse, const std::string& typeName) = 0;
  // The key of the loaded synapse type with that display name (the old names
  // "gaba" and "glutamate" included); empty when there is none.
  virtual std::string TypeKeyByName(const std::string& displayName) const = 0;
};

// The installed runner, or none.
SynapseScriptRunner* GetSynapseScriptRunner();
// Installs a runner (none removes it); the caller keeps ownership.
void SetSynapseScriptRunner(SynapseScriptRunner* runner);

// The text before the last "." unless a "/" follows it.
std::string StripScriptExtension(const std::string& path);
