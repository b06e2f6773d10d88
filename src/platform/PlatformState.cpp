#include "platform/PlatformState.h"

#include <unistd.h>

namespace {
// Never freed: code that runs at exit, after the game's state went, may
// still read it (images held elsewhere releasing their textures). Constant
// initialised, so a module reached during another file's start-up finds it.
PlatformState* current = nullptr;
}  // namespace

PlatformState& PlatformState::Current() {
  if (current == nullptr) current = new PlatformState(Unowned{});
  return *current;
}

PlatformState::PlatformState(Unowned) : writeFunction(&::write) {}

PlatformState::PlatformState() : writeFunction(&::write), replaced_(&Current()), installed_(true) { current = this; }

PlatformState::~PlatformState() {
  // Shut down while still current: a transfer's listener or a closing
  // device that reaches back finds this state's services, not the outer's.
  sound.reset();
  http.reset();
  if (installed_ && current == this) current = replaced_;
}
