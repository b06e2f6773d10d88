/*
 * Makes channels, lets the installed runner's scripts fill them, and turns their rules into a form
 * the substep can run quickly. AddTrigger gathers conditions into rules; the next update of an
 * enabled channel then calls CompileRules, which flattens them into a list of ops. From those ops
 * come a quiet band per lock and open state, in which the rules need not run, and, when few inputs
 * are tested, a lookup table. Rules that cannot be flattened keep running through their trigger
 * objects, so each of these forms must give the same result.
 */
#include "brain/channels/IonChannel.h"

#include <algorithm>
#include <cstring>
#include <cstdint>
#include <iterator>
#include <limits>
#include <map>
#include <memory>
#include <nlohmann/json.hpp>

#include "app/AppState.h"
#include "app/Log.h"
#include "brain/Biobit.h"
#include "brain/Brain.h"
#include "brain/channels/ChannelStep.h"
#include "brain/ScriptTable.h"
#include "brain/SlotPool.h"
#include "brain/channels/Transmitters.h"
#include "brain/channels/TriggerChecks.h"
#include "platform/InputState.h"
#include "platform/data/Numbers.h"
#include "platform/Random.h"

using nlohmann::ordered_json;

namespace {
struct InstalledChannelRunner {
  static constexpr SharedSlot kSlot = SharedSlot::kChannelRunner;
  ChannelScriptRunner* runner = nullptr;
};

bool ValidIon(int ion) { return ion == 0 || ion == 1; }

// A channel and its shared block from the channels' pool, so a brain's
// channels lie side by side in the order they were made.
std::shared_ptr<IonChannel> MakeChannel() { return std::allocate_shared<IonChannel>(PoolAllocator<IonChannel>()); }

}  // namespace

ChannelScriptRunner* GetChannelScriptRunner() { return appState->Owned<InstalledChannelRunner>().runner; }
void SetChannelScriptRunner(ChannelScriptRunner* runner) { appState->Owned<InstalledChannelRunner>().runner = runner; }

void IonChannel::Init(Biobit* newOwner) {
  owner_ = newOwner;
  conductance_[0] = 0.0f;
  conductance_[1] = 0.0f;
}

std::shared_ptr<IonChannel> IonChannel::CreateByName(Biobit* owner, const std::string& scriptName,
                                                     const std::string& option) {
  auto channel = MakeChannel();
  channel->Init(owner);
  // The option is set before the runner applies the script, so the script meets a channel that
  // already has its owner and option. Without a runner the channel comes back with no rules or
  // conductance from a script.
  channel->SetOption(option);
  if (ChannelScriptRunner* runner = GetChannelScriptRunner()) runner->ApplyByName(*channel, scriptName, option);
  return channel;
}

std::shared_ptr<IonChannel> IonChannel::CreateByHash(Biobit* owner, int hash, const std::string& option) {
  auto channel = MakeChannel();
  channel->Init(owner);
  channel->SetOption(option);
  // Kept even without a runner, so the channel saves under the hash it was read with.
  channel->SetScriptHash(hash);
  if (ChannelScriptRunner* runner = GetChannelScriptRunner()) runner->ApplyByHash(*channel, hash, option);
  return channel;
}

void IonChannel::ResetToMade() {
  // A default channel supplies the starting values, so they are written down only in the class.
  const IonChannel fresh;
  conductance_[0] = conductance_[1] = 0.0f;
  identity_.name = fresh.identity_.name;
  identity_.longName.clear();
  identity_.description.clear();
  ClearRules();
  timers_.clear();
  openingSpeed_ = fresh.openingSpeed_;
  closingSpeed_ = fresh.closingSpeed_;
  // OverrideOpen is used because SetOpen would do nothing on a channel that is still locked; the
  // lock is cleared only further down.
  OverrideOpen(fresh.IsOpen());
  openLevel_ = fresh.openLevel_;
  SetLocked(false);
  SetModulationGain(fresh.modulationGain_);
  SetSensory(fresh.IsSensory());
}

