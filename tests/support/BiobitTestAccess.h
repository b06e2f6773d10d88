#pragma once
#include <memory>
#include <utility>
#include <vector>

#include "brain/Biobit.h"

// Reaches a biobit's guarded state directly, past the methods that keep its
// rules: for tests that set a state on purpose (a duplicate id, a stale
// depth, a given voltage history, a growth display half run).
class BiobitTestAccess {
 public:
  static void SetId(Biobit& b, int id) { b.id_ = id; }
  static void SetDepth(Biobit& b, int depth) {
    b.depth_ = depth;
    b.NoteTypeAndDepth();
    NoteBiobitLinkEdit();
  }
  static void SetChangeCounter(Biobit& b, int count) { b.changeCounter_ = static_cast<int8_t>(count); }
  static void SetVoltageHistory(Biobit& b, std::vector<float> history) { b.voltageHistory_ = std::move(history); }
  static std::vector<std::shared_ptr<IonChannel>>& Channels(Biobit& b) { return b.channels_; }
  static GrowthTimer& GrowTimer(Biobit& b) { return b.growTimer_; }
};
