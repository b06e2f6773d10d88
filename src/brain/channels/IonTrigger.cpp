/*
 * Builds, words and runs the rules of an ion channel. A rule starts at one condition: Evaluate
 * tests it, then its and-conditions in order, and when all hold RunActions changes the channel's
 * open target, lock, timers or released transmitters. Adding a condition returns that condition,
 * and actions belong on the one added last, because that is where RunActions looks for them. The
 * Create functions fill in a condition and bind it to its channel. The Describe functions fold the
 * negation held in expected into the text.
 */
#include "brain/channels/IonTrigger.h"

#include <algorithm>
#include <cctype>

#include "app/Key.h"
#include "app/TextUtils.h"
#include "brain/Biobit.h"
#include "brain/channels/IonChannel.h"
#include "brain/channels/TriggerChecks.h"
#include "brain/channels/Transmitters.h"
#include "platform/InputState.h"
#include "platform/data/Numbers.h"
#include "platform/Random.h"

namespace {

// Numbers in rule texts are whole, truncated toward zero.
std::string Whole(float value) { return std::to_string(ToIntChecked(value)); }

}  // namespace

// ---- IonTrigger ----

IonTrigger* IonTrigger::AddCondition(std::unique_ptr<IonTrigger> condition) {
  // A null condition is ignored and null comes back, so a caller that chains on the result has to
  // check it.
  if (!condition) return nullptr;
  if (channel) channel->RulesChanged();
  andConditions.push_back(std::move(condition));
  return andConditions.back().get();
}

// Both lists grow together, so an action and its argument share one index. Attach actions after
// the last AddCondition: those on a condition that later gets and-conditions are not the ones
// RunActions reads.
void IonTrigger::SetActionArgs(int action, int argument) {
  if (channel) channel->RulesChanged();
  actions.push_back(action);
  actionArgs.push_back(argument);
}

// With expected false the result is turned round: a negated random condition of 30% holds in about
// 70% of tests, and a negated condition whose test fails for lack of a channel holds.
bool IonTrigger::Holds() const { return TestNow() == expected; }

bool IonTrigger::AllConditionsHold() const {
  // The early stop also decides how many random numbers are drawn: a random condition behind a
  // failing one draws none.
  for (const auto& c : andConditions) {
    if (!c->Holds()) return false;
  }
  return true;
}

void IonTrigger::Evaluate() {
  if (!Holds()) return;
  if (!AllConditionsHold()) return;
  RunActions();
}

// With and-conditions B and then C on this condition the holder is C; if C had conditions of its
// own, the walk would go on to the last of those.
const IonTrigger* IonTrigger::ActionHolder() const {
  const IonTrigger* current = this;
  while (!current->andConditions.empty()) current = current->andConditions.back().get();
  return current;
}

// Tests nothing itself; Evaluate has done that. The actions come from the holder, but they act on
// the channel of the condition the call started at.
void IonTrigger::RunActions() {
  const IonTrigger* holder = ActionHolder();
  IonChannel* c = channel;
  if (!c) return;
  for (size_t i = 0; i < holder->actions.size(); ++i) {
    // An action without a stored argument runs with 0.
    int argument = i < holder->actionArgs.size() ? holder->actionArgs[i] : 0;
    switch (holder->actions[i]) {
      case kActionClose: c->SetOpen(false); break;
      case kActionOpen: c->SetOpen(true); break;
      case kActionResetTimer:
        if (argument >= 0 && static_cast<size_t>(argument) < c->Timers().size()) {
          Timer& timer = *c->Timers()[static_cast<size_t>(argument)];
          // The restart time varies by up to five percent, so timers of equal duration drift
          // apart. A draw of 0.5 gives a factor of 0.975, and a duration of 1000 restarts at about
          // 975.
          float f = std::clamp(0.95f + GameRandom::Next() * 0.05f, 0.0f, 1.0f);
          timer.remaining = ToIntChecked(static_cast<float>(timer.duration) * f);
          // Truncation can leave nothing to run: a duration of 1 with a factor below 1 becomes 0,
          // and the timer counts as done at once.
          timer.done = timer.remaining <= 0;
        }
        break;
      case kActionReleaseTransmitter: c->ReleaseTransmitter(argument); break;
      case kActionLock: c->SetLocked(true); break;
      case kActionUnlock: c->SetLocked(false); break;
      default: break;
    }
  }
}

// ---- kinds ----

std::unique_ptr<TriggerKeyboard> TriggerKeyboard::Create(IonChannel* channel, const std::string& keyName) {
  auto t = std::make_unique<TriggerKeyboard>();
  t->typeName = "Keyboard";
  t->channel = channel;
  t->key = LowerCase(keyName);
  // The name is resolved once here, so that a test with a known key needs no lookup by name.
  t->keyCode = KeyCodeForName(t->key);
  return t;
}

std::string TriggerKeyboard::Describe() const { return "KEY '" + key + "' " + (expected ? "DOWN" : "NOT DOWN"); }

bool TriggerKeyboard::Test() const { return keyCode > 0 ? GameInput().Down(keyCode) : Key::DownByName(key); }