void IonChannel::SetConductance(int ion, float value) {
  if (!ValidIon(ion)) {
    LogFault("given invalid ion (" + std::to_string(ion) + ") or conductance (" + NumberText(value) + ") for channel");
    return;
  }
  // Stored already multiplied by the unit, so the substep sums conductances without converting.
  // GetConductance divides it out again.
  conductance_[ion] = value * kConductanceUnit;
}

float IonChannel::GetConductance(int ion) const { return ValidIon(ion) ? conductance_[ion] / kConductanceUnit : 0.0f; }

float IonChannel::GetEffectiveConductance(int ion) const {
  // A disabled channel counts as 0, matching UpdateAndSum, which leaves it out of the sums.
  if (!ValidIon(ion) || !IsEnabled()) return 0.0f;
  return conductance_[ion] * scale_ * openLevel_;
}

float IonChannel::GetEffectiveConductanceInScriptUnits(int ion) const {
  return GetEffectiveConductance(ion) / kConductanceUnit;
}

void IonChannel::SetSpeed(float value, bool opening) {
  // A speed is the share of the remaining distance covered per update: opening at 0.25 goes from 0
  // to 0.25, then to 0.4375. The clamp keeps a step from passing the end or running backwards.
  float clamped = std::clamp(value, 0.0f, 1.0f);
  if (opening) {
    openingSpeed_ = clamped;
  } else {
    closingSpeed_ = clamped;
  }
}

void IonChannel::SetOpen(bool newOpen) {
  if (!IsLocked()) OverrideOpen(newOpen);
}

void IonChannel::ReleaseTransmitter(int transmitter) {
  // Adds to the mask, which lasts until the next update clears it before running the rules.
  released_ = static_cast<int8_t>(AddTransmitter(released_, transmitter));
}

bool IonChannel::ReceivesTransmitter(int transmitter) const { return HasTransmitter(received_, transmitter); }

// Looks at a rule's first condition and its further ones. A condition that expects the transmitter
// to be absent counts as well, since the expected value is not examined.
int IonChannel::GetSensedTransmitters() const {
  int mask = 0;
  auto add = [&mask](const IonTrigger& t) {
    if (auto* tt = dynamic_cast<const TriggerTransmitter*>(&t)) mask = AddTransmitter(mask, tt->transmitter);
  };
  for (const auto& rule : rules_) {
    add(*rule);
    for (const auto& c : rule->andConditions) add(*c);
  }
  return mask;
}

int IonChannel::GetReleasedTransmitters() const {
  int mask = 0;
  for (const auto& rule : rules_) {
    // A rule's actions sit on its last condition, which is the rule itself when it has no further
    // ones.
    const IonTrigger* holder = rule->andConditions.empty() ? rule.get() : rule->andConditions.back().get();
    for (size_t i = 0; i < holder->actions.size(); ++i) {
      if (holder->actions[i] == kActionReleaseTransmitter && i < holder->actionArgs.size()) {
        mask = AddTransmitter(mask, holder->actionArgs[i]);
      }
    }
  }
  return mask;
}

IonTrigger* IonChannel::AddTrigger(std::unique_ptr<IonTrigger> condition) {
  if (!condition) return nullptr;
  if (!rules_.empty()) {
    IonTrigger* last = rules_.back().get();
    IonTrigger* probe = last->andConditions.empty() ? last : last->andConditions.back().get();
    // Conditions join the last rule until it has an action; after that a new one starts its own
    // rule. Adding A, B, an action, then C gives "A and B" with the action, and a separate rule C.
    if (probe->actions.empty()) {
      RulesChanged();
      return last->AddCondition(std::move(condition));
    }
  }
  RulesChanged();
  rules_.push_back(std::move(condition));
  Put(kHasRules, true);
  return rules_.back().get();
}

bool IonChannel::AppendOp(const RuleOp& op) {
  // The count has 16 bits, so a full program refuses the op instead of wrapping to 0.
  if (programSize_ == UINT16_MAX) return false;
  if (programSize_ < kInlineOps) programInline_[programSize_] = op;
  // The first op that no longer fits inline copies the whole program to the heap. Readers
  // therefore pick one array by size alone: inline up to and including kInlineOps, heap beyond.
  if (programSize_ == kInlineOps) programHeap_.assign(programInline_, programInline_ + kInlineOps);
  if (programSize_ >= kInlineOps) programHeap_.push_back(op);
  ++programSize_;
  return true;
}

