#include "sharing/NameFilter.h"

#include "render/Vocabulary.h"

namespace {
int refusals = 0;
}  // namespace

bool IsNameAllowed(const std::string& name) {
  if (!IsBannedName(name)) return true;
  ++refusals;
  return false;
}

int NameRefusals() { return refusals; }
