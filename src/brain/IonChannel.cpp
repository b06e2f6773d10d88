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
#include "platform/Numbers.h"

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
    if (probe->actions.empty()) return last->AddCondition(std::move(condition));
  }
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
  for (const auto& rule : rules) rule->Evaluate();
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