__attribute__((noinline)) void IonChannel::CompileRules() {
  programSize_ = 0;
  programHeap_.clear();
  slowConditions_.clear();
  // Flags are set for failure first: every early return below leaves the channel on its trigger
  // objects, and counts as compiled so the attempt is not repeated at each update.
  Put(kCompiled, true);
  Put(kByObjects, true);
  Put(kTabled, false);
  bandState_ = kNoBand;
  // Never quiet until the rules compile.
  std::fill(std::begin(quietLow_), std::end(quietLow_), std::numeric_limits<float>::infinity());
  std::fill(std::begin(quietHigh_), std::end(quietHigh_), -std::numeric_limits<float>::infinity());
  auto condition = [this](const IonTrigger& t, RuleOp& op) {
    // The ops read this channel's own voltage, timers and state, so a condition bound to another
    // channel ends the compile.
    if (t.channel != this) return false;
    op.code = static_cast<uint8_t>(t.kind);
    // kExpected has to be bit 0, because transmitter and table tests compare a single result bit
    // directly with op.bits & kExpected.
    op.bits = t.expected ? kExpected : 0;
    bool flag = false;
    switch (t.kind) {
      case TriggerKind::kVoltage: {
        const auto& v = static_cast<const TriggerVoltage&>(t);
        // V < t is -V > -t, to the bit: both forms are one comparison.
        op.threshold = v.above ? v.threshold : -v.threshold;
        // Index 0 selects V and 1 selects -V. For V < -60 the threshold becomes 60, and at V = -65
        // the test is 65 > 60.
        op.index = v.above ? 0 : 1;
        // A test expected to fail keeps its own code. Turning it into the opposite comparison
        // would change the result at V equal to the threshold, and for NaN.
        if (t.expected) op.code = kVoltageHolds;
        break;
      }
      case TriggerKind::kTimer: {
        const auto& timer = static_cast<const TriggerTimer&>(t);
        op.index = timer.timerIndex;
        flag = timer.justFired;
        break;
      }
      case TriggerKind::kTransmitter:
        op.index = static_cast<const TriggerTransmitter&>(t).transmitter;
        if (op.index < 0 || op.index >= kTransmitterCount) op.code = kSlowCondition;  // the test logs it
        break;
      case TriggerKind::kLocked: flag = static_cast<const TriggerChannelLocked&>(t).wanted; break;
      case TriggerKind::kOpen: flag = static_cast<const TriggerChannelOpen&>(t).wanted; break;
      case TriggerKind::kKeyboard:
        op.index = static_cast<const TriggerKeyboard&>(t).keyCode;
        if (op.index <= 0) op.code = kSlowCondition;  // an unknown name is reported by the test
        break;
      case TriggerKind::kRandom: op.code = kSlowCondition; break;
    }
    if (flag) op.bits |= kFlag;
    if (op.code == kSlowCondition) {
      // The op holds a position in slowConditions_, whose pointers lead into rules_. They are
      // valid only while those triggers live, so changed rules need a new compile before the ops
      // run.
      op.index = static_cast<int32_t>(slowConditions_.size());
      slowConditions_.push_back(&t);
    }
    return true;
  };
  // Folds the actions into one effect; false when they do not fold.
  auto fold = [](const IonTrigger& holder, RuleOp& op) {
    // Plays the actions from each of the four states (bit 0 locked, bit 1 open) and packs the
    // results two bits apiece. A lone open action maps 0 to 2 and keeps 1, 2 and 3, which packs to
    // 230.
    uint8_t states = 0;
    for (unsigned before = 0; before < 4; ++before) {
      bool locked = (before & 1u) != 0;
      bool open = (before & 2u) != 0;
      for (int code : holder.actions) {
        if (code == kActionClose && !locked) open = false;
        if (code == kActionOpen && !locked) open = true;
        if (code == kActionLock) locked = true;
        if (code == kActionUnlock) locked = false;
      }
      states = static_cast<uint8_t>(states | ((locked ? 1u : 0u) | (open ? 2u : 0u)) << (2 * before));
    }
    uint8_t release = 0;
    int reset = -1;
    for (size_t i = 0; i < holder.actions.size(); ++i) {
      const int argument = i < holder.actionArgs.size() ? holder.actionArgs[i] : 0;
      if (holder.actions[i] == kActionReleaseTransmitter) {
        if (argument < 0 || argument >= kTransmitterCount) return false;  // the action logs it
        release = static_cast<uint8_t>(release | 1u << argument);
      } else if (holder.actions[i] == kActionResetTimer) {
        // The effect has room for one restart, and each restart draws its own random number, so a
        // second one cannot be merged. An index past 16 bits would not fit the field either.
        if (reset >= 0 || argument < 0 || argument > INT16_MAX) return false;
        reset = argument;
      }
    }
    op.states = states;
    op.release = release;
    op.reset = static_cast<int16_t>(reset);
    return true;
  };
  for (const auto& rule : rules_) {
    const IonTrigger* holder = rule->ActionHolder();
    const size_t conditions = 1 + rule->andConditions.size();
    RuleOp effect;
    const bool folded = fold(*holder, effect);
    const size_t length = conditions + (folded ? 0 : holder->actions.size());
    // A skip must reach from the first op to the rule's end and is stored in 16 bits.
    if (length > 0xffff) return;
    for (size_t i = 0; i < conditions; ++i) {
      RuleOp op;
      if (!condition(i == 0 ? *rule : *rule->andConditions[i - 1], op)) return;
      // A failed condition jumps to the next rule: in a rule of three folded conditions the skips
      // are 3, 2 and 1.
      op.skip = static_cast<uint16_t>(length - i);
      // Only the last condition carries the effect, since it is reached only after the earlier
      // ones held.
      if (folded && i + 1 == conditions) {
        op.states = effect.states;
        op.release = effect.release;
        op.reset = effect.reset;
      }
      if (!AppendOp(op)) return;
    }
    if (folded) continue;
    for (size_t i = 0; i < holder->actions.size(); ++i) {
      RuleOp op;
      const int code = holder->actions[i];
      // An unknown action still takes up an op, so the lengths behind the skips stay right.
      op.code = code >= kActionClose && code <= kActionUnlock ? static_cast<uint8_t>(kFirstAction + code) : kNoAction;
      op.index = i < holder->actionArgs.size() ? holder->actionArgs[i] : 0;
      if (!AppendOp(op)) return;
    }
  }
  // Reached only when every rule became ops; from here the update may use them instead of the
  // objects.
  Put(kByObjects, false);
  CompileQuietBands();
  Put(kTabled, CompileTable());
}

