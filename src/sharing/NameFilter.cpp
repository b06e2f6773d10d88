/*
 * Checks names against the banned list and counts refusals in appState, which must exist before a
 * refusal or a NameRefusals call.
 */
#include "sharing/NameFilter.h"

#include "app/AppState.h"
#include "render/Vocabulary.h"

namespace {
struct Refusals {
  static constexpr SharedSlot kSlot = SharedSlot::kNameRefusals;
  int count = 0;
};

int& refusals() { return appState->Owned<Refusals>().count; }
}  // namespace

bool IsNameAllowed(const std::string& name) {
  if (!IsBannedName(name)) return true;
  ++refusals();
  return false;
}

int NameRefusals() { return refusals(); }
