#include "platform/Termination.h"

#include <chrono>

namespace Termination {
volatile std::sig_atomic_t requested = 0;

namespace {
EventPump eventPump = nullptr;
std::chrono::steady_clock::time_point lastPump;
}  // namespace

bool Poll() {
  if (Requested() || eventPump == nullptr) return Requested();
  const auto now = std::chrono::steady_clock::now();
  if (now - lastPump < std::chrono::milliseconds(kPumpMs)) return false;
  lastPump = now;
  eventPump();
  return Requested();
}

void SetEventPump(EventPump pump) {
  eventPump = pump;
  lastPump = std::chrono::steady_clock::now();
}

}  // namespace Termination
