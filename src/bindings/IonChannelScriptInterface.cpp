/*
 * Lets a script set up one ion channel: its calls, reads and writes on the channel object arrive
 * at Call, Get and Set, which act on the channel being applied. ApplyByName and ApplyByHash find
 * the script and pass it to ApplyToChannel, which sets the target and then replays recorded calls
 * or runs the program. The order of the script's calls matters: a condition becomes
 * currentTrigger, and the effects after it attach to it until the next condition. Target, trigger
 * and rule count live on the interface and start anew with each application.
 */
#include "bindings/IonChannelScriptInterface.h"

#include <algorithm>
#include <cmath>

#include "app/Log.h"
#include "bindings/DocumentScripts.h"
#include "bindings/ScriptCache.h"
#include "bindings/ScriptText.h"
#include "brain/Biobit.h"
#include "brain/channels/Ions.h"
#include "brain/channels/IonTrigger.h"
#include "brain/channels/Transmitters.h"
#include "platform/data/Numbers.h"
#include "script/ScriptLimits.h"
#include "script/vm/VMConversions.h"
#include "script/vm/VMScope.h"

namespace {

// Ends without a line break, so putting it before the file's text moves none of the file's lines
// down.
const char kRegisterLine[] = "var channel = registerchannel();";

// A missing argument reads as 0, so Call can ask for a fixed index without testing the size first.
float Number(const VMArgs& arguments, size_t index) {
  return index < arguments.size() ? VMValueToFloat(arguments[index].get()) : 0.0f;
}

std::string Text(const VMArgs& arguments, size_t index) {
  return index < arguments.size() ? VMValueToString(arguments[index].get()) : std::string();
}

}  // namespace

std::string IonChannelScriptInterface::ProgramText(const std::string& fileText) {
  return PrepareScriptText(kRegisterLine + fileText);
}

void IonChannelScriptInterface::ApplyByName(IonChannel& channel, const std::string& name, const std::string& option) {
  const std::string base = ChannelScriptBaseName(name);
  // The name becomes part of a file path, so it is checked before anything is loaded.
  if (!CheckScriptPathName(base, "channel script")) return;
  static const ScriptFileRule rule{ScriptKind::Channel, "channels/", &IonChannelScriptInterface::ProgramText, false};
  ScriptInterface* script = LoadGameScript(rule, base, base);
  if (!script) return;
  // The cast relies on scripts of kind Channel being made as IonChannelScriptInterface, as
  // NewScriptInterface does. The script's own hash is handed on, so the channel records a hash
  // although it was asked for by name.
  static_cast<IonChannelScriptInterface*>(script)->ApplyToChannel(channel, script->hash, option);
}

// The owner's brain leads the search to the scripts of its creature's document. A channel without
// an owner finds only those of the current document and the game. When nothing is found, the
// channel is left as it was.
void IonChannelScriptInterface::ApplyByHash(IonChannel& channel, int hash, const std::string& option) {
  ScriptInterface* script =
      ResolveScript(ScriptKind::Channel, hash, channel.Owner() ? channel.Owner()->GetBrain() : nullptr);
  if (!script) {
    Log("ERROR: null script, could not find with hash '" + std::to_string(hash) + "' and option '" + option + "'");
    return;
  }
  static_cast<IonChannelScriptInterface*>(script)->ApplyToChannel(channel, hash, option);
}

void IonChannelScriptInterface::ApplyToChannel(IonChannel& target, int scriptHash, const std::string& option) {
  // Without a program the target keeps even its old hash and option.
  if (!program) return;
  channel = &target;
  ruleParts_ = 0;
  // Hash and option are set before the script runs, because the script can read channel.option and
  // may replace it.
  target.SetScriptHash(scriptHash);
  target.SetOption(option);
  IonChannelDelegate* delegate = IonChannelDelegate::GetInstance();
  // A fixed script of the game's that has run once makes its calls again
  // without the interpreter (see ChannelScriptReplay) and leaves the
  // delegate as a run does. Inside a document's run the script runs, and
  // counts as part of that run.
  const bool replayable = !document && !InContainedRun();
  if (replayable && replay_.Ready() && replay_.Affordable()) {
    delegate->current = Ref<ScriptInterface>(this);
    currentTrigger = nullptr;
    replay_.Replay(*this, *program);
    return;
  }
  // The delegate and the constants must be in place before the run, since the program's first line
  // already calls registerchannel.
  program->DefineDelegate("registerchannel", Ref<IVMDelegate>(delegate));
  auto define = [this](const std::string& constant, float value) {
    program->SetVariable(constant, VMValue::FromNumber(value));
  };
  RegisterIonConstants(define);
  RegisterTransmitterConstants(define);
  // Holding a Ref keeps the earlier interface alive through this run, so that it can be put back
  // afterwards. A game script skips that step and stays the delegate's current one.
  Ref<ScriptInterface> outer = delegate->current;
  delegate->current = Ref<ScriptInterface>(this);
  currentTrigger = nullptr;
  const bool recording = replayable && replay_.BeginRecording(source);
  const bool finished = RunScriptProgram(*this, "channel");
  if (recording) replay_.EndRecording(finished);
  // An unfinished run has made only some of its calls, so the channel is reset instead of being
  // kept half set up.
  if (!finished) target.ResetToMade();
  // A document's interface is not kept alive past its run by the delegate.
  if (document) delegate->current = outer;
}