std::unique_ptr<TriggerChannelLocked> TriggerChannelLocked::Create(IonChannel* channel, bool wanted) {
  auto t = std::make_unique<TriggerChannelLocked>();
  t->typeName = "Locked";
  t->channel = channel;
  t->wanted = wanted;
  return t;
}

// Two negatives cancel: wanted false with expected false means "not unlocked" and reads LOCKED.
std::string TriggerChannelLocked::Describe() const { return expected == wanted ? "LOCKED" : "UNLOCKED"; }

bool TriggerChannelLocked::Test() const { return Check(); }

std::unique_ptr<TriggerChannelOpen> TriggerChannelOpen::Create(IonChannel* channel, bool wanted) {
  auto t = std::make_unique<TriggerChannelOpen>();
  t->typeName = "Open";
  t->channel = channel;
  t->wanted = wanted;
  return t;
}

std::string TriggerChannelOpen::Describe() const { return expected == wanted ? "OPENED" : "CLOSED"; }

bool TriggerChannelOpen::Test() const { return Check(); }

std::unique_ptr<TriggerRandom> TriggerRandom::Create(IonChannel* channel, const Vector2* range, float chance) {
  auto t = std::make_unique<TriggerRandom>();
  t->typeName = "Random";
  t->channel = channel;
  t->chance = chance;
  if (range) {
    t->hasRange = true;
    t->range = *range;
  }
  return t;
}

std::string TriggerRandom::Describe() const {
  // Follows the precedence in Test: a positive chance hides the range. A chance of 0.25 reads
  // "RANDOM 25%".
  if (chance > 0.0f || !hasRange) return NotPrefix() + "RANDOM " + Whole(chance * 100.0f) + "%";
  return NotPrefix() + "RANDOM (0% at " + Whole(range.x) + "mV) TO (100% at " + Whole(range.y) + "mV)";
}

bool TriggerRandom::Test() const {
  // Drawn before any branch, so each test uses up exactly one number whichever way it ends.
  float r = GameRandom::Next();
  if (chance > 0.0f) return chance > r;
  if (!hasRange) return false;
  float v = OwnerVoltage();
  // Equal ends make a step at that voltage instead of a division by zero.
  if (range.y == range.x) return v > range.x;
  // With a range of -70 to -50 and a voltage of -55 the fraction is 15 / 20 = 0.75, so the
  // condition holds for draws below 0.75. Voltages outside the range need no clamping: the
  // fraction falls below 0 or rises above 1. Swapped ends work too, the chance then growing as the
  // voltage falls.
  return (v - range.x) / (range.y - range.x) > r;
}

std::unique_ptr<TriggerTimer> TriggerTimer::Create(IonChannel* channel, const std::string& timerName, int duration,
                                                   bool justFired) {
  auto t = std::make_unique<TriggerTimer>();
  t->typeName = "Timer";
  t->channel = channel;
  t->justFired = justFired;
  t->timerName = timerName;
  t->duration = duration;
  if (channel) {
    // Timers are shared by name within a channel: a second condition naming the same timer reuses
    // it, and its duration replaces the earlier one.
    Timer* timer = FindTimer(channel->Timers(), timerName);
    if (!timer) {
      // A new timer has nothing left to run: its first update fires it.
      auto fresh = std::make_unique<Timer>();
      fresh->name = timerName;
      channel->Timers().push_back(std::move(fresh));
      // Read back from the list, because the move has left fresh empty.
      timer = channel->Timers().back();
    }
    timer->duration = duration;
    timer->repeat = false;
    // The condition keeps a position, not a pointer, so the order of the channel's timers must
    // stay as it is while rules refer to them.
    for (size_t i = 0; i < channel->Timers().size(); ++i) {
      if (channel->Timers()[i] == timer) t->timerIndex = static_cast<int>(i);
    }
  }
  return t;
}

std::string TriggerTimer::Describe() const {
  return "TIMER '" + timerName + "' (" + std::to_string(duration) + ") " + (expected ? "TICKED" : "HASN'T TICKED");
}

bool TriggerTimer::Test() const { return Check(); }

std::unique_ptr<TriggerVoltage> TriggerVoltage::Create(IonChannel* channel, float threshold, bool above) {
  auto t = std::make_unique<TriggerVoltage>();
  t->typeName = "Voltage";
  t->channel = channel;
  t->threshold = threshold;
  t->above = above;
  return t;
}

std::string TriggerVoltage::Describe() const {
  return std::string("VOLTAGE") + (expected == above ? " ABOVE " : " BELOW ") + Whole(threshold) + "mV";
}

bool TriggerVoltage::Test() const { return Check(); }

std::unique_ptr<TriggerTransmitter> TriggerTransmitter::Create(IonChannel* channel, int transmitter) {
  auto t = std::make_unique<TriggerTransmitter>();
  t->typeName = "Transmitter";
  t->channel = channel;
  t->transmitter = transmitter;
  return t;
}

std::string TriggerTransmitter::Describe() const {
  std::string name = TransmitterName(transmitter);
  // The character goes through unsigned char because toupper is undefined for negative values
  // other than EOF.
  std::transform(name.begin(), name.end(), name.begin(),
                 [](unsigned char ch) { return static_cast<char>(std::toupper(ch)); });
  return name + (expected ? " PRESENT" : " ABSENT");
}

bool TriggerTransmitter::Test() const { return Check(); }
