#pragma once
#include <cstdint>
#include <string>
#include <vector>

#include "script/memory/VMValue.h"
#include "script/vm/VMInterfaces.h"

class IonChannelScriptInterface;
class VMScope;

// The calls a fixed channel script makes on its channel, kept from its
// first run and made again on the channels after it without the
// interpreter. A fixed script is nothing but the register line and
// statements that call or store on `channel` with literal arguments
// (numbers, texts, the ion and transmitter constants): no variable, branch,
// loop, function or read of the channel, so whatever state its program or
// the game is in, each run makes the same calls with the same values. The
// calls themselves run again on the new channel, so what they build, log
// and carry over (a pending not) is what a run would give. The statements
// and text a run counts against the script budgets are counted as well;
// where the budgets could not afford them the script runs.
class ChannelScriptReplay {
 public:
  // Whether the prepared program text has the fixed form.
  static bool IsFixedText(const std::string& programText);

  // True once the calls of a whole run are kept.
  bool Ready() const { return state_ == State::kReady; }
  // Starts keeping the calls of the run about to start when the text is
  // fixed (worked out on the first run); false when it is not.
  bool BeginRecording(const std::string& programText);
  bool Recording() const { return state_ == State::kRecording; }
  // One call the running program made on the channel (Get, Set or Call),
  // with the values as evaluated (copied: a value the program holds may
  // change later).
  void NoteGet(const std::string& name);
  void NoteSet(const std::string& name, const Ref<VMValue>& value);
  void NoteCall(const std::string& name, const VMArgs& arguments);
  // Ends the run: its calls are kept when it finished.
  void EndRecording(bool finished);
  // True when the budgets in force can pay for a run.
  bool Affordable() const;
  // Counts a run against the budgets and makes its calls on the interface.
  void Replay(IonChannelScriptInterface& target, VMScope& scope) const;

 private:
  enum class State : uint8_t { kUnknown, kRecording, kReady, kNotFixed };
  enum class Op : uint8_t { kGet, kSet, kCall };
  struct Step {
    Op op;
    std::string name;
    VMArgs values;     // a call's arguments
    std::string text;  // a store's value as text and as number (as Set reads it)
    float number = 0.0f;
  };
  // A copy of a number or text value; none for another kind.
  static Ref<VMValue> Copy(const VMValue* value);
  void Abandon();

  State state_ = State::kUnknown;
  std::vector<Step> steps_;
  int64_t budgetBefore_ = 0;
  int64_t buildBefore_ = 0;
  int64_t statements_ = 0;  // counted by one run
  int64_t built_ = 0;
};