// Takes one place from the channel's allowance, shared by conditions and effects: 64 conditions
// with one effect each use up all 128, and the next of either kind is refused. The place is taken
// before the part is made and is not given back if its arguments are then refused.
bool IonChannelScriptInterface::RoomForRulePart() {
  if (ruleParts_ < DocumentLimits::kMostRulePartsPerChannel) {
    ++ruleParts_;
    return true;
  }
  // A game script has no document of its own, so the message is then counted against the current
  // one.
  SayCapOnce(document != nullptr ? document : CurrentDocumentScripts(), DocumentCap::RuleParts,
             "ERROR: a channel may have " + std::to_string(DocumentLimits::kMostRulePartsPerChannel) +
                 " conditions and effects; no more are added");
  return false;
}

// Charges the run for one search through the channel's timers. With timers "a", "bb" and "cc", a
// search for "dd" costs 3 elements and 2 + 2 = 4 bytes of comparing, as "a" differs in length.
void IonChannelScriptInterface::PayTimerWalk(const std::string& timerName) const {
  // Each timer is looked at; a name of the same length is compared.
  int64_t compared = 0;
  for (const auto& timer : channel->Timers())
    if (timer->name.size() == timerName.size()) compared += static_cast<int64_t>(timerName.size());
  ScriptLimits::ChargeElements(static_cast<int64_t>(channel->Timers().size()));
  ScriptLimits::ChargeWork(compared);
}

void IonChannelScriptInterface::AddCondition(std::unique_ptr<IonTrigger> condition) {
  IonTrigger* made = channel->AddTrigger(std::move(condition));
  // Set even when AddTrigger returns nullptr: the effects that follow are then reported by
  // AddEffect instead of landing on the condition before.
  currentTrigger = made;
  if (negateNext && made) made->expected = false;
  // Cleared whether or not a trigger was made, so a "not" reaches no further than one condition.
  negateNext = false;
}

void IonChannelScriptInterface::AddEffect(int action, int argument, bool errorPrefix) {
  if (!currentTrigger) {
    LogFault(std::string(errorPrefix ? "ERROR: " : "") + "Must make a trigger before you can add ion channel effects!");
    return;
  }
  currentTrigger->SetActionArgs(action, argument);
}

