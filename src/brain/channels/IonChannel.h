#pragma once
#include <algorithm>
#include <cstdint>
#include <limits>
#include <memory>
#include <nlohmann/json_fwd.hpp>
#include <string>
#include <vector>

#include "brain/channels/ChannelTimers.h"
#include "brain/channels/IonTrigger.h"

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

  // The biobit that carries it.
  Biobit* Owner() const { return owner_; }
  // Its rules in the order they were added (AddTrigger adds them).
  const std::vector<std::unique_ptr<IonTrigger>>& Rules() const { return rules_; }
  // Drops every rule.
  void ClearRules() {
    rules_.clear();
    bits_ = static_cast<uint16_t>(bits_ & ~kHasRules);
    RulesChanged();
  }
  // Set by synapse transmission.
  float Scale() const { return scale_; }
  void SetScale(float value) { scale_ = value; }
  // 0 closed .. 1 open; a level set from outside is clamped to that.
  float OpenLevel() const { return openLevel_; }
  void SetOpenLevel(float level) { openLevel_ = std::clamp(level, 0.0f, 1.0f); }
  // The conductance of an ion (0 or 1) in internal units.
  float RawConductance(int ion) const { return conductance_[ion]; }
  // The transmitters released in this substep and received for it: masks
  // of the four transmitters' bits.
  int Released() const { return released_; }
  int Received() const { return received_; }
  void SetReleased(int mask) { released_ = static_cast<int8_t>(mask); }
  void SetReceived(int mask) { received_ = static_cast<int8_t>(mask); }
  // Off: no conductance, no rules.
  bool IsEnabled() const { return Has(kEnabled); }
  void SetEnabled(bool on) { Put(kEnabled, on); }
  // A locked channel ignores open and close.
  bool IsLocked() const { return Has(kLocked); }
  void SetLocked(bool on) { Put(kLocked, on); }
  // The target of the open level (not the level).
  bool IsOpen() const { return Has(kOpen); }
  // Sets the target whatever the lock: a script's start state, a sense
  // organ, a test.
  void OverrideOpen(bool newOpen) { Put(kOpen, newOpen); }
  // Opened by sense organs.
  bool IsSensory() const { return Has(kSensory); }
  void SetSensory(bool on) { Put(kSensory, on); }
  // Made by timer conditions and found by name.
  ChannelTimers& Timers() { return timers_; }
  const ChannelTimers& Timers() const { return timers_; }
  // 0..1 (SetSpeed sets them).
  float OpeningSpeed() const { return openingSpeed_; }
  float ClosingSpeed() const { return closingSpeed_; }
  // Modulatory strength onto its biobit.
  float ModulationGain() const { return modulationGain_; }
  void SetModulationGain(float gain) {
    modulationGain_ = gain;
    Put(kModulates, gain != 0.0f);
  }
  // The gain is not 0 (read beside the channel's state, not the gain's).
  bool Modulates() const { return Has(kModulates); }
  // What its script made of it: the script, the option it ran with, names.
  int ScriptHash() const { return identity_.scriptHash; }
  void SetScriptHash(int hash) { identity_.scriptHash = hash; }
  const std::string& Option() const { return identity_.option; }
  void SetOption(const std::string& text) { identity_.option = text; }
  const std::string& Name() const { return identity_.name; }
  void SetName(const std::string& text) { identity_.name = text; }
  const std::string& LongName() const { return identity_.longName; }
  void SetLongName(const std::string& text) { identity_.longName = text; }
  const std::string& Description() const { return identity_.description; }
  void SetDescription(const std::string& text) { identity_.description = text; }
  // Back to what a channel is when made, before any script (names, rules,
  // timers, conductances, speeds, target and level, lock, gain, sensory);
  // its owner, scale, masks, enable and script identity stay.
  void ResetToMade();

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
  bool IsActive() const { return Has(kEnabled) && openLevel_ > 0.0f; }
  void ReleaseTransmitter(int transmitter);
  bool ReceivesTransmitter(int transmitter) const;
  // The long name when set, else the name.
  const std::string& GetDisplayName() const { return identity_.longName.empty() ? identity_.name : identity_.longName; }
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
    if (Has(kHasRules)) UpdateRules(step);
  }
  // Updates the channels in order and adds each enabled one's conductance x
  // scale x open level to sums[ion] right after its update, as the cell's
  // solver reads them. Inline (channels/ChannelStep.h), so the biobit's
  // substep makes no call per channel.
  // The channels are [first, last) of pointers of either kind.
  template <class It>
  static inline void UpdateAndSum(It first, It last, int step, float sums[2]);
  // Update on the first channel, then on the second (either may be none);
  // inline as well.
  static inline void UpdatePair(IonChannel* first, IonChannel* second, int step);
  // The rules are run from a flat copy made at the first update after they
  // change: adding or clearing rules, adding a condition or an action marks
  // it stale. A condition's own fields are not to be changed once its
  // channel has run.
  void RulesChanged() { bits_ = static_cast<uint16_t>(bits_ & ~kCompiled); }

 private:
  // One step of the compiled rules, walked in order. A condition that fails
  // jumps past the rest of its rule; one that holds applies its effect and
  // goes on to the next step. The last condition of a rule carries the
  // rule's actions folded into one effect: the lock and open target after
  // them for each lock and target before, the transmitters released and
  // the timer restarted (the actions touch nothing a condition of the same
  // rule reads, and none of them reads what another writes, so only the
  // order of the restarts matters). Conditions before it carry no effect.
  // A rule whose actions do not fold (two restarts, a bad transmitter)
  // keeps them as steps of their own after its conditions.
  struct RuleOp {
    float threshold = 0.0f;        // a voltage condition's, negated for the below form
    int32_t index = 0;             // timer, transmitter, key code, action argument or slow-condition index
    uint16_t skip = 0;             // a condition's distance to the end of its rule
    uint8_t code = 0;              // a TriggerKind, kVoltageHolds, kSlowCondition, or kFirstAction + action code
    uint8_t bits = 0;              // kExpected, kFlag (above, wanted or just fired)
    uint8_t states = kSameStates;  // the lock state (bit 0) and open target (bit 1) after, 2 bits per state before
    uint8_t release = 0;           // transmitter bits released
    int16_t reset = -1;            // the timer restarted, or none
  };
  static constexpr uint8_t kSameStates = 0xe4;  // every state maps to itself
  static constexpr uint8_t kSlowCondition = 7;  // tested through the condition itself
  // A voltage condition that must hold, the most common step: V (or -V for
  // the below form) strictly above the threshold.
  static constexpr uint8_t kVoltageHolds = 8;
  static constexpr uint8_t kFirstAction = 16;
  static constexpr uint8_t kNoAction = 31;  // an action code the game does not know
  static constexpr unsigned kTimerDone = 1;
  static constexpr unsigned kTimerFired = 2;
  static constexpr uint8_t kExpected = 1;
  static constexpr uint8_t kFlag = 2;
  static constexpr float kNever = std::numeric_limits<float>::infinity();  // a band no voltage lies in
  // Rules of common size are kept inside the channel, after its quiet bands.
  static constexpr size_t kInlineOps = 7;
  // The rules as a table: when they test no more than four voltages and
  // flags (the first timer's, a transmitter), and neither the lock nor the
  // target, which rules hold is a function of those tests, and so are the
  // lock and target after them (per lock and target before) and the
  // transmitters they release; worked out when they compile. An entry whose
  // rules restart the first timer once restarts it; one whose rules restart
  // another timer, or more than once, has them walked instead. A restart
  // leaves the timer not done when its duration is 2 or more (0.95 of it,
  // truncated, is at least 1), as the entry takes it for the tests after it;
  // with a shorter one the rules are walked.
  static constexpr unsigned kTableInputs = 4;        // voltages from the first, flags from the last
  static constexpr unsigned kTableFlags = 2;         // of which flags at most
  static constexpr uint16_t kTableWalk = 0x8000;     // an entry whose rules must be walked
  static constexpr uint16_t kTableRestart = 0x1000;  // an entry that restarts the first timer
  // The flag word: the received transmitters, then the first timer's flags.
  static constexpr unsigned kDoneFlag = 4;
  static constexpr unsigned kFiredFlag = 5;
  // Works out the table from the compiled rules; false when they do not fit one.
  bool CompileTable();
  // The results of the table's inputs for this voltage, bit k input k.
  inline unsigned TableInputs(float voltage) const;
  // Builds the flat rules; rules whose conditions belong to another channel
  // are run through the objects instead.
  void CompileRules();
  void UpdateRules(int step);
  inline void UpdateRulesInline(int step);
  // The same for an enabled channel whose flags read bits.
  inline void UpdateEnabledRules(int step, unsigned bits);
  // Runs the compiled rules on the lock and target state (bit 0 locked,
  // bit 1 open) with the owner's voltage and returns the state after them.
  inline unsigned RunCompiledRules(unsigned state, float voltage);
  // Works out, per lock and target state, where the rules are quiet.
  void CompileQuietBands();
  // False, adding nothing, when the program is full.
  bool AppendOp(const RuleOp& op);

  // The flags in bits_.
  static constexpr uint16_t kEnabled = 1;      // off: no conductance, no rules
  static constexpr uint16_t kLocked = 2;       // ignores open and close
  static constexpr uint16_t kOpen = 4;         // the target of the open level
  static constexpr uint16_t kSensory = 8;      // opened by sense organs (which count them in their step)
  static constexpr uint16_t kHasRules = 16;    // the rule list is not empty
  static constexpr uint16_t kCompiled = 32;    // the compiled rules are those of the list (RulesChanged)
  static constexpr uint16_t kByObjects = 64;   // the rules run through their objects
  static constexpr uint16_t kModulates = 128;  // the modulation gain is not 0
  static constexpr uint16_t kTabled = 256;     // the compiled rules run from their table
  bool Has(uint16_t flag) const { return (bits_ & flag) != 0; }
  void Put(uint16_t flag, bool on) { bits_ = static_cast<uint16_t>(on ? bits_ | flag : bits_ & ~flag); }
  // The lock (bit 0) and open target (bit 1): the two flags side by side.
  static_assert(kOpen == 2 * kLocked);
  unsigned State() const { return (static_cast<unsigned>(bits_) / kLocked) & 3u; }
  void SetState(unsigned state) {
    bits_ = static_cast<uint16_t>((bits_ & ~(kLocked | kOpen)) | (state & 3u) * kLocked);
  }
  // Takes the quiet band of that state into the first line. Inline: most
  // spiking channels change state every few substeps.
  void LoadBand(unsigned state) {
    bandState_ = static_cast<uint8_t>(state);
    bandLow_ = quietLow_[state];
    bandHigh_ = quietHigh_[state];
    bandNeeds_ =
        static_cast<uint8_t>(((quietReceived_ >> (4 * state)) & 15u) | ((quietTimer_ >> (4 * state)) & 15u) << 4);
  }
  static constexpr uint8_t kNoBand = 0xff;

  // The first cache line holds all that the substep reads of a channel
  // without rules or with quiet rules (its timer's name apart), and what
  // synapse transmission and sense organs read. The rest (the speeds, read
  // while the open level moves, and the compiled rules, read while the
  // rules run) follows; what only scripts, the editor and saving read comes
  // last.
  Biobit* owner_ = nullptr;              // the biobit that carries it
  float scale_ = 1.0f;                   // set by synapse transmission
  float openLevel_ = 1.0f;               // 0 closed .. 1 open
  float conductance_[2] = {0.0f, 0.0f};  // internal units per ion
  // The quiet band of the lock and target state bandState_ (see quietLow_).
  float bandLow_ = kNever;
  float bandHigh_ = -kNever;
  // Signed: a store to an unsigned char may alias anything, and the
  // compiler would load the rest of the state again after each.
  int8_t released_ = 0;  // transmitters released this substep
  int8_t received_ = 0;  // transmitters received this substep
  // Of the state bandState_: the transmitters that break the quiet (low
  // four bits) and the timer flags it needs (high four, see quietTimer_).
  uint8_t bandNeeds_ = 0;
  uint8_t bandState_ = kNoBand;  // the state the band is of, or none
  uint16_t bits_ = kEnabled | kOpen;
  // Ops in the compiled rules: rules that need more run through the objects.
  uint16_t programSize_ = 0;
  // Made by timer conditions; the first's counting fields end the first
  // line, its name begins the second.
  ChannelTimers timers_;
  // The table and its inputs, one line. Input k, a voltage, tests V (-V
  // when bit k of tableBelow_ is set) above its threshold; a flag input's
  // threshold and an unused one's is infinite.
  alignas(64) float tableThreshold_[kTableInputs] = {kNever, kNever, kNever, kNever};
  // Per result of the inputs (bit k input k): the lock and target after the
  // rules, two bits per lock and target before, in bits 0 to 7, and the
  // transmitters released in bits 8 to 11, and kTableRestart; or kTableWalk.
  uint16_t table_[1u << kTableInputs] = {};
  uint8_t tableBelow_ = 0;
  // Flag input k, input 3 - k, tests these bits of the flag word (none for
  // an unused one).
  uint8_t tableFlag_[kTableFlags] = {0, 0};

  // What the update reads while the open level moves or the state changes,
  // one line, then the compiled rules when they fit.
  alignas(64) float openingSpeed_ = 1.0f;  // 0..1
  float closingSpeed_ = 1.0f;              // 0..1
  // Per lock and target state (bit 0 locked, bit 1 open): while the voltage
  // lies in [low, high] and none of the transmitters of the state's four
  // bits here arrived, no rule that would change anything holds and every
  // rule that holds changes nothing, so the rules need not run. A channel
  // at rest skips its rules this way.
  uint16_t quietReceived_ = 0;
  // Per state, 4 bits: the first timer's flags (kTimerDone, kTimerFired)
  // that must be clear (low two bits) and set (high two) for the rules to
  // be quiet; a timer condition on it keeps its rule from holding so.
  uint16_t quietTimer_ = 0;
  float quietLow_[4] = {kNever, kNever, kNever, kNever};
  float quietHigh_[4] = {-kNever, -kNever, -kNever, -kNever};
  RuleOp programInline_[kInlineOps];
  std::vector<const IonTrigger*> slowConditions_;   // keyboard, random and odd conditions
  std::vector<std::unique_ptr<IonTrigger>> rules_;  // in the order they were added
  float modulationGain_ = 0.0f;                     // modulatory strength onto its biobit
  std::vector<RuleOp> programHeap_;                 // all the ops when they do not fit inside

  // What its script made of it, read only for display and saving.
  struct Identity {
    int scriptHash = 0;            // the channel script that made it
    std::string option;            // the option the script ran with
    std::string name = "Channel";  // set by its script
    std::string longName;          // set by its script
    std::string description;       // set by its script
  };
  Identity identity_;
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
