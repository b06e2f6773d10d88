/*
 * TestNow picks the subclass from kind and calls its Check or Test directly, reading the channel's
 * current state. The virtual Test functions of the subclasses with a Check call that same Check,
 * so both ways give one answer. The bodies are inline, so a source that calls TestNow has to
 * include this header.
 */
#pragma once
// The conditions' tests without virtual calls, for the channel's substep.
#include "brain/Biobit.h"
#include "brain/channels/IonChannel.h"
#include "brain/channels/IonTrigger.h"
#include "brain/channels/Transmitters.h"

inline float IonTrigger::OwnerVoltage() const { return channel && channel->Owner() ? channel->Owner()->voltage : 0.0f; }

// Without a channel the result is false for either value of wanted.
inline bool TriggerChannelLocked::Check() const { return channel && channel->IsLocked() == wanted; }

inline bool TriggerChannelOpen::Check() const { return channel && channel->IsOpen() == wanted; }

inline bool TriggerTimer::Check() const {
  // The position is checked on each test, so a condition without a matching timer is simply false.
  if (!channel || timerIndex < 0 || static_cast<size_t>(timerIndex) >= channel->Timers().size()) return false;
  const Timer& timer = *channel->Timers()[static_cast<size_t>(timerIndex)];
  return justFired ? timer.fired : timer.done;
}

inline bool TriggerVoltage::Check() const {
  float v = OwnerVoltage();
  // Strict both ways: at exactly the threshold neither direction holds.
  return above ? v > threshold : v < threshold;
}

inline bool TriggerTransmitter::Check() const {
  if (!channel) return false;
  if (transmitter >= 0 && transmitter < kTransmitterCount) return (channel->Received() & (1 << transmitter)) != 0;
  return HasTransmitter(channel->Received(), transmitter);  // logs the bad index
}

inline bool IonTrigger::TestNow() const {
  // The casts are valid because each subclass passes its own kind to the constructor and kind is
  // const. A new kind needs a case here, or it takes the virtual call at the end.
  switch (kind) {
    case TriggerKind::kVoltage: return static_cast<const TriggerVoltage*>(this)->Check();
    case TriggerKind::kTimer: return static_cast<const TriggerTimer*>(this)->Check();
    case TriggerKind::kTransmitter: return static_cast<const TriggerTransmitter*>(this)->Check();
    case TriggerKind::kLocked: return static_cast<const TriggerChannelLocked*>(this)->Check();
    case TriggerKind::kOpen: return static_cast<const TriggerChannelOpen*>(this)->Check();
    case TriggerKind::kKeyboard: return static_cast<const TriggerKeyboard*>(this)->Test();
    case TriggerKind::kRandom: return static_cast<const TriggerRandom*>(this)->Test();
  }
  return Test();
}