// Precomputes the outcome of the rules for each combination of up to four yes-or-no inputs. It
// returns false when an op needs anything else, and the update then walks the ops.
bool IonChannel::CompileTable() {
  const RuleOp* const ops = programSize_ <= kInlineOps ? programInline_ : programHeap_.data();
  // Keeps the op index within the input array below.
  if (programSize_ > UINT8_MAX) return false;
  // The inputs: each distinct voltage test, then each flag.
  float thresholds[kTableInputs];
  unsigned below = 0;
  unsigned voltages = 0;
  uint8_t flags[kTableFlags];
  unsigned flagCount = 0;
  // Per op, the input its test reads: a voltage's index, or kTableInputs +
  // a flag's.
  uint8_t input[UINT8_MAX];
  for (uint32_t i = 0; i < programSize_; ++i) {
    const RuleOp& op = ops[i];
    if (op.code == kVoltageHolds || op.code == static_cast<uint8_t>(TriggerKind::kVoltage)) {
      unsigned k = 0;
      // Thresholds are compared by their bits, so 0.0 and -0.0 count as two inputs while a NaN
      // still matches itself.
      while (k < voltages && !(((below >> k) & 1u) == static_cast<unsigned>(op.index) &&
                               std::memcmp(&thresholds[k], &op.threshold, sizeof(float)) == 0)) {
        ++k;
      }
      if (k == voltages) {
        if (voltages == kTableInputs) return false;
        thresholds[k] = op.threshold;
        below |= static_cast<unsigned>(op.index) << k;
        ++voltages;
      }
      input[i] = static_cast<uint8_t>(k);
      continue;
    }
    uint8_t flag;
    // Only the first timer qualifies, because TableInputs reads no other.
    if (op.code == static_cast<uint8_t>(TriggerKind::kTimer) && op.index == 0) {
      flag = (op.bits & kFlag) ? kFiredFlag : kDoneFlag;
    } else if (op.code == static_cast<uint8_t>(TriggerKind::kTransmitter)) {
      flag = static_cast<uint8_t>(op.index);  // 0..3: others are slow conditions
    } else {
      // The lock or target, another timer, a key, a slow condition or an
      // action of its own.
      return false;
    }
    unsigned k = 0;
    while (k < flagCount && flags[k] != flag) ++k;
    if (k == flagCount) {
      if (flagCount == kTableFlags) return false;
      flags[flagCount++] = flag;
    }
    input[i] = static_cast<uint8_t>(kTableInputs + k);
  }
  // Voltages fill the result bits from the bottom and flags from the top, so together they must
  // not overlap: three voltages and one flag fit, three and two do not.
  if (voltages + flagCount > kTableInputs) return false;
  for (unsigned results = 0; results < (1u << kTableInputs); ++results) {
    // The walk of RunCompiledRules with each test read from the results.
    unsigned states = kSameStates;
    unsigned released = 0;
    bool restart = false;
    bool walk = false;
    for (uint32_t i = 0; i < programSize_ && !walk;) {
      const RuleOp& op = ops[i];
      // The first flag reads bit 3 and the second bit 2, the same places where TableInputs puts
      // them.
      const unsigned at = input[i] < kTableInputs ? input[i] : 2 * kTableInputs - 1 - input[i];
      // After the restart the first timer is not done.
      const bool notDone = restart && input[i] >= kTableInputs && flags[input[i] - kTableInputs] == kDoneFlag;
      if ((notDone ? 0u : (results >> at) & 1u) != (op.bits & kExpected)) {
        i += op.skip;
        continue;
      }
      // Chains this op's state map after the map built so far. If a lock came first, state 0 is
      // now 1, and a following open leaves it at 1, so the entry sends 0 to 1.
      unsigned after = 0;
      for (unsigned state = 0; state < 4; ++state) {
        const unsigned now = (states >> (2 * state)) & 3u;
        after |= ((static_cast<unsigned>(op.states) >> (2 * now)) & 3u) << (2 * state);
      }
      states = after;
      released |= op.release;
      if (op.reset >= 0) {
        // An entry can ask for one restart of the first timer. A second restart or another timer
        // marks the entry for the full walk.
        walk = restart || op.reset != 0;
        restart = true;
      }
      ++i;
    }
    // The low eight bits hold the state map and the next four the released transmitters, which is
    // how the update unpacks them.
    table_[results] =
        walk ? kTableWalk : static_cast<uint16_t>(states | released << 8 | (restart ? kTableRestart : 0u));
  }
  // Places without a voltage must compare false, because TableInputs merges the flags into the
  // same bits.
  for (unsigned k = 0; k < kTableInputs; ++k) tableThreshold_[k] = k < voltages ? thresholds[k] : kNever;
  tableBelow_ = static_cast<uint8_t>(below);
  // Stored as masks with 0 for an unused flag. Flags fill from the front, so a zero first mask
  // means there are none to read.
  for (unsigned k = 0; k < kTableFlags; ++k) tableFlag_[k] = static_cast<uint8_t>(k < flagCount ? 1u << flags[k] : 0u);
  return true;
}

