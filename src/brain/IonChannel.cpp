#include "brain/IonChannel.h"

#include <algorithm>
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
  ChannelScriptRunner* runner = nullptr;
};

bool ValidIon(int ion) { return ion == 0 || ion == 1; }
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
  float clamped = std::clamp(value, 0.0f, 1.0f);
  if (opening) {
    openingSpeed = clamped;
  } else {
    closingSpeed = clamped;
  }
}

void IonChannel::SetOpen(bool newOpen) {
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
    if (probe->actions.empty()) {
      RulesChanged();
      return last->AddCondition(std::move(condition));
    }
  }
  RulesChanged();
  rules.push_back(std::move(condition));
  return rules.back().get();
}

void IonChannel::Update(int step) {
  if (rules.empty()) return;
  released = 0;
  if (!enabled) {
    received = 0;
    return;
  }
  for (const auto& timer : timers) timer->Update(step);
  if (programState_ != ProgramState::kStale && programRuleCount_ != rules.size()) programState_ = ProgramState::kStale;
  if (programState_ == ProgramState::kStale) CompileRules();
  if (programState_ == ProgramState::kCompiled) {
    RunCompiledRules();
  } else {
    for (const auto& rule : rules) rule->Evaluate();
  }
  if (open) {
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
  received = 0;
}

void IonChannel::CompileRules() {
  program_.clear();
  slowConditions_.clear();
  programRuleCount_ = rules.size();
  programState_ = ProgramState::kByObjects;
  auto condition = [this](const IonTrigger& t, RuleOp& op) {
    if (t.channel != this) return false;
    op.code = static_cast<uint8_t>(t.kind);
    op.expected = t.expected;
    switch (t.kind) {
      case TriggerKind::kVoltage: {
        const auto& v = static_cast<const TriggerVoltage&>(t);
        op.threshold = v.threshold;
        op.flag = v.above;
        break;
      }
      case TriggerKind::kTimer: {
        const auto& timer = static_cast<const TriggerTimer&>(t);
        op.index = timer.timerIndex;
        op.flag = timer.justFired;
        break;
      }
      case TriggerKind::kTransmitter:
        op.index = static_cast<const TriggerTransmitter&>(t).transmitter;
        op.slow = op.index < 0 || op.index >= kTransmitterCount;  // the test logs it
        break;
      case TriggerKind::kLocked:
        op.flag = static_cast<const TriggerChannelLocked&>(t).wanted;
        break;
      case TriggerKind::kOpen:
        op.flag = static_cast<const TriggerChannelOpen&>(t).wanted;
        break;
      case TriggerKind::kKeyboard:
        op.index = static_cast<const TriggerKeyboard&>(t).keyCode;
        op.slow = op.index <= 0;  // an unknown name is reported by the test
        break;
      case TriggerKind::kRandom:
        op.slow = true;
        break;
    }
    if (op.slow) {
      op.index = static_cast<int32_t>(slowConditions_.size());
      slowConditions_.push_back(&t);
    }
    return true;
  };
  for (const auto& rule : rules) {
    const IonTrigger* holder = rule->ActionHolder();
    RuleOp header{};
    header.actions = static_cast<int32_t>(holder->actions.size());
    header.index = static_cast<int32_t>(1 + rule->andConditions.size());
    program_.push_back(header);
    RuleOp op{};
    if (!condition(*rule, op)) return;
    program_.push_back(op);
    for (const auto& c : rule->andConditions) {
      op = RuleOp{};
      if (!condition(*c, op)) return;
      program_.push_back(op);
    }
    for (size_t i = 0; i < holder->actions.size(); ++i) {
      op = RuleOp{};
      op.code = static_cast<uint8_t>(holder->actions[i]);
      op.index = i < holder->actionArgs.size() ? holder->actionArgs[i] : 0;
      // A code outside the byte would alias a real one: it does nothing.
      if (holder->actions[i] < 0 || holder->actions[i] > 255) op.code = 255;
      program_.push_back(op);
    }
  }
  programState_ = ProgramState::kCompiled;
}

void IonChannel::RunCompiledRules() {
  const RuleOp* op = program_.data();
  const RuleOp* end = op + program_.size();
  const float voltage = owner ? owner->voltage : 0.0f;
  while (op < end) {
    const int conditions = op->index;
    const int actions = op->actions;
    const RuleOp* c = op + 1;
    const RuleOp* a = c + conditions;
    op = a + actions;
    // The rule's condition, then its and-conditions, up to the first that fails.
    bool holds = true;
    for (const RuleOp* t = c; t < a && holds; ++t) {
      bool result;
      if (t->slow) {
        result = slowConditions_[static_cast<size_t>(t->index)]->Test();
      } else {
        switch (static_cast<TriggerKind>(t->code)) {
          case TriggerKind::kVoltage:
            result = t->flag ? voltage > t->threshold : voltage < t->threshold;
            break;
          case TriggerKind::kTimer:
            if (t->index < 0 || static_cast<size_t>(t->index) >= timers.size()) {
              result = false;
            } else {
              const Timer& timer = *timers[static_cast<size_t>(t->index)];
              result = t->flag ? timer.fired : timer.done;
            }
            break;
          case TriggerKind::kTransmitter:
            result = (received & (1 << t->index)) != 0;
            break;
          case TriggerKind::kLocked:
            result = locked == t->flag;
            break;
          case TriggerKind::kOpen:
            result = open == t->flag;
            break;
          case TriggerKind::kKeyboard:
            result = GameInput().Down(t->index);
            break;
          default:
            result = false;
            break;
        }
      }
      holds = result == t->expected;
    }
    if (holds) RunActions(a, actions);
  }
}

void IonChannel::RunActions(const RuleOp* op, int count) {
  for (const RuleOp* end = op + count; op < end; ++op) {
    const int argument = op->index;
    switch (op->code) {
      case kActionClose:
        SetOpen(false);
        break;
      case kActionOpen:
        SetOpen(true);
        break;
      case kActionResetTimer:
        if (argument >= 0 && static_cast<size_t>(argument) < timers.size()) {
          Timer& timer = *timers[static_cast<size_t>(argument)];
          float f = std::clamp(0.95f + GameRandom::Next() * 0.05f, 0.0f, 1.0f);
          timer.remaining = ToIntChecked(static_cast<float>(timer.duration) * f);
          timer.done = timer.remaining <= 0;
        }
        break;
      case kActionReleaseTransmitter:
        if (argument >= 0 && argument < kTransmitterCount) {
          released |= 1 << argument;
        } else {
          ReleaseTransmitter(argument);  // logs the bad index
        }
        break;
      case kActionLock:
        locked = true;
        break;
      case kActionUnlock:
        locked = false;
        break;
      default:
        break;
    }
  }
}

ordered_json SaveChannelScripts(Brain& brain) {
  brain.RemoveDeletedBiobits();
  std::map<int32_t, std::string> table;
  std::map<int, bool> missing;
  ChannelScriptRunner* runner = GetChannelScriptRunner();
  for (const auto& b : brain.Biobits()) {
    for (const auto& channel : b->channels) {
      int hash = channel->scriptHash;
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
