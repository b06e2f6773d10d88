/*
 * Keeps the request to end, and lets long work pump window events at a limited rate on the thread
 * that set the pump.
 */
#include "platform/Termination.h"

#include <chrono>
#include <thread>

namespace Termination {
volatile std::sig_atomic_t requested = 0;

namespace {
EventPump eventPump = nullptr;
std::thread::id pumpThread;  // window events may be let in on this thread only
std::chrono::steady_clock::time_point lastPump;
}  // namespace

bool Poll() {
  if (Requested() || eventPump == nullptr || std::this_thread::get_id() != pumpThread) return Requested();
  const auto now = std::chrono::steady_clock::now();
  if (now - lastPump < std::chrono::milliseconds(kPumpMs)) return false;
  // Stamped before the pump runs, so a Poll made from inside it returns early.
  lastPump = now;
  eventPump();
  return Requested();
}

void SetEventPump(EventPump pump) {
  eventPump = pump;
  pumpThread = std::this_thread::get_id();
  lastPump = std::chrono::steady_clock::now();
}

}  // namespace Termination
