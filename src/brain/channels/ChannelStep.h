#pragma once
// A channel's substep, inline: the biobit's loop over its channels and the
// channel's own update compile into one loop, with no call per channel.
#include <algorithm>
#include <cstdint>
#include <memory>
#include <vector>
#if defined(__SSE2__)
#include <emmintrin.h>
#endif

#include "app/time/Timer.h"
#include "brain/Biobit.h"
#include "brain/channels/IonChannel.h"
#include "brain/channels/IonTrigger.h"
#include "brain/channels/Transmitters.h"
#include "platform/InputState.h"
#include "platform/PlatformState.h"
#include "platform/data/Numbers.h"
#include "platform/Random.h"

namespace channel_step {

// Timer::Update for a whole step of zero or more, kept here so the substep
// makes no call per timer.
inline void StepTimer(Timer& timer, int step) {
  if (timer.remaining > 0 && !timer.paused) {
    timer.remaining -= step;  // remaining > 0, so this cannot overflow
    timer.done = false;
  }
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

// The "Reset timer" action: remaining = duration x a factor from 0.95 to 1,
// truncated.
inline void RestartTimer(Timer& timer) {
  // The shared generator's draw, inline.
  const float f = std::clamp(0.95f + GameRandom::NextOf(PlatformState::Current().randomSeed) * 0.05f, 0.0f, 1.0f);
  const float remaining = static_cast<float>(timer.duration) * f;
  // Inside the int range the conversion is a plain truncation.
  timer.remaining = remaining > -2147483648.0f && remaining < 2147483648.0f ? static_cast<int32_t>(remaining)
                                                                            : ToIntChecked(remaining);
  timer.done = timer.remaining <= 0;
}

// Per mask of four lanes, the sign bit in each lane of the mask: the
// voltage tests' -V, one xor for all four.
struct LaneSigns {
  alignas(16) uint32_t lanes[16][4];
};
constexpr LaneSigns MakeLaneSigns() {
  LaneSigns signs{};
  for (unsigned mask = 0; mask < 16; ++mask) {
    for (unsigned k = 0; k < 4; ++k) signs.lanes[mask][k] = ((mask >> k) & 1u) << 31;
  }
  return signs;
}

}  // namespace channel_step

inline __attribute__((always_inline)) unsigned IonChannel::RunCompiledRules(unsigned state, float v) {
  const RuleOp* op = programSize_ <= kInlineOps ? programInline_ : programHeap_.data();
  const RuleOp* const end = op + programSize_;
  const float voltage[2] = {v, -v};
  int releasedNow = released_;
  while (op < end) {
    const uint8_t code = op->code;
    bool holds;
    // The shipped rules' conditions are voltages, timers and transmitters:
    // tested before the switch.
    if (code == kVoltageHolds) {
      holds = voltage[op->index] > op->threshold;
    } else if (code == static_cast<uint8_t>(TriggerKind::kTimer)) {
      // A negative index becomes one past every list.
      const size_t index = static_cast<uint32_t>(op->index);
      bool result = false;
      if (index < timers_.size()) {
        const Timer& timer = *timers_[index];
        result = (op->bits & kFlag) ? timer.fired : timer.done;
      }
      holds = result == ((op->bits & kExpected) != 0);
    } else if (code == static_cast<uint8_t>(TriggerKind::kTransmitter)) {
      holds = ((received_ >> op->index) & 1) == (op->bits & kExpected);
    } else if (code < kFirstAction) {
      bool result;
      switch (code) {
        case static_cast<uint8_t>(TriggerKind::kVoltage): result = voltage[op->index] > op->threshold; break;
        case static_cast<uint8_t>(TriggerKind::kLocked): result = (state & 1u) == ((op->bits & kFlag) ? 1u : 0u); break;
        case static_cast<uint8_t>(TriggerKind::kOpen): result = (state & 2u) == ((op->bits & kFlag) ? 2u : 0u); break;
        case static_cast<uint8_t>(TriggerKind::kKeyboard): result = GameInput().Down(op->index); break;
        default:  // kSlowCondition: reads neither the lock nor the target
          result = slowConditions_[static_cast<size_t>(op->index)]->Test();
          break;
      }
      holds = result == ((op->bits & kExpected) != 0);
    } else {
      // An action of a rule whose actions do not fold.
      switch (code) {
        case kFirstAction + kActionClose:
          if (!(state & 1u)) state &= ~2u;
          break;
        case kFirstAction + kActionOpen:
          if (!(state & 1u)) state |= 2u;
          break;
        case kFirstAction + kActionResetTimer:
          if (op->index >= 0 && static_cast<size_t>(op->index) < timers_.size()) {
            channel_step::RestartTimer(*timers_[static_cast<size_t>(op->index)]);
          }
          break;
        case kFirstAction + kActionReleaseTransmitter:
          releasedNow = AddTransmitter(releasedNow, op->index);  // logs a bad index
          break;
        case kFirstAction + kActionLock: state |= 1u; break;
        case kFirstAction + kActionUnlock: state &= ~1u; break;
        default:  // an unknown action
          break;
      }
      ++op;
      continue;
    }
    if (!holds) {
      op += op->skip;
      continue;
    }
    // A condition that holds: its effect (none before a rule's last).
    state = (static_cast<unsigned>(op->states) >> (2 * state)) & 3u;
    releasedNow |= op->release;
    if (op->reset >= 0 && static_cast<size_t>(op->reset) < timers_.size()) {
      channel_step::RestartTimer(*timers_[static_cast<size_t>(op->reset)]);
    }
    ++op;
  }
  released_ = static_cast<int8_t>(releasedNow);
  return state;
}

inline __attribute__((always_inline)) unsigned IonChannel::TableInputs(float v) const {
  unsigned results;
#if defined(__SSE2__)
  // The four voltage tests in one comparison: -V is V with its sign bit set.
  static constexpr channel_step::LaneSigns kSigns = channel_step::MakeLaneSigns();
  const __m128 signs = _mm_load_ps(reinterpret_cast<const float*>(kSigns.lanes[tableBelow_ & 15u]));
  const __m128 values = _mm_xor_ps(_mm_set1_ps(v), signs);
  results = static_cast<unsigned>(_mm_movemask_ps(_mm_cmpgt_ps(values, _mm_load_ps(tableThreshold_))));
#else
  const float signed_[2] = {v, -v};
  results = 0;
  for (unsigned k = 0; k < kTableInputs; ++k) {
    results |= static_cast<unsigned>(signed_[(tableBelow_ >> k) & 1u] > tableThreshold_[k]) << k;
  }
#endif
  if (tableFlag_[0] != 0) {
    unsigned flags = static_cast<unsigned>(received_) & 15u;
    if (!timers_.empty()) {
      const Timer& first = *timers_.front();
      flags |= (first.done ? 1u : 0u) << kDoneFlag | (first.fired ? 1u : 0u) << kFiredFlag;
    }
    results |= ((flags & tableFlag_[0]) != 0 ? 8u : 0u) | ((flags & tableFlag_[1]) != 0 ? 4u : 0u);
  }
  return results;
}

inline __attribute__((always_inline)) void IonChannel::UpdateRulesInline(int step) {
  // Read once: nothing before the rules changes them.
  const unsigned bits = bits_;
  if (!(bits & kEnabled)) {
    released_ = 0;
    received_ = 0;
    return;
  }
  UpdateEnabledRules(step, bits);
}

inline __attribute__((always_inline)) void IonChannel::UpdateEnabledRules(int step, unsigned bits) {
  released_ = 0;
  if (step >= 0) {
    timers_.ForEach([step](Timer& timer) { channel_step::StepTimer(timer, step); });
  } else {
    timers_.ForEach([step](Timer& timer) { timer.Update(step); });
  }
  // Compiled at the first update after the rules changed.
  if (!(bits & kCompiled)) CompileRules();
  const unsigned before = (bits / kLocked) & 3u;
  const float voltage = owner_ ? owner_->voltage : 0.0f;
  // A NaN voltage is never in a band; rules run through their objects have none.
  // The band of another state than the last one's is loaded from beyond
  // the first line.
  if (bandState_ != before) LoadBand(before);
  bool quiet = voltage >= bandLow_ && voltage <= bandHigh_ && (received_ & bandNeeds_ & 15u) == 0;
  const unsigned timerNeeds = static_cast<unsigned>(bandNeeds_) >> 4;
  if (quiet && timerNeeds != 0) {
    // No timer reads as clear flags, as the timer conditions read it.
    unsigned flags = 0;
    if (!timers_.empty()) {
      const Timer& first = *timers_.front();
      flags = (first.done ? kTimerDone : 0u) | (first.fired ? kTimerFired : 0u);
    }
    quiet = (timerNeeds & flags) == 0 && ((timerNeeds >> 2) & ~flags) == 0;
  }
  if (!quiet) {
    if (Has(kTabled)) {
      const unsigned entry = table_[TableInputs(voltage)];
      if (!(entry & (kTableWalk | kTableRestart))) {
        SetState(entry >> (2 * before));
        released_ = static_cast<int8_t>((entry >> 8) & 15u);
      } else if (!(entry & kTableWalk) && !timers_.empty() && timers_.front()->duration >= 2) {
        channel_step::RestartTimer(*timers_.front());
        SetState(entry >> (2 * before));
        released_ = static_cast<int8_t>((entry >> 8) & 15u);
      } else {
        SetState(RunCompiledRules(before, voltage));
      }
    } else if (!Has(kByObjects)) {
      SetState(RunCompiledRules(before, voltage));
    } else {
      for (const auto& rule : rules_) rule->Evaluate();
    }
  }
  if (Has(kOpen)) {
    if (openLevel_ < 1.0f) {
      if (openingSpeed_ >= 1.0f || openLevel_ >= 0.98f) {
        openLevel_ = 1.0f;
      } else {
        openLevel_ = openLevel_ - (openLevel_ - 1.0f) * openingSpeed_;
      }
    }
  } else if (openLevel_ > 0.0f) {
    if (closingSpeed_ >= 1.0f || openLevel_ <= 0.02f) {
      openLevel_ = 0.0f;
    } else {
      openLevel_ = openLevel_ - openLevel_ * closingSpeed_;
    }
  }
  received_ = 0;
}

inline __attribute__((always_inline)) void IonChannel::UpdatePair(IonChannel* first, IonChannel* second, int step) {
  IonChannel* const pair[2] = {first, second};
  for (IonChannel* c : pair) {
    if (c && c->Has(kHasRules)) c->UpdateRulesInline(step);
  }
}

template <class It>
inline __attribute__((always_inline)) void IonChannel::UpdateAndSum(It first, It last, int step, float sums[2]) {
  float sum0 = sums[0];
  float sum1 = sums[1];
  for (It it = first; it != last; ++it) {
    IonChannel& c = **it;
    // No rule switches a channel on or off: one test of the flags read once.
    const unsigned bits = c.bits_;
    if (!(bits & kEnabled)) {
      if (bits & kHasRules) c.UpdateRulesInline(step);
      continue;
    }
    if (bits & kHasRules) c.UpdateEnabledRules(step, bits);
    sum0 += c.conductance_[0] * c.scale_ * c.openLevel_;
    sum1 += c.conductance_[1] * c.scale_ * c.openLevel_;
  }
  sums[0] = sum0;
  sums[1] = sum1;
}