Ref<VMValue> IonChannelScriptInterface::Call(VMScope&, const std::string& name, const VMArgs& arguments) {
  if (!channel) return Ref<VMValue>();
  // Noted ahead of the checks below, so calls that end up refused are passed on as well.
  replay_.NoteCall(name, arguments);
  IonChannel& c = *channel;
  // The call's name for a report, made only when a number is refused.
  auto finite = [&name](float value) { return std::isfinite(value) || CheckFinite(value, "channel." + name); };
  // Each condition and effect a channel keeps is evaluated every substep:
  // room is looked for before one (or its timer) is made.
  const bool condition = name.rfind("if_", 0) == 0;
  const bool effect = name == "open" || name == "close" || name == "reset_timer" || name == "release_transmitter" ||
                      name == "lock" || name == "unlock";
  // An effect without a trigger takes no place here; it goes on to AddEffect, which reports it.
  if ((condition || (effect && currentTrigger)) && !RoomForRulePart()) return Ref<VMValue>();
  if (name == "start_open" || name == "start_closed") {
    // The level too: a channel made closed does not conduct on its first substep.
    c.OverrideOpen(name == "start_open");
    c.SetOpenLevel(c.IsOpen() ? 1.0f : 0.0f);
  } else if (name == "set_conductance_closed") {
  } else if (name == "set_conductance_opened" || name == "set_conductance") {
    CheckArgumentCount("channel.set_conductance", arguments, 2, 2);
    float ion = Number(arguments, 0);
    float value = Number(arguments, 1);
    if (finite(ion) && finite(value)) c.SetConductance(ToIntChecked(ion), value);
  } else if (name == "set_modulation") {
    CheckArgumentCount("channel.set_modulation", arguments, 1, 1);
    float value = Number(arguments, 0);
    if (finite(value)) c.SetModulationGain(value);
  } else if (name == "set_opening_speed" || name == "set_closing_speed") {
    CheckArgumentCount("channel.set_open_speed", arguments, 1, 1);
    float value = Number(arguments, 0);
    if (finite(value)) c.SetSpeed(value, name == "set_opening_speed");
  } else if (name == "not") {
    // Only raises a flag for the next AddCondition. Effects in between do not use it up, and a
    // second "not" does not cancel the first.
    negateNext = true;
  } else if (name == "if_voltage_above" || name == "if_voltage_below") {
    CheckArgumentCount("channel.trigger_voltage", arguments, 1, 1);
    float threshold = Number(arguments, 0);
    if (finite(threshold)) AddCondition(TriggerVoltage::Create(&c, threshold, name == "if_voltage_above"));
  } else if (name == "if_transmitter") {
    CheckArgumentCount("channel.trigger_transmitter", arguments, 1, 1);
    float transmitter = Number(arguments, 0);
    if (finite(transmitter)) AddCondition(TriggerTransmitter::Create(&c, ToIntChecked(transmitter)));
  } else if (name == "if_timer" || name == "if_timer_justdinged") {
    CheckArgumentCount("channel.trigger_timer", arguments, 1, 2);
    std::string timerName = Text(arguments, 0);
    float duration = 0.0f;
    PayTimerWalk(timerName);  // the condition looks for its timer
    if (arguments.size() > 1) {
      duration = Number(arguments, 1);
    } else {
      // Paid a second time because the name is searched for twice on this path, by FindTimer here
      // and by the condition when it is made.
      PayTimerWalk(timerName);
      // Named alone, a timer keeps the duration it has; a new one gets 0.
      if (const Timer* existing = FindTimer(c.Timers(), timerName))
        duration = static_cast<float>(std::max(existing->duration, 0));
    }
    if (finite(duration)) {
      AddCondition(TriggerTimer::Create(&c, timerName, ToIntChecked(duration), name == "if_timer_justdinged"));
    }
  } else if (name == "if_random") {
    CheckArgumentCount("channel.trigger_random", arguments, 1, 2);
    float a = Number(arguments, 0);
    float b = Number(arguments, 1);
    // With one argument b is the 0 that Number gives for a missing one, so it passes this test.
    if (finite(a) && finite(b)) {
      // One argument is passed as a single value with no range; two are passed as a range, and the
      // single value is then 0.
      if (arguments.size() == 1) {
        AddCondition(TriggerRandom::Create(&c, nullptr, a));
      } else {
        Vector2 range{a, b};
        AddCondition(TriggerRandom::Create(&c, &range, 0.0f));
      }
    }
  } else if (name == "if_open" || name == "if_closed") {
    CheckArgumentCount("channel.trigger_open", arguments, 0, 0);
    AddCondition(TriggerChannelOpen::Create(&c, name == "if_open"));
  } else if (name == "if_locked" || name == "if_unlocked") {
    CheckArgumentCount("channel.trigger_locked", arguments, 0, 0);
    AddCondition(TriggerChannelLocked::Create(&c, name == "if_locked"));
  } else if (name == "if_keyboard") {
    CheckArgumentCount("channel.trigger_keyboard", arguments, 1, 1);
    AddCondition(TriggerKeyboard::Create(&c, Text(arguments, 0)));
  } else if (name == "open" || name == "close") {
    CheckArgumentCount("channel.effect_open/close", arguments, 0, 0);
    AddEffect(name == "open" ? kActionOpen : kActionClose, 0, false);
  } else if (name == "reset_timer") {
    CheckArgumentCount("channel.effect_resettimer", arguments, 1, 1);
    // Handled before the timer search, so a reset without a condition is reported but adds no
    // timer to the channel.
    if (!currentTrigger) {
      AddEffect(kActionResetTimer, 0, true);
      return Ref<VMValue>();
    }
    std::string timerName = Text(arguments, 0);
    PayTimerWalk(timerName);
    // The effect stores the timer's position in the list, not its name. Timers must therefore keep
    // their places, and a new one goes at the end.
    int index = -1;
    for (size_t i = 0; i < c.Timers().size(); ++i) {
      if (c.Timers()[i]->name == timerName) {
        index = static_cast<int>(i);
        break;
      }
    }
    // A script may reset a timer that no condition has named yet; it is made here with the name
    // alone set.
    if (index < 0) {
      auto timer = std::make_unique<Timer>();
      timer->name = timerName;
      c.Timers().push_back(std::move(timer));
      index = static_cast<int>(c.Timers().size()) - 1;
    }
    AddEffect(kActionResetTimer, index, true);
  } else if (name == "release_transmitter") {
    CheckArgumentCount("channel.effect_transmitter", arguments, 1, 1);
    float transmitter = Number(arguments, 0);
    if (finite(transmitter)) AddEffect(kActionReleaseTransmitter, ToIntChecked(transmitter), true);
  } else if (name == "lock" || name == "unlock") {
    CheckArgumentCount("channel.effect_lock/unlock", arguments, 0, 0);
    AddEffect(name == "lock" ? kActionLock : kActionUnlock, 0, false);
  } else {
    // An unknown name is reported and the call gives no value, like the calls that succeed.
    LogFault("===== ERROR: No context for calling '" + name + "' found in internal object");
  }
  return Ref<VMValue>();
}

