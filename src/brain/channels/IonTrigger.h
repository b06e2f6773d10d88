#pragma once
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "geometry/Vector2.h"

class IonChannel;

// The seven kinds of condition. The channel's substep switches on it, so a
// rule is tested without a virtual call.
enum class TriggerKind : uint8_t { kKeyboard, kLocked, kOpen, kRandom, kTimer, kVoltage, kTransmitter };

// A condition of a channel rule, with the actions the rule runs. A rule is a
// condition held in the channel's rule list, optional and-conditions that
// must hold as well, and the actions attached to the condition made last.
class IonTrigger {
 public:
  explicit IonTrigger(TriggerKind triggerKind) : kind(triggerKind) {}
  virtual ~IonTrigger() = default;

  // The condition's text for the workshop's rule rows.
  virtual std::string Describe() const = 0;
  // The raw test; the condition holds when it equals `expected`.
  virtual bool Test() const = 0;

  // Appends an and-condition; returns it.
  IonTrigger* AddCondition(std::unique_ptr<IonTrigger> condition);
  // Appends an action code with its argument.
  void SetActionArgs(int action, int argument);
  // Test() equals expected.
  bool Holds() const;
  // The same as Test(), switched on the kind instead of a virtual call
  // (defined in channels/TriggerChecks.h, for the channel's substep).
  inline bool TestNow() const;
  // Every and-condition holds (tested in order, stopping at the first that
  // does not); true when there are none.
  bool AllConditionsHold() const;
  // Runs the actions when this condition and all its and-conditions hold.
  void Evaluate();
  // Runs the actions of the action holder (the last and-condition, walking
  // down while there are any; this condition itself when it has none).
  void RunActions();
  // The condition that carries this rule's actions (see RunActions).
  const IonTrigger* ActionHolder() const;

  // What the substep reads comes first.
  const TriggerKind kind;                                  // which subclass it is
  bool expected = true;                                    // false after the script's "not"
  IonChannel* channel = nullptr;                           // the channel whose rules hold it
  std::vector<std::unique_ptr<IonTrigger>> andConditions;  // further conditions of the rule
  std::vector<int> actions;                                // action codes, in order
  std::vector<int> actionArgs;                             // one argument per action
  std::string typeName = "-";                              // the kind's name

 protected:
  // The voltage of the channel's biobit (0 without one).
  inline float OwnerVoltage() const;
  // "NOT " when the condition is negated, else empty.
  std::string NotPrefix() const { return expected ? "" : "NOT "; }
};

// Holds while the named key is down.
class TriggerKeyboard final : public IonTrigger {
 public:
  TriggerKeyboard() : IonTrigger(TriggerKind::kKeyboard) {}
  static std::unique_ptr<TriggerKeyboard> Create(IonChannel* channel, const std::string& keyName);
  std::string Describe() const override;
  bool Test() const override;
  std::string key;  // lower case
  int keyCode = 0;  // the key's code, found when made; 0 asks by name (which reports an unknown one)
};

// Compares the channel's lock with `wanted`.
class TriggerChannelLocked final : public IonTrigger {
 public:
  TriggerChannelLocked() : IonTrigger(TriggerKind::kLocked) {}
  static std::unique_ptr<TriggerChannelLocked> Create(IonChannel* channel, bool wanted);
  std::string Describe() const override;
  bool Test() const override;
  // Test() without the virtual call (channels/TriggerChecks.h).
  inline bool Check() const;
  bool wanted = false;
};

// Compares the channel's open target (not its level) with `wanted`.
class TriggerChannelOpen final : public IonTrigger {
 public:
  TriggerChannelOpen() : IonTrigger(TriggerKind::kOpen) {}
  static std::unique_ptr<TriggerChannelOpen> Create(IonChannel* channel, bool wanted);
  std::string Describe() const override;
  bool Test() const override;
  // Test() without the virtual call (channels/TriggerChecks.h).
  inline bool Check() const;
  bool wanted = false;
};

// Holds by chance: a fixed chance, or a chance growing with the voltage
// from 0 at range.x to 1 at range.y. Every test draws one number.
class TriggerRandom final : public IonTrigger {
 public:
  TriggerRandom() : IonTrigger(TriggerKind::kRandom) {}
  // range: x the voltage (mV) where the chance is 0, y where it is 1.
  static std::unique_ptr<TriggerRandom> Create(IonChannel* channel, const Vector2* range, float chance);
  std::string Describe() const override;
  // A chance of 0 or less without a range never holds; a range whose ends
  // are equal holds above that voltage.
  bool Test() const override;
  float chance = 0.0f;
  bool hasRange = false;
  Vector2 range;
};

// Tests one of the channel's timers: its done flag, or its just-fired flag.
class TriggerTimer final : public IonTrigger {
 public:
  TriggerTimer() : IonTrigger(TriggerKind::kTimer) {}
  // Finds the channel's timer of that name or appends a new one; either way
  // it gets the duration and stops repeating.
  static std::unique_ptr<TriggerTimer> Create(IonChannel* channel, const std::string& timerName, int duration,
                                              bool justFired);
  std::string Describe() const override;
  bool Test() const override;
  // Test() without the virtual call (channels/TriggerChecks.h).
  inline bool Check() const;
  bool justFired = false;
  std::string timerName;
  int duration = 0;
  int timerIndex = 0;  // position in the channel's timers
};

// Compares the voltage of the channel's biobit with a threshold (strictly).
class TriggerVoltage final : public IonTrigger {
 public:
  TriggerVoltage() : IonTrigger(TriggerKind::kVoltage) {}
  static std::unique_ptr<TriggerVoltage> Create(IonChannel* channel, float threshold, bool above);
  std::string Describe() const override;
  bool Test() const override;
  // Test() without the virtual call (channels/TriggerChecks.h).
  inline bool Check() const;
  float threshold = 0.0f;  // mV
  bool above = false;
};

// Holds while the channel received the transmitter in this substep.
class TriggerTransmitter final : public IonTrigger {
 public:
  TriggerTransmitter() : IonTrigger(TriggerKind::kTransmitter) {}
  static std::unique_ptr<TriggerTransmitter> Create(IonChannel* channel, int transmitter);
  std::string Describe() const override;
  bool Test() const override;
  // Test() without the virtual call (channels/TriggerChecks.h).
  inline bool Check() const;
  int transmitter = 0;  // index 0..3
};
