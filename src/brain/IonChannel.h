#pragma once
#include <cstdint>
#include <memory>
#include <nlohmann/json_fwd.hpp>
#include <string>
#include <vector>

#include "app/Timer.h"
#include "brain/IonTrigger.h"

class Biobit;
class Brain;

// One membrane channel on one biobit: a conductance per simulated ion, a
// scale (set by synapses) and an open level that follows an open or closed
// target. Its rules open, close and lock it, run its timers and release
// transmitters. Made by channel scripts, by name or by script hash.
class alignas(64) IonChannel {
 public:
  // Internal units per script unit of conductance.
  static constexpr float kConductanceUnit = 0.001f;

  // Sets the owner and two zero conductances.
  void Init(Biobit* newOwner);

  // A new channel on the owner, built by the channel script of that name
  // (script hash and option set by the script binding).
  static std::shared_ptr<IonChannel> CreateByName(Biobit* owner, const std::string& scriptName,
                                                  const std::string& option);
  // The same with the cached channel script of that hash (used when loading).
  static std::shared_ptr<IonChannel> CreateByHash(Biobit* owner, int hash, const std::string& option);

  // conductance[ion] = value x 0.001; another ion is logged and ignored.
  void SetConductance(int ion, float value);
  // The conductance in script units; 0 for another ion.
  float GetConductance(int ion) const;
  // conductance x scale x open level when enabled, else 0.
  float GetEffectiveConductance(int ion) const;
  float GetEffectiveConductanceInScriptUnits(int ion) const;
  // Opening (true) or closing speed, clamped to 0..1.
  void SetSpeed(float value, bool opening);
  // Sets the open target unless locked.
  void SetOpen(bool newOpen);
  // Enabled and open level above 0.
  bool IsActive() const { return enabled && openLevel > 0.0f; }
  void ReleaseTransmitter(int transmitter);
  bool ReceivesTransmitter(int transmitter) const;
  // The long name when set, else the name.
  const std::string& GetDisplayName() const { return longName.empty() ? name : longName; }
  // The transmitters its transmitter conditions test.
  int GetSensedTransmitters() const;
  // The transmitters its rules release.
  int GetReleasedTransmitters() const;
  // Adds a new rule, or an and-condition of the last rule while that rule's
  // action holder has no actions yet. Returns the condition.
  IonTrigger* AddTrigger(std::unique_ptr<IonTrigger> condition);
  // One substep: timers, rules, open level, masks. Allocates nothing once
  // its rules are compiled (see RulesChanged).
  void Update(int step) {
    // A channel without rules (a leak) keeps everything as it is.
    if (!rules.empty()) UpdateRules(step);
  }
  // The rules are run from a flat copy made at the first update after they
  // change: adding a rule, a condition or an action marks it stale (and so
  // does a changed number of rules). A condition's own fields are not to be
  // changed once its channel has run.
  void RulesChanged() { programState_ = ProgramState::kStale; }

  // What the substep reads and writes comes first, then the compiled
  // rules: a channel's step walks a few neighbouring cache lines.
  Biobit* owner = nullptr;                          // the biobit that carries it
  std::vector<std::unique_ptr<IonTrigger>> rules;   // in the order they were added
  float scale = 1.0f;                               // set by synapse transmission
  float openLevel = 1.0f;                           // 0 closed .. 1 open
  float conductance[2] = {0.0f, 0.0f};              // internal units per ion
  int released = 0;                                 // transmitters released this substep
  int received = 0;                                 // transmitters received this substep
  bool enabled = true;                              // off: no conductance, no rules
  bool locked = false;                              // ignores open and close
  bool open = true;                                 // the target of the open level
  bool sensory = false;                             // opened by sense organs
  float openingSpeed = 1.0f;                        // 0..1
  float closingSpeed = 1.0f;                        // 0..1
  TimerList timers;                                 // made by timer conditions
  float modulationGain = 0.0f;                      // modulatory strength onto its biobit

 private:
  // One step of the compiled rules, walked in order: a condition that
  // fails jumps past the rest of its rule, one that holds goes on to the
  // next step; an action runs and goes on. A rule's actions follow its
  // conditions, so a rule whose conditions all hold runs them.
  struct RuleOp {
    float threshold = 0.0f;  // a voltage condition's
    int32_t index = 0;       // timer, transmitter, key code, action argument or slow-condition index
    uint16_t skip = 0;       // a condition's distance to the end of its rule
    uint8_t code = 0;        // a TriggerKind, kSlowCondition, or kFirstAction + action code
    uint8_t bits = 0;        // kExpected, kFlag (above, wanted or just fired)
  };
  static constexpr uint8_t kSlowCondition = 7;  // tested through the condition itself
  // The most common conditions, a voltage that must be above or below the
  // threshold, are tested before the switch.
  static constexpr uint8_t kVoltageAbove = 8;
  static constexpr uint8_t kVoltageBelow = 9;
  static constexpr uint8_t kFirstAction = 16;
  static constexpr uint8_t kNoAction = 31;      // an action code the game does not know
  static constexpr uint8_t kExpected = 1;
  static constexpr uint8_t kFlag = 2;
  enum class ProgramState : uint8_t { kStale, kCompiled, kByObjects };
  // Rules of common size are kept inside the channel, beside its state.
  static constexpr size_t kInlineOps = 12;
  // Builds the flat rules; rules whose conditions belong to another channel
  // are run through the objects instead.
  void CompileRules();
  void UpdateRules(int step);
  void RunCompiledRules();
  void AppendOp(const RuleOp& op);

  ProgramState programState_ = ProgramState::kStale;
  uint32_t programSize_ = 0;                        // ops in the compiled rules
  size_t programRuleCount_ = 0;                     // rules.size() when compiled
  RuleOp programInline_[kInlineOps];                // the compiled rules when they fit
  std::vector<RuleOp> programHeap_;                 // all of them when they do not
  std::vector<const IonTrigger*> slowConditions_;  // keyboard, random and odd conditions

 public:
  int scriptHash = 0;                               // the channel script that made it
  std::string option;                               // the option the script ran with
  std::string name = "Channel";                     // set by its script
  std::string longName;                             // set by its script
  std::string description;                          // set by its script
};

// Runs channel scripts on channels. The script bindings install the real
// runner; without one, channels keep their defaults (a hook for scripts).
class ChannelScriptRunner {
 public:
  virtual ~ChannelScriptRunner() = default;
  // Runs "channels/<name>.mc" on the channel, which gets the script's hash
  // and the option.
  virtual void ApplyByName(IonChannel& channel, const std::string& scriptName, const std::string& option) = 0;
  // Runs the cached channel script of that hash on the channel.
  virtual void ApplyByHash(IonChannel& channel, int hash, const std::string& option) = 0;
  // The source text of the cached channel script of that hash, or none.
  virtual const std::string* SourceForHash(int hash) const = 0;
};

// The installed runner, or none.
ChannelScriptRunner* GetChannelScriptRunner();
// Installs a runner (none removes it); the caller keeps ownership.
void SetChannelScriptRunner(ChannelScriptRunner* runner);

// The creature document's table of channel scripts: frees the brain's
// deleted biobits, then one {"hash", "script"} record per distinct script
// hash of their channels, in ascending hash order. A hash without a cached
// script is logged and left out.
nlohmann::ordered_json SaveChannelScripts(Brain& brain);
