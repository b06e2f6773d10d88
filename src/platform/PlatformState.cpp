#include "platform/PlatformState.h"

#include <unistd.h>

PlatformState& PlatformState::Starting() {
  if (current_ == nullptr) current_ = new PlatformState(Unowned{});
  return *current_;
}

PlatformState::PlatformState(Unowned) : writeFunction(&::write) {}

PlatformState::PlatformState() : writeFunction(&::write), replaced_(&Current()), installed_(true) { current_ = this; }

PlatformState::~PlatformState() {
  // Shut down while still current: a transfer's listener or a closing
  // device that reaches back finds this state's services, not the outer's.
  sound.reset();
  http.reset();
  if (installed_ && current_ == this) current_ = replaced_;
}
