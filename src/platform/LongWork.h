#pragma once
#include <cstdint>
#include <string>

// One check for all long work inside a frame: a script's run, a creature's
// load, the physics' catch-up, the world map's reading, the exit. Work calls
// Check between its pieces; Check lets the window's events in now and then
// (Termination::Poll, so Ctrl+Q and a closed window are seen), and says
// whether the work must stop: the game is asked to end, or a stretch of work
// in force is past its deadline or its memory ceiling. The charges keep work
// in bounds the same way on every machine; a stretch's limits only back them,
// far above what real work takes.
namespace LongWork {

enum class Stop : uint8_t { None, EndAsked, Deadline, Memory };

// A stretch of work with a deadline (milliseconds of wall time from now; 0:
// none) and a memory ceiling (bytes of resident memory the process may grow
// by from now; 0: none). Stretches nest, on the thread that makes them; work
// inside an inner one stops past any enclosing one's limits too. Once a
// stretch stops it stays stopped, and so does every stretch inside it.
class Stretch {
 public:
  Stretch(const char* what, int64_t deadlineMs, int64_t memoryBytes);
  ~Stretch();
  Stretch(const Stretch&) = delete;
  Stretch& operator=(const Stretch&) = delete;

  // Why it stopped (None while it runs within its limits). Checks nothing
  // itself: work that wants the verdict now calls Check.
  LongWork::Stop Stopped() const { return stopped_; }
  // The one line that says why it stopped ("the load took more than
  // 2000 ms"), or "": a stop that came from an enclosing stretch says that
  // stretch's reason.
  std::string Why() const;
  // Milliseconds of wall time since it began.
  int64_t ElapsedMs() const;
  // Ends it now for this reason (work that found it spent, say).
  void Halt(LongWork::Stop why) {
    if (stopped_ == LongWork::Stop::None) stopped_ = why;
  }

 private:
  friend LongWork::Stop Check();
  const char* what_;
  int64_t startMs_;
  int64_t deadlineMs_;  // absolute, 0 for none
  int64_t startRssBytes_;
  int64_t ceilingBytes_;  // growth allowed, 0 for none
  LongWork::Stop stopped_ = LongWork::Stop::None;
  const Stretch* cause_ = nullptr;  // the enclosing stretch it stopped with, if any
  Stretch* outer_;
};

// The verdict now: EndAsked once the game is asked to end (in a stretch or
// not), else the innermost stretch's: None to go on. Looks at the clock each
// call and at the process's memory at most every few milliseconds, so it is
// for work that calls it every thousand pieces or so, not per piece.
Stop Check();
// The innermost stretch in force on this thread, or none.
Stretch* Current();
// The line for a reason, as Stretch::Why says it.
std::string Describe(Stop why, int64_t deadlineMs, int64_t ceilingBytes);
// Resident memory of the process now, in bytes (0 when it cannot be read).
int64_t ResidentBytes();
// The clock (milliseconds) and the memory reading (bytes) the stretches
// use, for work whose budget spans several stretches.
int64_t NowMs();
int64_t MemoryNow();

// Tests: a clock in milliseconds in place of the steady clock (none: the
// real one), and a reading of resident memory in place of the process's.
using ClockMs = int64_t (*)();
using MemoryBytes = int64_t (*)();
void SetSourcesForTests(ClockMs clock, MemoryBytes memory);

}  // namespace LongWork
