#pragma once
// Stand-ins for the channel and synapse scripts: channels are built by named
// builders in C++, synapse types make their channels through those names.
#include <functional>
#include <map>
#include <string>

#include "BrainTestKit.h"
#include "brain/channels/IonChannel.h"
#include "brain/cells/Synapse.h"
#include "brain/channels/Transmitters.h"

// Builds channels by script name; each name has a fixed hash.
class FakeChannelRunner : public ChannelScriptRunner {
 public:
  using Builder = std::function<void(IonChannel&)>;

  // Registers a channel script under a name and hash.
  void Define(const std::string& name, int hash, Builder builder) {
    byName[name] = {hash, std::move(builder)};
    sources[hash] = "source of " + name;
  }
  void ApplyByName(IonChannel& channel, const std::string& scriptName, const std::string& option) override {
    auto it = byName.find(scriptName);
    if (it == byName.end()) return;
    channel.SetScriptHash(it->second.first);
    channel.SetOption(option);
    it->second.second(channel);
  }
  void ApplyByHash(IonChannel& channel, int hash, const std::string& option) override {
    for (auto& [name, entry] : byName) {
      if (entry.first == hash) ApplyByName(channel, name, option);
    }
  }
  const std::string* SourceForHash(int hash) const override {
    auto it = sources.find(hash);
    return it == sources.end() ? nullptr : &it->second;
  }

  std::map<std::string, std::pair<int, Builder>> byName;
  std::map<int, std::string> sources;
};

// Synapse types: "excite" (display name "Excitatory", old name "glutamate")
// and "modulate" ("Modulatory"), each making a pre and a post channel.
class FakeSynapseRunner : public SynapseScriptRunner {
 public:
  void RunScript(Synapse& synapse, const std::string& typeName) override {
    std::string key = StripScriptExtension(typeName);
    ran.push_back(typeName);
    if (key == "excite") {
      synapse.name = "Excitatory";
      synapse.preChannel = IonChannel::CreateByName(synapse.pre, "syn_pre", "");
      synapse.postChannel = IonChannel::CreateByName(synapse.post, "syn_post", "");
    } else if (key == "modulate") {
      synapse.name = "Modulatory";
      synapse.preChannel = IonChannel::CreateByName(synapse.pre, "syn_pre", "");
      synapse.postChannel = IonChannel::CreateByName(synapse.post, "syn_mod", "");
    }
  }
  std::string TypeKeyByName(const std::string& displayName) const override {
    if (displayName == "Excitatory" || displayName == "glutamate") return "excite";
    if (displayName == "Modulatory") return "modulate";
    return "";
  }
  std::vector<std::string> ran;
};

inline constexpr int kSynPreHash = 501;
inline constexpr int kSynPostHash = 502;
inline constexpr int kSynModHash = 503;
inline constexpr int kLeakHash = 504;

// A brain test with the fake channel and synapse scripts installed:
// "syn_pre" releases glutamate while open; "syn_post" starts closed and
// opens while it receives glutamate (closing otherwise); "syn_mod" is a
// fully open channel with modulation gain 0.5; "leak" has no rules.
class DynamicsTest : public BrainTest {
 protected:
  void SetUp() override {
    BrainTest::SetUp();
    channels.Define("syn_pre", kSynPreHash, [](IonChannel& c) {
      c.SetName("pre");
      IonTrigger* t = c.AddTrigger(TriggerChannelOpen::Create(&c, true));
      t->SetActionArgs(kActionReleaseTransmitter, 0);
    });
    channels.Define("syn_post", kSynPostHash, [](IonChannel& c) {
      c.SetName("post");
      c.SetConductance(0, 100.0f);
      c.OverrideOpen(false);
      c.SetOpenLevel(0.0f);
      c.AddTrigger(TriggerTransmitter::Create(&c, 0))->SetActionArgs(kActionOpen, 0);
      auto absent = TriggerTransmitter::Create(&c, 0);
      absent->expected = false;
      c.AddTrigger(std::move(absent))->SetActionArgs(kActionClose, 0);
    });
    channels.Define("syn_mod", kSynModHash, [](IonChannel& c) {
      c.SetName("mod");
      c.SetModulationGain(0.5f);
    });
    channels.Define("leak", kLeakHash, [](IonChannel& c) { c.SetConductance(1, 10.0f); });
    SetChannelScriptRunner(&channels);
    SetSynapseScriptRunner(&synapses);
  }
  void TearDown() override {
    SetChannelScriptRunner(nullptr);
    SetSynapseScriptRunner(nullptr);
    BrainTest::TearDown();
  }

  // One substep as the brain runs it: every cell, then every transmission.
  void Substep(float dt = 1.0f) {
    for (const auto& c : brain.Cells()) c->Update(dt);
    for (const auto& c : brain.Cells()) c->TransmitSynapses();
  }
  // Sets up every cell's solver.
  void SetupAll() {
    for (const auto& c : brain.Cells()) c->SetupSolver();
  }

  FakeChannelRunner channels;
  FakeSynapseRunner synapses;
};
