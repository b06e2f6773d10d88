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

}  // namespace Termination
