/*
 * Runs the channels of biobits: rules test voltage, timers, transmitters and other conditions, and
 * their actions open, close or lock the channel, restart timers or release transmitters. An
 * installed script runner applies a script to a new channel; CompileRules flattens the rules into
 * one array of steps that RunCompiledRules walks, with the rule objects as the fallback.
 * UpdateRules drives this once per step: received must be filled before the call, and released is
 * read after it. SaveChannelScripts gathers the sources of the scripts in use.
 */
#include "brain/IonChannel.h"

#include <algorithm>
#include <cstdint>
#include <map>
#include <nlohmann/json.hpp>

#include "app/AppState.h"
#include "app/Log.h"
#include "brain/Biobit.h"
#include "brain/Brain.h"
#include "brain/ScriptTable.h"
#include "brain/Transmitters.h"
#include "brain/TriggerChecks.h"
#include "platform/InputState.h"
#include "platform/Numbers.h"
#include "platform/Random.h"

using nlohmann::ordered_json;

namespace {
struct InstalledChannelRunner {
  static constexpr SharedSlot kSlot = SharedSlot::kChannelRunner;
  ChannelScriptRunner* runner = nullptr;
};

bool ValidIon(int ion) { return ion == 0 || ion == 1; }

// Timer::Update for a whole step of zero or more, kept here so the substep
// makes no call per timer.
inline void StepTimer(Timer& timer, int step) {
  if (timer.remaining > 0 && !timer.paused) {
    timer.remaining -= step;  // remaining > 0, so this cannot overflow
    timer.done = false;
  }
  // The fired flag lasts for one step, while done stays set: a one-shot timer left at 0 or below
  // does not fire again because done is still true.
  timer.fired = false;
  if (timer.remaining <= 0) {
    if (timer.repeat) {
      timer.remaining = static_cast<int32_t>(
          std::clamp<int64_t>(static_cast<int64_t>(timer.duration) - timer.remaining, INT32_MIN, INT32_MAX));
    }
    if (!timer.paused && !timer.done) {
      timer.fired = true;
      timer.done = true;
    }
  }
}
}  // namespace

ChannelScriptRunner* GetChannelScriptRunner() { return appState->Owned<InstalledChannelRunner>().runner; }
void SetChannelScriptRunner(ChannelScriptRunner* runner) { appState->Owned<InstalledChannelRunner>().runner = runner; }

void IonChannel::Init(Biobit* newOwner) {
  owner = newOwner;
  conductance[0] = 0.0f;
  conductance[1] = 0.0f;
}

std::shared_ptr<IonChannel> IonChannel::CreateByName(Biobit* owner, const std::string& scriptName,
                                                     const std::string& option) {
  auto channel = std::make_shared<IonChannel>();
  channel->Init(owner);
  channel->option = option;
  if (ChannelScriptRunner* runner = GetChannelScriptRunner()) runner->ApplyByName(*channel, scriptName, option);
  return channel;
}

std::shared_ptr<IonChannel> IonChannel::CreateByHash(Biobit* owner, int hash, const std::string& option) {
  auto channel = std::make_shared<IonChannel>();
  channel->Init(owner);
  channel->option = option;
  // Kept even without a runner, so the channel saves under the hash it was read with.
  channel->scriptHash = hash;
  if (ChannelScriptRunner* runner = GetChannelScriptRunner()) runner->ApplyByHash(*channel, hash, option);
  return channel;
}

void IonChannel::SetConductance(int ion, float value) {
  if (!ValidIon(ion)) {
    Log("given invalid ion (" + std::to_string(ion) + ") or conductance (" + NumberText(value) + ") for channel");
    return;
  }
  // Kept multiplied by kConductanceUnit; GetConductance divides it out again, so callers stay in
  // script units.
  conductance[ion] = value * kConductanceUnit;
}

float IonChannel::GetConductance(int ion) const { return ValidIon(ion) ? conductance[ion] / kConductanceUnit : 0.0f; }

