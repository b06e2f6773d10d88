#pragma once
#include <string>

#include "bindings/ChannelScriptReplay.h"
#include "bindings/ScriptInterface.h"
#include "brain/channels/IonChannel.h"

class IonTrigger;

// One channel script text: its calls build the rules, conductances, speeds
// and texts of the channel it is applied to.
class IonChannelScriptInterface final : public ScriptInterface {
 public:
  // The slot of this kind's register built-in.
  static constexpr SharedSlot kDelegateSlot = SharedSlot::kIonChannelDelegate;
  // Loads "channels/<lower-case name>.mc" (cached by name) and runs it on the channel.
  static void ApplyByName(IonChannel& channel, const std::string& name, const std::string& option);
  // Runs the script of that hash (the channel's document's first, then the
  // game's) on the channel; an unknown hash is reported and changes nothing.
  static void ApplyByHash(IonChannel& channel, int hash, const std::string& option);
  // The program text of a channel script file: the register line put in front, prepared.
  static std::string ProgramText(const std::string& fileText);

  // Binds registerchannel and the ion and transmitter constants, then runs.
  // A document's script that faults leaves the channel as it was made.
  void ApplyToChannel(IonChannel& channel, int hash, const std::string& option);

  Ref<VMValue> Get(VMScope& scope, const std::string& name) override;
  Ref<VMValue> Call(VMScope& scope, const std::string& name, const VMArgs& arguments) override;
  void Set(VMScope& scope, const std::string& name, const Ref<VMValue>& value) override;
  // Set with the value read as text and as number.
  void Store(const std::string& name, const std::string& text, float number);

  IonChannel* channel = nullptr;         // the channel of the current (or last) run
  IonTrigger* currentTrigger = nullptr;  // the condition made last in this run
  bool negateNext = false;               // set by not(), used by the next condition

 private:
  void AddCondition(std::unique_ptr<IonTrigger> condition);
  void AddEffect(int action, int argument, bool errorPrefix);
  // Room for one more condition or effect on the channel; said once a
  // creature when there is none.
  bool RoomForRulePart();
  // Pays for a walk of the channel's timers looking for that name.
  void PayTimerWalk(const std::string& timerName) const;
  size_t ruleParts_ = 0;  // conditions and effects this run has made
  // The calls of a fixed game script, made again without the interpreter.
  ChannelScriptReplay replay_;
};

// registerchannel() in the scripts of this kind.
using IonChannelDelegate = KindDelegate<IonChannelScriptInterface>;

// The channel scripts as the brain asks for them.
class BoundChannelScripts final : public ChannelScriptRunner {
 public:
  void ApplyByName(IonChannel& channel, const std::string& scriptName, const std::string& option) override;
  void ApplyByHash(IonChannel& channel, int hash, const std::string& option) override;
  // The current document's text first, then the game's.
  const std::string* SourceForHash(int hash) const override;
};