// Finds, per state, the voltages and flags under which no rule would change anything. The band may
// be narrower than it could be, which only costs a run of the rules; one too wide would lose
// effects.
void IonChannel::CompileQuietBands() {
  const RuleOp* const ops = programSize_ <= kInlineOps ? programInline_ : programHeap_.data();
  constexpr float kInfinity = std::numeric_limits<float>::infinity();
  for (unsigned state = 0; state < 4; ++state) {
    float low = -kInfinity;
    float high = kInfinity;
    uint8_t received = 0;
    uint8_t timerNeeds = 0;
    bool quiet = true;
    // A rule is the ops from its first condition to the one whose skip
    // reaches the rule's end.
    for (uint32_t first = 0; first < programSize_ && quiet;) {
      const uint32_t end = first + ops[first].skip;
      const RuleOp& last = ops[end - 1];
      for (uint32_t i = first; i < end; ++i) {
        // A condition that draws a random number or logs must be reached as
        // the rules reach it; an action of its own makes the rule's effect
        // unknown here.
        if (ops[i].code == kSlowCondition || ops[i].code >= kFirstAction) quiet = false;
      }
      // A rule whose effect leaves this state as it is, releases nothing and restarts nothing may
      // hold freely, such as an open action when already open and unlocked.
      const bool same =
          ((static_cast<unsigned>(last.states) >> (2 * state)) & 3u) == state && last.release == 0 && last.reset < 0;
      if (quiet && !same) {
        // The rule must not hold: one of its conditions must fail.
        bool bound = false;
        // One failing condition stops the whole rule, so the search ends at the first one that can
        // be expressed as a limit.
        for (uint32_t i = first; i < end && !bound; ++i) {
          const RuleOp& op = ops[i];
          if (op.code == kVoltageHolds) {
            // Above fails at V <= threshold; below (V < t, kept as -V > -t) at V >= t.
            if (op.index == 0) {
              // Each rule can only tighten the limit: with V > -40 and V > -50 in two rules, high
              // ends at -50.
              high = std::min(high, op.threshold);
            } else {
              low = std::max(low, -op.threshold);
            }
            bound = true;
          } else if (op.code == static_cast<uint8_t>(TriggerKind::kTransmitter) && (op.bits & kExpected)) {
            received = static_cast<uint8_t>(received | 1u << op.index);
            bound = true;
          } else if (op.code == static_cast<uint8_t>(TriggerKind::kTimer) && op.index == 0) {
            // Fails while the flag it tests (done, or just fired) differs
            // from what it expects.
            const unsigned flag = (op.bits & kFlag) ? kTimerFired : kTimerDone;
            // The lower two bits name timer flags that must be clear, the upper two those that
            // must be set. A rule waiting for done stays quiet while done is clear.
            timerNeeds = static_cast<uint8_t>(timerNeeds | ((op.bits & kExpected) ? flag : flag << 2));
            bound = true;
          }
        }
        // A rule that would change something and cannot be shown to fail rules out a quiet band
        // for this state.
        if (!bound) quiet = false;
      }
      first = end;
    }
    // Low above high makes a band that no voltage lies in.
    quietLow_[state] = quiet ? low : kInfinity;
    quietHigh_[state] = quiet ? high : -kInfinity;
    // Each state owns four bits, state 2 bits 8 to 11. They are cleared first so nothing from an
    // earlier compile remains.
    quietReceived_ = static_cast<uint16_t>((quietReceived_ & ~(15u << (4 * state))) | (received & 15u) << (4 * state));
    quietTimer_ = static_cast<uint16_t>((quietTimer_ & ~(15u << (4 * state))) | (timerNeeds & 15u) << (4 * state));
  }
}

void IonChannel::UpdateRules(int step) { UpdateRulesInline(step); }

ordered_json SaveChannelScripts(Brain& brain) {
  // Done first so that scripts used only by deleted biobits do not enter the table.
  brain.RemoveDeletedBiobits();
  std::map<int32_t, std::string> table;
  std::map<int, bool> missing;
  ChannelScriptRunner* runner = GetChannelScriptRunner();
  for (const auto& b : brain.Biobits()) {
    for (const auto& channel : b->Channels()) {
      int hash = channel->ScriptHash();
      // Channels sharing a script are looked up once, and remembering missing hashes keeps the
      // error to one line per hash.
      if (table.count(hash) || missing.count(hash)) continue;
      const std::string* source = runner ? runner->SourceForHash(hash) : nullptr;
      if (!source) {
        Log("ERROR: no cached channel script with hash " + std::to_string(hash) + "; it is not saved");
        missing[hash] = true;
        continue;
      }
      table[hash] = *source;
    }
  }
  return SaveScriptTable(table);
}