float IonChannel::GetEffectiveConductance(int ion) const {
  if (!ValidIon(ion) || !enabled) return 0.0f;
  return conductance[ion] * scale * openLevel;
}

float IonChannel::GetEffectiveConductanceInScriptUnits(int ion) const {
  return GetEffectiveConductance(ion) / kConductanceUnit;
}

void IonChannel::SetSpeed(float value, bool opening) {
  // UpdateRules moves openLevel by this fraction of the remaining way; a negative speed would push
  // it away from its goal.
  float clamped = std::clamp(value, 0.0f, 1.0f);
  if (opening) {
    openingSpeed = clamped;
  } else {
    closingSpeed = clamped;
  }
}

void IonChannel::SetOpen(bool newOpen) {
  // Locking freezes only the open flag; openLevel keeps moving towards it.
  if (!locked) open = newOpen;
}

void IonChannel::ReleaseTransmitter(int transmitter) { released = AddTransmitter(released, transmitter); }

bool IonChannel::ReceivesTransmitter(int transmitter) const { return HasTransmitter(received, transmitter); }

int IonChannel::GetSensedTransmitters() const {
  int mask = 0;
  auto add = [&mask](const IonTrigger& t) {
    if (auto* tt = dynamic_cast<const TriggerTransmitter*>(&t)) mask = AddTransmitter(mask, tt->transmitter);
  };
  for (const auto& rule : rules) {
    add(*rule);
    for (const auto& c : rule->andConditions) add(*c);
  }
  return mask;
}

