#pragma once
#include <csignal>

// The process was asked to end (SIGTERM): set from the signal handler, read
// by the frame loop, which then ends the game gracefully, and by the script
// interpreter, which stops a level's script at once rather than let it run
// to the end of its budget first.
namespace Termination {

// Lock-free, so that a signal handler may set it.
extern volatile std::sig_atomic_t requested;

// Safe inside a signal handler.
inline void Request() { requested = 1; }
inline bool Requested() { return requested != 0; }
inline void Clear() { requested = 0; }

// Long work inside one frame (reading a large script, laying out a long
// text) asks this between its pieces instead of Requested: no events reach
// the game while it runs, so this also lets the window's events in, at most
// every kPumpMs, and a closed window or the quit keys then ask to end too.
constexpr int kPumpMs = 100;
bool Poll();
// Lets the window's pending events in and asks to end when they say so; the
// frame loop sets it while it runs, and Poll uses it only on the thread that
// set it (none: Poll reads Requested alone).
using EventPump = void (*)();
void SetEventPump(EventPump pump);

}  // namespace Termination