Ref<VMValue> IonChannelScriptInterface::Get(VMScope&, const std::string& name) {
  if (!channel) return Ref<VMValue>();
  replay_.NoteGet(name);
  if (name == "name") return TextResult(channel->Name(), "channel.name");
  if (name == "longname") return TextResult(channel->LongName(), "channel.longname");
  if (name == "desc") return TextResult(channel->Description(), "channel.desc");
  if (name == "option") return TextResult(channel->Option(), "channel.option");
  if (name == "sensory") return VMValue::FromNumber(0.0f);
  LogFault("===== ERROR: No context for getting '" + name + "' found in internal ion channel object");
  return Ref<VMValue>();
}

void IonChannelScriptInterface::Set(VMScope&, const std::string& name, const Ref<VMValue>& value) {
  if (!channel) return;
  replay_.NoteSet(name, value);
  // Both readings of the value are taken here because Store chooses between text and number by the
  // field's name.
  Store(name, RawText(value.get()), RawNumber(value.get()));
}

void IonChannelScriptInterface::Store(const std::string& name, const std::string& text, float number) {
  // The texts stay with the creature: counted as it keeps them.
  auto fits = [&](const std::string& old) {
    return KeepTextBytes(document, old.size(), text.size(), "channel." + name);
  };
  // Each text is replaced only if its change in size is granted: going from 10 bytes to 25 hands
  // both sizes to KeepTextBytes, and on a refusal the channel keeps the old text.
  if (name == "name") {
    if (fits(channel->Name())) channel->SetName(text);
  } else if (name == "longname") {
    if (fits(channel->LongName())) channel->SetLongName(text);
  } else if (name == "desc") {
    if (fits(channel->Description())) channel->SetDescription(text);
  } else if (name == "option") {
    if (fits(channel->Option())) channel->SetOption(text);
  } else if (name == "sensory") {
    channel->SetSensory(number != 0.0f);
  } else {
    LogFault("===== ERROR: No context for setting '" + name + "' found in internal ion channel object");
  }
}

void BoundChannelScripts::ApplyByName(IonChannel& channel, const std::string& scriptName, const std::string& option) {
  IonChannelScriptInterface::ApplyByName(channel, scriptName, option);
}

void BoundChannelScripts::ApplyByHash(IonChannel& channel, int hash, const std::string& option) {
  IonChannelScriptInterface::ApplyByHash(channel, hash, option);
}

// No brain is given, so only the current document and the game's scripts are searched. The pointer
// leads into the script itself and is good only as long as that script lives.
const std::string* BoundChannelScripts::SourceForHash(int hash) const {
  ScriptInterface* script = ResolveScript(ScriptKind::Channel, hash, nullptr);
  return script ? &script->source : nullptr;
}