int IonChannel::GetReleasedTransmitters() const {
  int mask = 0;
  for (const auto& rule : rules) {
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
  if (!rules.empty()) {
    IonTrigger* last = rules.back().get();
    IonTrigger* probe = last->andConditions.empty() ? last : last->andConditions.back().get();
    // Conditions added with no action between them join one rule. Adding A, B, an action, then C
    // makes two rules: A with B, and C alone.
    if (probe->actions.empty()) {
      RulesChanged();
      return last->AddCondition(std::move(condition));
    }
  }
  RulesChanged();
  rules.push_back(std::move(condition));
  return rules.back().get();
}

void IonChannel::UpdateRules(int step) {
  released = 0;
  if (!enabled) {
    // A disabled channel drops what it received, so nothing old acts once it is enabled again; its
    // timers and openLevel stand still.
    received = 0;
    return;
  }
  // StepTimer's subtraction is free of overflow only for steps of zero or more, so a negative step
  // takes the general path.
  if (step >= 0) {
    for (const auto& timer : timers) StepTimer(*timer, step);
  } else {
    for (const auto& timer : timers) timer->Update(step);
  }
  // This catches a change in the number of rules; a condition or action added to an existing rule
  // leaves the count alone and has to be reported separately, as AddTrigger does with
  // RulesChanged.
  if (programState_ != ProgramState::kStale && programRuleCount_ != rules.size()) programState_ = ProgramState::kStale;
  if (programState_ == ProgramState::kStale) CompileRules();
  if (programState_ == ProgramState::kCompiled) {
    RunCompiledRules();
  } else {
    for (const auto& rule : rules) rule->Evaluate();
  }
  if (open) {
    // Each step covers openingSpeed of the remaining way: from 0.5 at speed 0.2 the level goes to
    // 0.6. That alone would only creep towards 1, so from 0.98 it snaps; closing mirrors this with
    // 0.02 and 0.
    if (openLevel < 1.0f) {
      if (openingSpeed >= 1.0f || openLevel >= 0.98f) {
        openLevel = 1.0f;
      } else {
        openLevel = openLevel - (openLevel - 1.0f) * openingSpeed;
      }
    }
  } else if (openLevel > 0.0f) {
    if (closingSpeed >= 1.0f || openLevel <= 0.02f) {
      openLevel = 0.0f;
    } else {
      openLevel = openLevel - openLevel * closingSpeed;
    }
  }
  // Cleared last because the rules above read it; a received transmitter is thus seen by one step.
  received = 0;
}

void IonChannel::AppendOp(const RuleOp& op) {
  if (programSize_ < kInlineOps) programInline_[programSize_] = op;
  // The program must lie in one piece. The first op past the inline space copies the inline ones
  // to the heap, and from then on ops go only there.
  if (programSize_ == kInlineOps) programHeap_.assign(programInline_, programInline_ + kInlineOps);
  if (programSize_ >= kInlineOps) programHeap_.push_back(op);
  ++programSize_;
}

void IonChannel::CompileRules() {
  programSize_ = 0;
  programHeap_.clear();
  slowConditions_.clear();
  programRuleCount_ = rules.size();
  // Set up front so that an early return leaves the rule objects in charge. The state is no longer
  // stale, so a rule set that cannot be compiled is not tried again every step.
  programState_ = ProgramState::kByObjects;
  auto condition = [this](const IonTrigger& t, RuleOp& op) {
    // The compiled tests read this channel's own state, so a condition tied to another channel
    // cannot be compiled.
    if (t.channel != this) return false;
    op.code = static_cast<uint8_t>(t.kind);
    op.bits = t.expected ? kExpected : 0;
    bool flag = false;
    switch (t.kind) {
      case TriggerKind::kVoltage: {
        const auto& v = static_cast<const TriggerVoltage&>(t);
        op.threshold = v.threshold;
        flag = v.above;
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
      case TriggerKind::kLocked:
        flag = static_cast<const TriggerChannelLocked&>(t).wanted;
        break;
      case TriggerKind::kOpen:
        flag = static_cast<const TriggerChannelOpen&>(t).wanted;
        break;
      case TriggerKind::kKeyboard:
        op.index = static_cast<const TriggerKeyboard&>(t).keyCode;
        if (op.index <= 0) op.code = kSlowCondition;  // an unknown name is reported by the test
        break;
      case TriggerKind::kRandom:
        op.code = kSlowCondition;
        break;
    }
    if (flag) op.bits |= kFlag;
    if (t.kind == TriggerKind::kVoltage && t.expected) op.code = flag ? kVoltageAbove : kVoltageBelow;
    if (op.code == kSlowCondition) {
      op.index = static_cast<int32_t>(slowConditions_.size());
      // A borrowed pointer: the condition belongs to rules, so after conditions are removed the
      // program must be compiled anew before it runs.
      slowConditions_.push_back(&t);
    }
    return true;
  };
  for (const auto& rule : rules) {
    const IonTrigger* holder = rule->ActionHolder();
    const size_t conditions = 1 + rule->andConditions.size();
    const size_t length = conditions + holder->actions.size();
    // The skip field has 16 bits; a longer rule falls back to the objects.
    if (length > 0xffff) return;
    for (size_t i = 0; i < conditions; ++i) {
      RuleOp op;
      if (!condition(i == 0 ? *rule : *rule->andConditions[i - 1], op)) return;
      // Leads to the first op of the next rule: with two conditions and one action the length is
      // 3, so the skips are 3 and 2, both landing on offset 3.
      op.skip = static_cast<uint16_t>(length - i);
      AppendOp(op);
    }
    for (size_t i = 0; i < holder->actions.size(); ++i) {
      RuleOp op;
      const int code = holder->actions[i];
      // An unknown code still takes up an op, or the skips computed from length would miss the
      // next rule.
      op.code = code >= kActionClose && code <= kActionUnlock ? static_cast<uint8_t>(kFirstAction + code) : kNoAction;
      op.index = i < holder->actionArgs.size() ? holder->actionArgs[i] : 0;
      AppendOp(op);
    }
  }
  programState_ = ProgramState::kCompiled;
}

__attribute__((always_inline)) inline void IonChannel::RunCompiledRules() {
  const RuleOp* op = programSize_ <= kInlineOps ? programInline_ : programHeap_.data();
  const RuleOp* const end = op + programSize_;
  const float voltage = owner ? owner->voltage : 0.0f;
  // Rules run in order and actions act at once, so a later rule sees a channel opened or locked by
  // an earlier one.
  while (op < end) {
    const uint8_t code = op->code;
    if (code == kVoltageAbove) {
      op += voltage > op->threshold ? 1 : op->skip;
      continue;
    }
    if (code == kVoltageBelow) {
      op += voltage < op->threshold ? 1 : op->skip;
      continue;
    }
    bool result;
    switch (code) {
      case static_cast<uint8_t>(TriggerKind::kVoltage):
        // At the threshold itself both comparisons are false, so a negated test holds there.
        result = (op->bits & kFlag) ? voltage > op->threshold : voltage < op->threshold;
        break;
      case static_cast<uint8_t>(TriggerKind::kTimer):
        if (op->index < 0 || static_cast<size_t>(op->index) >= timers.size()) {
          // A timer index out of range reads as false, which makes a negated condition hold.
          result = false;
        } else {
          const Timer& timer = *timers[static_cast<size_t>(op->index)];
          result = (op->bits & kFlag) ? timer.fired : timer.done;
        }
        break;
      case static_cast<uint8_t>(TriggerKind::kTransmitter):
        result = (received & (1 << op->index)) != 0;
        break;
      case static_cast<uint8_t>(TriggerKind::kLocked):
        result = locked == ((op->bits & kFlag) != 0);
        break;
      case static_cast<uint8_t>(TriggerKind::kOpen):
        result = open == ((op->bits & kFlag) != 0);
        break;
      case static_cast<uint8_t>(TriggerKind::kKeyboard):
        result = GameInput().Down(op->index);
        break;
      case kSlowCondition:
        result = slowConditions_[static_cast<size_t>(op->index)]->Test();
        break;
      case kFirstAction + kActionClose:
        SetOpen(false);
        ++op;
        continue;
      case kFirstAction + kActionOpen:
        SetOpen(true);
        ++op;
        continue;
      case kFirstAction + kActionResetTimer:
        if (op->index >= 0 && static_cast<size_t>(op->index) < timers.size()) {
          Timer& timer = *timers[static_cast<size_t>(op->index)];
          // The factor varies but stays at or below 1: if Next() gives 0.5, it is about 0.975 and
          // a duration of 200 restarts near 195. The fired flag is left as it is, so later rules
          // in this step still see it.
          float f = std::clamp(0.95f + GameRandom::Next() * 0.05f, 0.0f, 1.0f);
          timer.remaining = ToIntChecked(static_cast<float>(timer.duration) * f);
          timer.done = timer.remaining <= 0;
        }
        ++op;
        continue;
      case kFirstAction + kActionReleaseTransmitter:
        if (op->index >= 0 && op->index < kTransmitterCount) {
          released |= 1 << op->index;
        } else {
          ReleaseTransmitter(op->index);  // logs the bad index
        }
        ++op;
        continue;
      case kFirstAction + kActionLock:
        locked = true;
        ++op;
        continue;
      case kFirstAction + kActionUnlock:
        locked = false;
        ++op;
        continue;
      default:  // an unknown action
        ++op;
        continue;
    }
    // A condition: on to the next step when it holds, past its rule when not.
    op += result == ((op->bits & kExpected) != 0) ? 1 : op->skip;
  }
}

ordered_json SaveChannelScripts(Brain& brain) {
  // Comes first so that scripts used only by deleted biobits are not saved.
  brain.RemoveDeletedBiobits();
  std::map<int32_t, std::string> table;
  std::map<int, bool> missing;
  ChannelScriptRunner* runner = GetChannelScriptRunner();
  for (const auto& b : brain.Biobits()) {
    for (const auto& channel : b->channels) {
      int hash = channel->scriptHash;
      // Channels with the same hash share one table entry, so the source is stored once; missing
      // likewise limits the error to one message per hash.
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
