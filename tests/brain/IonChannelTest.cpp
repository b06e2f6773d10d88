/*
 * Checks ion channels: their conductance, their gradual opening and closing, and the rules, timers
 * and transmitter masks that drive them. A rule is a chain of conditions with actions attached to
 * the last one; Update tests the rules, applies the actions, moves the open level towards the open
 * or closed target and clears the received mask. Timers belong to the channel and are shared by
 * name, and rules refer to them by index. The last tests run the channel's shortened paths beside
 * the plain ones and demand the same results.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <cstdio>
#include <nlohmann/json.hpp>
#include <random>
#include <string>
#include <tuple>
#include <vector>

#include "DynamicsKit.h"
#include "platform/InputState.h"

namespace {

// A condition that always holds (every voltage is above -1000 mV).
std::unique_ptr<IonTrigger> Always(IonChannel& c) { return TriggerVoltage::Create(&c, -1000.0f, true); }

}  // namespace

// Every test starts with a soma carrying one "leak" channel, which has no rules. A test that wants
// Update to do its work has to add a rule first.
class IonChannelTest : public DynamicsTest {
 protected:
  void SetUp() override {
    // The base set-up installs the runner that builds channels by script name, so it must run
    // before CreateByName.
    DynamicsTest::SetUp();
    soma = Soma(T(0, 0, 0));
    soma->ResetChannels(nullptr);
    channel = IonChannel::CreateByName(soma, "leak", "");
    soma->AddChannel(channel);
  }
  Biobit* soma = nullptr;
  std::shared_ptr<IonChannel> channel;
};

TEST_F(IonChannelTest, DefaultsConductanceUnitsAndNames) {
  IonChannel fresh;
  EXPECT_TRUE(fresh.IsEnabled() && fresh.IsOpen());
  EXPECT_EQ(fresh.OpenLevel(), 1.0f);
  EXPECT_EQ(fresh.GetDisplayName(), "Channel");
  fresh.SetLongName("Fast sodium");
  EXPECT_EQ(fresh.GetDisplayName(), "Fast sodium");
  EXPECT_EQ(channel->ScriptHash(), kLeakHash);
  // Script units are a thousand times the stored value: the script's 10 is kept as 0.01 and read
  // back as 10.
  EXPECT_FLOAT_EQ(channel->RawConductance(1), 0.01f);
  EXPECT_FLOAT_EQ(channel->GetConductance(1), 10.0f);
  channel->SetScale(0.5f);
  channel->SetOpenLevel(0.5f);
  // Scale and open level both multiply: 10 * 0.5 * 0.5 = 2.5.
  EXPECT_FLOAT_EQ(channel->GetEffectiveConductanceInScriptUnits(1), 2.5f);
  channel->SetEnabled(false);
  EXPECT_EQ(channel->GetEffectiveConductance(1), 0.0f);
  EXPECT_FALSE(channel->IsActive());
  // Only ions 0 and 1 exist. The call with ion 2 reports an error instead of writing past them.
  channel->SetConductance(2, 5.0f);
  EXPECT_TRUE(Logged("given invalid ion (2) or conductance (5.0) for channel"));
  // The flag picks the speed, true for opening and false for closing. Speeds are clamped to 0 to
  // 1, so 3 becomes 1 and -1 becomes 0.
  channel->SetSpeed(3.0f, true);
  channel->SetSpeed(-1.0f, false);
  EXPECT_EQ(channel->OpeningSpeed(), 1.0f);
  EXPECT_EQ(channel->ClosingSpeed(), 0.0f);
}

TEST_F(IonChannelTest, OpenLevelFollowsItsTargetAtItsSpeeds) {
  channel->AddTrigger(Always(*channel));  // a rule without actions keeps the channel running
  channel->SetOpenLevel(0.0f);
  channel->SetSpeed(0.5f, true);
  // Each update covers the speed's share of the remaining distance, so the gap halves each time.
  // The step after 0.984375 would give 0.9921875, but so close to the target the level snaps to 1,
  // otherwise it would only creep towards it.
  const float expected[] = {0.5f, 0.75f, 0.875f, 0.9375f, 0.96875f, 0.984375f, 1.0f};
  for (float level : expected) {
    channel->Update(1);
    EXPECT_FLOAT_EQ(channel->OpenLevel(), level);
  }
  channel->SetOpen(false);
  channel->Update(1);
  EXPECT_EQ(channel->OpenLevel(), 0.0f) << "closing speed 1 closes at once";
  channel->SetSpeed(0.5f, false);
  channel->SetOpen(true);
  channel->Update(1);
  channel->SetOpen(false);
  channel->Update(1);
  // One opening step brings the level to 0.5, and one closing step at the same speed takes half of
  // that away.
  EXPECT_FLOAT_EQ(channel->OpenLevel(), 0.25f);
}

TEST_F(IonChannelTest, WithoutRulesNothingRunsAndDisabledOnlyClearsMasks) {
  // The returned condition is thrown away, but creating it has already registered the timer in the
  // channel, which is what the checks below look at.
  TriggerTimer::Create(channel.get(), "t", 5, false);
  channel->SetOpenLevel(0.3f);
  channel->SetOpen(false);
  channel->SetReleased(3);
  channel->Update(1);
  EXPECT_EQ(channel->OpenLevel(), 0.3f);
  // The early exit for a channel without rules leaves even the released mask as it was.
  EXPECT_EQ(channel->Released(), 3);
  EXPECT_EQ(channel->Timers()[0]->remaining, 0);
  EXPECT_FALSE(channel->Timers()[0]->done) << "timers of a channel without rules do not run";

  channel->AddTrigger(Always(*channel))->SetActionArgs(kActionOpen, 0);
  // The added rule would open the channel if it ran. While disabled, the channel clears both masks
  // but leaves level, target and timers alone.
  channel->SetEnabled(false);
  channel->SetReceived(4);
  channel->Update(1);
  EXPECT_EQ(channel->Released(), 0);
  EXPECT_EQ(channel->Received(), 0);
  EXPECT_EQ(channel->OpenLevel(), 0.3f);
  EXPECT_FALSE(channel->IsOpen());
  EXPECT_FALSE(channel->Timers()[0]->done);
}

TEST_F(IonChannelTest, LockFreezesTheTargetButUnlockStillWorks) {
  IonTrigger* lockAndOpen = channel->AddTrigger(Always(*channel));
  channel->SetOpen(false);
  // Actions run in the order they were attached. The lock comes first, so the open after it no
  // longer changes the target.
  lockAndOpen->SetActionArgs(kActionLock, 0);
  lockAndOpen->SetActionArgs(kActionOpen, 0);
  channel->Update(1);
  EXPECT_TRUE(channel->IsLocked());
  EXPECT_FALSE(channel->IsOpen());
  // The locking rule has to go, or it would run again in the next update.
  channel->ClearRules();
  IonTrigger* unlockAndOpen = channel->AddTrigger(Always(*channel));
  // Unlocking works on a locked channel and takes effect at once, so the open that follows in the
  // same update gets through.
  unlockAndOpen->SetActionArgs(kActionUnlock, 0);
  unlockAndOpen->SetActionArgs(kActionOpen, 0);
  channel->Update(1);
  EXPECT_FALSE(channel->IsLocked());
  EXPECT_TRUE(channel->IsOpen());
}

TEST_F(IonChannelTest, EveryConditionTestsAndDescribes) {
  IonChannel& c = *channel;
  // A row gives a condition, the expected flag that may negate it, a function that puts the game
  // into the wanted state, and the result and text it should then give. The rows share one channel
  // and one soma, so their order matters: state left by one row is still there for the next.
  struct Row {
    std::unique_ptr<IonTrigger> condition;
    bool expected;
    std::function<void()> state;
    bool holds;
    std::string text;
    std::string type;
  };
  std::vector<Row> rows;
  auto add = [&](std::unique_ptr<IonTrigger> t, bool expected, std::function<void()> state, bool holds,
                 std::string text, std::string type) {
    rows.push_back({std::move(t), expected, std::move(state), holds, std::move(text), std::move(type)});
  };
  add(
      TriggerKeyboard::Create(&c, "W"), false, [] { GameInput().Clear(); }, true, "KEY 'w' NOT DOWN", "Keyboard");
  add(
      TriggerKeyboard::Create(&c, "W"), true, [] { GameInput().KeyEvent(87, true); }, true, "KEY 'w' DOWN", "Keyboard");
  add(
      TriggerChannelLocked::Create(&c, true), true, [&] { c.SetLocked(true); }, true, "LOCKED", "Locked");
  add(
      TriggerChannelLocked::Create(&c, true), false, [&] { c.SetLocked(true); }, false, "UNLOCKED", "Locked");
  // Asking for unlocked while the channel is locked fails. It has the same text as the negated
  // locked condition above.
  add(
      TriggerChannelLocked::Create(&c, false), true, [&] { c.SetLocked(true); }, false, "UNLOCKED", "Locked");
  // The condition looks at the target, not at the level: a channel told to open counts as open
  // even at level 0.
  add(
      TriggerChannelOpen::Create(&c, true), true,
      [&] {
        c.OverrideOpen(true);
        c.SetOpenLevel(0);
      },
      true, "OPENED", "Open");
  add(
      TriggerChannelOpen::Create(&c, false), true, [&] { c.OverrideOpen(true); }, false, "CLOSED", "Open");
  add(
      TriggerChannelOpen::Create(&c, false), false, [&] { c.OverrideOpen(true); }, true, "OPENED", "Open");
  add(
      TriggerRandom::Create(&c, nullptr, 1.0f), true, [] {}, true, "RANDOM 100%", "Random");
  add(
      TriggerRandom::Create(&c, nullptr, 1.0f), false, [] {}, false, "NOT RANDOM 100%", "Random");
  // With a range the chance rises in a straight line from 0 at the first voltage to 1 at the
  // second. At -70 it cannot hold, and from -40 upwards it always does, so these rows do not
  // depend on luck.
  Vector2 range{-70.0f, -40.0f};
  add(
      TriggerRandom::Create(&c, &range, 0.0f), true, [&] { soma->voltage = -70.0f; }, false,
      "RANDOM (0% at -70mV) TO (100% at -40mV)", "Random");
  add(
      TriggerRandom::Create(&c, &range, 0.0f), false, [&] { soma->voltage = -40.0f; }, false,
      "NOT RANDOM (0% at -70mV) TO (100% at -40mV)", "Random");
  add(
      TriggerRandom::Create(&c, &range, 0.0f), true, [&] { soma->voltage = 10.0f; }, true,
      "RANDOM (0% at -70mV) TO (100% at -40mV)", "Random");
  // A negative chance never holds, and the text shows it as given.
  add(
      TriggerRandom::Create(&c, nullptr, -1.0f), true, [] {}, false, "RANDOM -100%", "Random");
  // A range of no width must not divide by zero. It acts as a threshold: not at -50 itself, but
  // above it.
  Vector2 flat{-50.0f, -50.0f};
  add(
      TriggerRandom::Create(&c, &flat, 0.0f), true, [&] { soma->voltage = -50.0f; }, false,
      "RANDOM (0% at -50mV) TO (100% at -50mV)", "Random");
  add(
      TriggerRandom::Create(&c, &flat, 0.0f), true, [&] { soma->voltage = -49.0f; }, true,
      "RANDOM (0% at -50mV) TO (100% at -50mV)", "Random");
  // A new timer has neither ticked nor finished, so the negated condition holds before the first
  // update.
  add(
      TriggerTimer::Create(&c, "refractory", 40, false), false, [] {}, true, "TIMER 'refractory' (40) HASN'T TICKED",
      "Timer");
  add(
      TriggerTimer::Create(&c, "refractory", 40, true), true, [] {}, false, "TIMER 'refractory' (40) TICKED", "Timer");
  // The comparison is strict, so a voltage equal to the threshold does not hold. The text cuts
  // -50.5 to -50, but the test uses the full value.
  add(
      TriggerVoltage::Create(&c, -50.5f, true), true, [&] { soma->voltage = -50.5f; }, false, "VOLTAGE ABOVE -50mV",
      "Voltage");
  add(
      TriggerVoltage::Create(&c, -50.0f, true), true, [&] { soma->voltage = -49.9f; }, true, "VOLTAGE ABOVE -50mV",
      "Voltage");
  add(
      TriggerVoltage::Create(&c, -50.0f, false), true, [&] { soma->voltage = -50.0f; }, false, "VOLTAGE BELOW -50mV",
      "Voltage");
  // Negating turns ABOVE into BELOW in the text and flips the result, so -60 holds here.
  add(
      TriggerVoltage::Create(&c, -50.0f, true), false, [&] { soma->voltage = -60.0f; }, true, "VOLTAGE BELOW -50mV",
      "Voltage");
  // Transmitter n is bit 1 << n of the mask, so glutamate (0) is 1, GABA (1) is 2 and serotonin
  // (3) would be 8.
  add(
      TriggerTransmitter::Create(&c, 0), true, [&] { c.SetReceived(1); }, true, "GLUTAMATE PRESENT", "Transmitter");
  add(
      TriggerTransmitter::Create(&c, 3), false, [&] { c.SetReceived(1); }, true, "SEROTONIN ABSENT", "Transmitter");
  add(
      TriggerTransmitter::Create(&c, 1), true, [&] { c.SetReceived(2); }, true, "GABA PRESENT", "Transmitter");
  EXPECT_EQ(TriggerRandom::Create(&c, nullptr, 0.25f)->Describe(), "RANDOM 25%");
  for (auto& row : rows) {
    row.condition->expected = row.expected;
    // The state is set right before the checks and not while the table is built, where later rows
    // would overwrite it.
    row.state();
    EXPECT_EQ(row.condition->Describe(), row.text);
    EXPECT_EQ(row.condition->typeName, row.type);
    EXPECT_EQ(row.condition->Holds(), row.holds) << row.text;
  }
}

TEST_F(IonChannelTest, EveryActionAndItsName) {
  const std::string names[] = {"Close", "Open", "Reset timer", "Release transmitter", "Lock", "Unlock"};
  for (int code = 0; code < 6; ++code) EXPECT_EQ(ChannelRuleActionName(code), names[code]);
  EXPECT_EQ(ChannelRuleActionName(6), "");
  EXPECT_EQ(ChannelRuleActionName(-1), "");

  // The condition is kept out of the rules; it only creates the timer and supplies its index for
  // the reset action.
  auto timerCondition = TriggerTimer::Create(channel.get(), "t", 40, false);
  IonTrigger* rule = channel->AddTrigger(Always(*channel));
  rule->SetActionArgs(kActionClose, 0);
  // Both releases belong to one rule and add up in the mask: 1 << 2 and 1 << 3 give 12.
  rule->SetActionArgs(kActionReleaseTransmitter, 2);
  rule->SetActionArgs(kActionReleaseTransmitter, 3);
  rule->SetActionArgs(kActionResetTimer, timerCondition->timerIndex);
  channel->Update(1);
  EXPECT_FALSE(channel->IsOpen());
  EXPECT_EQ(channel->Released(), 4 | 8);
  EXPECT_EQ(channel->GetReleasedTransmitters(), 4 | 8);
  const Timer& timer = *channel->Timers()[0];
  // The bounds leave room for the timer being counted down in the same update as the reset, so the
  // order of the two is not pinned here.
  EXPECT_GE(timer.remaining, 38);
  EXPECT_LE(timer.remaining, 40);
  EXPECT_FALSE(timer.done);
  // The released mask holds for one substep only.
  channel->ClearRules();
  // A rule without actions is enough to make the channel run, which clears the mask from the
  // update before.
  channel->AddTrigger(Always(*channel));
  channel->Update(1);
  EXPECT_EQ(channel->Released(), 0);
}

TEST_F(IonChannelTest, RulesGroupConditionsUntilAnActionIsAttached) {
  channel->SetOpen(false);
  auto a = TriggerVoltage::Create(channel.get(), -60.0f, true);
  auto b = TriggerTransmitter::Create(channel.get(), 0);
  // AddTrigger joins a condition to the last rule as long as that rule has no action. The
  // transmitter condition therefore becomes an and-condition of the voltage, and the action
  // attached to it closes the group, so the third condition starts a new rule.
  channel->AddTrigger(std::move(a));
  IonTrigger* last = channel->AddTrigger(std::move(b));
  last->SetActionArgs(kActionOpen, 0);
  channel->AddTrigger(TriggerTransmitter::Create(channel.get(), 2));
  ASSERT_EQ(channel->Rules().size(), 2u);
  EXPECT_EQ(channel->Rules()[0]->andConditions.size(), 1u);
  // The sensed mask covers the conditions of all rules, and-conditions included: bit 0 and bit 2.
  EXPECT_EQ(channel->GetSensedTransmitters(), 1 | 4);

  struct Case {
    float voltage;
    int received;
    bool opens;
  };
  // Both conditions must hold: the first case fails on voltage, the second on glutamate, and only
  // the third opens.
  for (const Case& k : {Case{-70.0f, 1, false}, Case{-50.0f, 0, false}, Case{-50.0f, 1, true}}) {
    channel->SetOpen(false);
    soma->voltage = k.voltage;
    // The mask is used up by each update, so it has to be set again before every one.
    channel->SetReceived(k.received);
    channel->Update(1);
    EXPECT_EQ(channel->IsOpen(), k.opens) << k.voltage << " " << k.received;
    EXPECT_EQ(channel->Received(), 0);
  }
}

TEST_F(IonChannelTest, RulesChangedAfterTheChannelRanTakeEffect) {
  IonTrigger* rule = channel->AddTrigger(Always(*channel));
  channel->Update(1);
  EXPECT_TRUE(channel->IsOpen());
  // An action attached to a rule that already ran.
  rule->SetActionArgs(kActionClose, 0);
  channel->Update(1);
  EXPECT_FALSE(channel->IsOpen());
  // An and-condition added to it carries the rule's actions from now on:
  // it has none yet, so the rule closes nothing.
  channel->SetOpen(true);
  IonTrigger* gaba = rule->AddCondition(TriggerTransmitter::Create(channel.get(), 1));
  // GABA (bit 1, so 2) makes the whole rule hold. That it still closes nothing shows that the
  // close on the first condition is no longer used.
  channel->SetReceived(2);
  channel->Update(1);
  EXPECT_TRUE(channel->IsOpen());
  gaba->SetActionArgs(kActionClose, 0);
  // No GABA is set here, as the update before cleared the mask, so the rule fails even with its
  // new action.
  channel->Update(1);
  EXPECT_TRUE(channel->IsOpen()) << "the rule waits for GABA";
  channel->SetReceived(2);
  channel->Update(1);
  EXPECT_FALSE(channel->IsOpen());

  // A rule made for another channel tests and acts on that channel.
  IonChannel other;
  other.SetOpen(false);
  // Both channels start closed, so an action that reached the wrong one would show.
  channel->SetOpen(false);
  channel->AddTrigger(TriggerChannelOpen::Create(&other, false))->SetActionArgs(kActionOpen, 0);
  channel->Update(1);
  EXPECT_TRUE(other.IsOpen());
  EXPECT_FALSE(channel->IsOpen());
}

TEST_F(IonChannelTest, TimersFireOnceAndAreSharedByName) {
  auto justFired = TriggerTimer::Create(channel.get(), "beat", 3, true);
  // The same name finds the existing timer, so both conditions share one index. The flag tells
  // them apart: true holds only in the update in which the timer fires, false holds for as long as
  // it is finished.
  auto done = TriggerTimer::Create(channel.get(), "beat", 3, false);
  ASSERT_EQ(channel->Timers().size(), 1u);
  EXPECT_EQ(justFired->timerIndex, done->timerIndex);
  EXPECT_FALSE(channel->Timers()[0]->repeat);
  // Without a rule the channel would not advance its timers.
  channel->AddTrigger(Always(*channel));
  int justFiredCount = 0, doneCount = 0;
  for (int i = 0; i < 10; ++i) {
    channel->Update(1);
    justFiredCount += justFired->Holds() ? 1 : 0;
    doneCount += done->Holds() ? 1 : 0;
  }
  EXPECT_EQ(justFiredCount, 1) << "a new timer fires in its first update";
  EXPECT_EQ(doneCount, 10);

  // A reset for that name restarts it for both conditions: it fires again once.
  IonTrigger* reset = channel->AddTrigger(TriggerVoltage::Create(channel.get(), 0.0f, true));
  reset->SetActionArgs(kActionResetTimer, justFired->timerIndex);
  soma->voltage = 5.0f;
  channel->Update(1);
  EXPECT_FALSE(done->Holds());
  // Back below the threshold, the rule stops restarting the timer, which can then run out.
  soma->voltage = -70.0f;
  justFiredCount = 0;
  for (int i = 0; i < 10; ++i) {
    channel->Update(1);
    justFiredCount += justFired->Holds() ? 1 : 0;
  }
  EXPECT_EQ(justFiredCount, 1);
}

// The first timer lives inside the channel, the others apart: positions,
// names and addresses must hold across both, and a cleared list starts anew.
TEST_F(IonChannelTest, ChannelTimersKeepOrderNamesAndAddresses) {
  ChannelTimers& timers = channel->Timers();
  std::vector<Timer*> made;
  for (const char* name : {"a", "b", "c"}) {
    // The returned addresses are kept, and the checks below ask that adding further timers does
    // not move the earlier ones.
    made.push_back(CreateNamedTimer(7, timers, name));
    ASSERT_NE(made.back(), nullptr);
  }
  // A duplicate name yields null and leaves the existing timer as it is; its countdown stays 7 and
  // does not become 9.
  EXPECT_EQ(CreateNamedTimer(9, timers, "b"), nullptr) << "a name already there is not added again";
  ASSERT_EQ(timers.size(), 3u);
  std::vector<Timer*> walked;
  for (Timer* timer : timers) walked.push_back(timer);
  EXPECT_EQ(walked, made);
  for (size_t i = 0; i < 3; ++i) EXPECT_EQ(timers[i], made[i]);
  EXPECT_EQ(timers.front(), made[0]);
  EXPECT_EQ(timers.back(), made[2]);
  EXPECT_EQ(FindTimer(timers, "c"), made[2]);
  EXPECT_EQ(FindTimer(timers, "d"), nullptr);
  EXPECT_EQ(made[1]->name, "b");
  EXPECT_EQ(made[1]->remaining, 7);

  timers.clear();
  EXPECT_TRUE(timers.empty());
  EXPECT_EQ(FindTimer(timers, "a"), nullptr);
  auto fresh = std::make_unique<Timer>();
  fresh->name = "e";
  // This timer takes the first place again, the one inside the channel that held "a" with a
  // countdown of 7, so the checks look for leftovers there.
  timers.push_back(std::move(fresh));
  ASSERT_EQ(timers.size(), 1u);
  EXPECT_EQ(timers[0]->name, "e");
  EXPECT_EQ(timers[0]->remaining, 0) << "nothing of the cleared timers is left";
  EXPECT_EQ(timers[0]->duration, Timer().duration);
}

// The channel advances its timers itself: it must leave each exactly as the
// game's own countdown would, whatever its flags (a body part may pause,
// rewind or mark a channel's timer).
TEST_F(IonChannelTest, ChannelTimersAdvanceLikeTheGameCountdown) {
  // The rule is needed because a channel without rules leaves its timers alone.
  channel->AddTrigger(Always(*channel));
  channel->Rules().back()->SetActionArgs(kActionOpen, 0);
  channel->Timers().push_back(std::make_unique<Timer>());
  Timer& inChannel = *channel->Timers().back();
  // The lowest countdown is one above the smallest int, where subtracting a step of 2 would
  // overflow, and the longest duration is the largest int. Both ways of counting have to agree
  // there too.
  for (int32_t remaining : {-4, 0, 1, 2, 5, INT32_MIN + 1}) {
    for (int32_t duration : {0, 3, INT32_MAX}) {
      // The three bits run through all combinations of repeat, paused and done.
      for (int flags = 0; flags < 8; ++flags) {
        for (int step : {0, 1, 2}) {
          Timer alone;
          alone.remaining = remaining;
          alone.duration = duration;
          alone.repeat = (flags & 1) != 0;
          alone.paused = (flags & 2) != 0;
          alone.done = (flags & 4) != 0;
          // Starting with fired set shows whether each path clears it or leaves it, which must be
          // the same in both.
          alone.fired = true;
          // The fields are copied into the existing timer, so the channel keeps working on the
          // object it already has.
          inChannel.remaining = alone.remaining;
          inChannel.duration = alone.duration;
          inChannel.repeat = alone.repeat;
          inChannel.paused = alone.paused;
          inChannel.done = alone.done;
          inChannel.fired = alone.fired;
          // The timer outside the channel is the reference; both get the same step.
          alone.Update(step);
          channel->Update(step);
          SCOPED_TRACE(::testing::Message() << "remaining " << remaining << " duration " << duration << " flags "
                                            << flags << " step " << step);
          EXPECT_EQ(inChannel.remaining, alone.remaining);
          EXPECT_EQ(inChannel.done, alone.done);
          EXPECT_EQ(inChannel.fired, alone.fired);
        }
      }
    }
  }
}

TEST_F(IonChannelTest, TransmitterMasksAndTheirErrors) {
  // 5 is 1 + 4, so bits 0 and 2 are set: glutamate and noradrenaline.
  auto names = TransmitterNamesInMask(5);
  EXPECT_EQ(names, (std::vector<std::string>{"Glutamate", "Noradrenaline"}));
  EXPECT_EQ(TransmitterName(4), "nil");
  // Bit 1 is already set in 2, so adding transmitter 1 again changes nothing.
  EXPECT_EQ(AddTransmitter(2, 1), 2);
  EXPECT_EQ(AddTransmitter(0, 3), 8);
  // Valid transmitters are 0 to 3. An invalid one is logged and leaves the mask as given, and
  // checking for one answers false even when all the bits are set.
  EXPECT_EQ(AddTransmitter(1, 4), 1);
  EXPECT_TRUE(Logged("tried to add invalid transmitter 4"));
  EXPECT_FALSE(HasTransmitter(255, -1));
  EXPECT_TRUE(Logged("tried to check for invalid transmitter -1"));
  std::vector<std::pair<std::string, float>> defined;
  RegisterTransmitterConstants([&](const std::string& n, float v) { defined.emplace_back(n, v); });
  ASSERT_EQ(defined.size(), 4u);
  EXPECT_EQ(defined[1], std::make_pair(std::string("gaba"), 1.0f));
  EXPECT_EQ(defined[3], std::make_pair(std::string("serotonin"), 3.0f));
}

TEST_F(IonChannelTest, ChannelScriptTableWritesEachScriptOnceByHash) {
  Biobit* other = Soma(T(2, -2, 0));
  other->AddChannel(IonChannel::CreateByName(other, "leak", ""));
  other->AddChannel(IonChannel::CreateByName(other, "syn_pre", ""));
  // No script is known for this hash. The channel keeps the number, but the table leaves it out
  // and logs an error.
  auto lost = IonChannel::CreateByHash(other, 999, "");
  other->AddChannel(lost);
  nlohmann::ordered_json table = SaveChannelScripts(brain);
  // Two leak channels and one syn_pre give two entries, ordered by hash: 501 comes before 504
  // although the soma's leak was added first.
  ASSERT_EQ(table.size(), 2u);
  EXPECT_EQ(table[0]["hash"], kSynPreHash);
  EXPECT_EQ(table[0]["script"], "source of syn_pre");
  EXPECT_EQ(table[1]["hash"], kLeakHash);
  EXPECT_EQ(lost->ScriptHash(), 999);
  EXPECT_TRUE(Logged("ERROR: no cached channel script with hash 999; it is not saved"));
}

// The channel runs its rules from a folded, flat copy and skips them where
// they would change nothing; rules that name another channel run through
// their objects. Random rule lists, run both ways over the same voltages,
// masks, random draws and changes of lock and target from outside, must
// leave the channels alike after every substep. The programs after the
// first 300 test only voltages, the first timer (of durations down to -1)
// and transmitters, and mostly restart the first timer, as rules that the
// channel runs from a table do.
TEST_F(IonChannelTest, CompiledRulesActExactlyAsTheirObjects) {
  // A fixed seed makes the same programs on every run, so a failing program number can be
  // reproduced.
  std::mt19937 pick(11);
  auto below = [&pick](int n) { return static_cast<int>(pick() % static_cast<unsigned>(n)); };
  // NaN is last on purpose: thresholds draw from the first nine entries and are never NaN, while
  // the input voltages draw from all ten. The tabled programs use entries 2 and 7, which are -60
  // and 20.
  const float voltages[] = {-80.0f, -65.0f, -60.0f, -55.0f, -20.0f, 0.0f, -0.0f, 20.0f, 40.0f, NAN};
  // One call of a channel script: a condition (kind < 7) or an action.
  struct Call {
    // Kinds 0 to 6 are conditions and 7 upwards are actions, the action code being kind - 7. What
    // a and b mean depends on the kind.
    int kind, a, b;
    float threshold;
  };
  for (int program = 0; program < 900; ++program) {
    const bool tabled = program >= 300;
    // Mostly restarts and timer tests, on two voltages.
    const int tableKinds[] = {0, 1, 1, 2, 6};
    const int tableActions[] = {kActionResetTimer, kActionClose, kActionOpen, kActionReleaseTransmitter, kActionUnlock};
    std::vector<Call> calls;
    const int rules = 1 + below(4);
    for (int r = 0; r < rules; ++r) {
      // This gives one to three conditions per rule, so an action always has a condition to hang
      // on.
      for (int c = below(3); c >= 0; --c) {
        calls.push_back(tabled ? Call{tableKinds[below(5)], below(4), below(2), voltages[2 + below(2) * 5]}
                               : Call{below(7), below(4), below(2), voltages[below(9)]});
      }
      // Tabled rules get one or two actions. The others get none to three, and a rule with none
      // takes in the conditions of the next one.
      for (int a = tabled ? 1 + below(2) : below(4); a > 0; --a) {
        // Outside the tabled programs the argument runs from -1 to 4, so timer indices and
        // transmitters that do not exist are tried as well.
        calls.push_back({7 + (tabled ? tableActions[below(5)] : below(6)), tabled ? below(2) : below(6) - 1, 0, 0.0f});
      }
    }
    auto build = [&](IonChannel& c) {
      // Creating the timers before any rule fixes their indices: "a" is 0 and "b" is 1.
      CreateNamedTimer(2, c.Timers(), "a");
      CreateNamedTimer(3, c.Timers(), "b");
      c.SetSpeed(0.5f, true);
      c.SetSpeed(0.3f, false);
      c.OverrideOpen(program % 2 == 0);
      // The level starts at its target, so a channel begins at rest either fully open or fully
      // closed.
      c.SetOpenLevel(c.IsOpen() ? 1.0f : 0.0f);
      std::unique_ptr<IonTrigger> t;
      for (const Call& call : calls) {
        switch (call.kind) {
          case 0: t = TriggerVoltage::Create(&c, call.threshold, call.b == 1); break;
          case 1:
            if (tabled) {
              t = TriggerTimer::Create(&c, "a", call.a - 1, call.b == 1);
            } else {
              t = TriggerTimer::Create(&c, call.a % 2 ? "a" : "b", 2 + call.a, call.b == 1);
            }
            break;
          case 2: t = TriggerTransmitter::Create(&c, call.a); break;
          case 3: t = TriggerChannelLocked::Create(&c, call.b == 1); break;
          case 4: t = TriggerChannelOpen::Create(&c, call.b == 1); break;
          case 5: t = TriggerRandom::Create(&c, nullptr, 0.5f); break;
          case 6:
            t = TriggerVoltage::Create(&c, call.threshold, call.b == 1);
            t->expected = false;
            break;
          default: break;
        }
        if (call.kind < 7) {
          // For the other conditions a = 3 negates the test; kind 6 has already been negated where
          // it was made.
          if (call.kind != 6 && call.a == 3) t->expected = false;
          c.AddTrigger(std::move(t));
        } else {
          // Actions belong to the last condition of the last rule, so the chain of and-conditions
          // is followed to its end.
          IonTrigger* holder = c.Rules().back().get();
          while (!holder->andConditions.empty()) holder = holder->andConditions.back().get();
          const int action = call.kind - 7;
          int argument = 0;
          if (action == kActionResetTimer) argument = call.a;
          if (action == kActionReleaseTransmitter) argument = call.a + 1;
          holder->SetActionArgs(action, argument);
        }
      }
    };
    // The inputs of each substep: a voltage, a received mask, sometimes a
    // disabled channel, sometimes a lock or target set from outside.
    std::vector<std::tuple<float, int, bool, int>> inputs;
    // Voltages at, just under and just over the thresholds.
    const float offsets[] = {-0.5f, 0.0f, 0.0f, 0.5f};
    // The inputs are drawn once and used by both runs. Half of the offsets are 0, so voltages
    // often sit exactly on a threshold, where strict and loose comparisons differ.
    for (int s = 0; s < 60; ++s) {
      inputs.emplace_back(voltages[below(10)] + offsets[below(4)], below(5) == 0 ? below(16) : 0, below(20) != 0,
                          below(6) == 0 ? 1 + below(4) : 0);
    }
    auto run = [&](bool byObjects) {
      Biobit owner;
      IonChannel c;
      c.Init(&owner);
      IonChannel other;
      if (byObjects) {
        // A first rule of another channel (that never holds) sends the rules through their objects.
        c.AddTrigger(TriggerVoltage::Create(&other, 1000.0f, true))->SetActionArgs(kActionLock, 0);
      } else {
        // The same rule, which also never holds, keeps both lists equally long. It carries an
        // action so that the first condition from build starts a rule of its own.
        c.AddTrigger(TriggerVoltage::Create(&c, 1000.0f, true))->SetActionArgs(kActionLock, 0);
      }
      build(c);
      // Both runs draw from the same sequence. If one tested a random condition more or less often
      // than the other, its later draws would shift and the traces would part.
      GameRandom::SetSeed(3);
      std::vector<std::string> trace;
      for (const auto& [voltage, received, enabled, poke] : inputs) {
        owner.voltage = voltage;
        c.SetReceived(received);
        c.SetEnabled(enabled);
        // A poke of 1 or 2 locks or unlocks from outside, 3 or 4 sets the target to open or
        // closed, and 0 does nothing.
        if (poke == 1 || poke == 2) c.SetLocked(poke == 1);
        if (poke == 3 || poke == 4) c.OverrideOpen(poke == 3);
        c.Update(1);
        char line[160];
        // The level is printed as an exact hexadecimal float, so a difference in the last bit is
        // not hidden by rounding.
        std::snprintf(line, sizeof line, "open %d locked %d level %a released %d received %d", c.IsOpen(), c.IsLocked(),
                      static_cast<double>(c.OpenLevel()), c.Released(), c.Received());
        std::string text = line;
        for (const auto& timer : c.Timers()) {
          // The timers are part of the trace because a wrong restart may not reach the channel's
          // state until many substeps later.
          text += " " + std::to_string(timer->remaining) + (timer->done ? "d" : "") + (timer->fired ? "f" : "");
        }
        trace.push_back(text);
      }
      return trace;
    };
    ASSERT_EQ(run(false), run(true)) << "program " << program;
  }
}
