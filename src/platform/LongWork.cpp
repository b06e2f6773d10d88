/*
 * Tells long work when to stop: when the game is asked to end, a deadline passes or resident
 * memory grows too far. Stretches form a linked list per thread, from the innermost outwards; the
 * constructor adds one and the destructor takes it off, so they must end in the reverse order of
 * their making, as locals do. Check walks the list, marks the stretches past a limit and passes an
 * outer stop inwards.
 */
#include "platform/LongWork.h"

#include <fcntl.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>

#include "platform/Termination.h"

namespace LongWork {

namespace {
thread_local Stretch* innermost = nullptr;
ClockMs testClock = nullptr;
MemoryBytes testMemory = nullptr;

// Memory is read from the kernel, which costs a system call: not more often
// than this.
constexpr int64_t kMemoryEveryMs = 5;
// Starts one interval back, so that a clock standing at 0 already allows the first reading.
thread_local int64_t lastMemoryMs = -kMemoryEveryMs;
thread_local int64_t lastMemory = 0;

}  // namespace

int64_t NowMs() {
  if (testClock) return testClock();
  using namespace std::chrono;
  return duration_cast<milliseconds>(steady_clock::now().time_since_epoch()).count();
}

int64_t MemoryNow() { return testMemory ? testMemory() : ResidentBytes(); }

int64_t ResidentBytes() {
  // The second field of statm: resident pages.
  const int fd = open("/proc/self/statm", O_RDONLY | O_CLOEXEC);
  if (fd < 0) return 0;
  char buffer[128];
  const ssize_t got = read(fd, buffer, sizeof(buffer) - 1);
  close(fd);
  if (got <= 0) return 0;
  // read adds no terminator; the byte kept free above makes room for it.
  buffer[got] = 0;
  char* end = nullptr;
  // Parsed only to move end past the first field.
  std::strtoll(buffer, &end, 10);
  const long long pages = std::strtoll(end, nullptr, 10);
  return static_cast<int64_t>(pages) * static_cast<int64_t>(sysconf(_SC_PAGESIZE));
}

// startMs_ is declared before deadlineMs_ and so is set first: a start at 10000 with a limit of
// 2000 gives the deadline 12000. Memory is read only when there is a ceiling to hold it against.
Stretch::Stretch(const char* what, int64_t deadlineMs, int64_t memoryBytes)
    : what_(what),
      startMs_(NowMs()),
      deadlineMs_(deadlineMs > 0 ? startMs_ + deadlineMs : 0),
      startRssBytes_(memoryBytes > 0 ? MemoryNow() : 0),
      ceilingBytes_(memoryBytes > 0 ? memoryBytes : 0),
      outer_(innermost) {
  // Inside a stopped stretch, work stays stopped.
  if (outer_ && outer_->stopped_ != LongWork::Stop::EndAsked && outer_->stopped_ != LongWork::Stop::None) {
    stopped_ = outer_->stopped_;
    // Names the stretch where the stop began, not merely the next one out, so Why reports the
    // limit that was really passed.
    cause_ = outer_->cause_ ? outer_->cause_ : outer_;
  }
  innermost = this;
}

Stretch::~Stretch() {
  innermost = outer_;
  // What stopped an inner stretch for want of time or memory is the outer's
  // want too: the outer one finds it at its next check anyway.
}

int64_t Stretch::ElapsedMs() const { return NowMs() - startMs_; }

std::string Stretch::Why() const {
  if (stopped_ == LongWork::Stop::None) return "";
  if (cause_) return cause_->Why();
  // The deadline is stored as a clock time, so the start is taken off again to give the limit in
  // milliseconds.
  return std::string(what_) + " " + Describe(stopped_, deadlineMs_ ? deadlineMs_ - startMs_ : 0, ceilingBytes_);
}

std::string Describe(Stop why, int64_t deadlineMs, int64_t ceilingBytes) {
  switch (why) {
    case Stop::EndAsked: return "stopped: the game is asked to end";
    case Stop::Deadline: return "took more than " + std::to_string(deadlineMs) + " ms";
    case Stop::Memory: return "grew memory by more than " + std::to_string(ceilingBytes >> 20) + " MB";
    case Stop::None: break;
  }
  return "";
}

Stop Check() {
  // Asked first, so a request to end is seen even with no stretch in force; the stretches are not
  // marked by it.
  if (Termination::Poll()) return Stop::EndAsked;
  Stretch* const inner = innermost;
  if (!inner) return Stop::None;
  const int64_t now = NowMs();
  bool readMemory = false;
  for (Stretch* s = inner; s; s = s->outer_) {
    if (s->stopped_ != Stop::None) continue;
    // Reaching the deadline exactly is still within it. Deadlines are marked before memory is
    // looked at, so a stretch past both limits reports Deadline.
    if (s->deadlineMs_ && now > s->deadlineMs_) s->stopped_ = Stop::Deadline;
    if (s->ceilingBytes_) readMemory = true;
  }
  // A clock that has gone back forces a fresh reading instead of waiting for it to catch up; a
  // test's memory source is read without the interval.
  if (readMemory && (testMemory || now - lastMemoryMs >= kMemoryEveryMs || now < lastMemoryMs)) {
    lastMemoryMs = now;
    lastMemory = MemoryNow();
  }
  // An outer stretch's stop reaches every stretch inside it.
  Stop found = Stop::None;
  const Stretch* cause = nullptr;
  Stretch* chain[64];
  int depth = 0;
  for (Stretch* s = inner; s && depth < 64; s = s->outer_) chain[depth++] = s;
  // Runs from the outermost inwards, so one pass carries a stop to the innermost. A stretch
  // already stopped keeps its own reason.
  for (int i = depth - 1; i >= 0; --i) {
    Stretch* s = chain[i];
    if (s->stopped_ == Stop::None && readMemory && s->ceilingBytes_ &&
        lastMemory - s->startRssBytes_ > s->ceilingBytes_)
      s->stopped_ = Stop::Memory;
    if (s->stopped_ == Stop::None && found != Stop::None) {
      s->stopped_ = found;
      s->cause_ = cause;
    }
    if (s->stopped_ != Stop::None && found == Stop::None) {
      found = s->stopped_;
      cause = s->cause_ ? s->cause_ : s;
    }
  }
  return inner->stopped_;
}

Stretch* Current() { return innermost; }

void SetSourcesForTests(ClockMs clock, MemoryBytes memory) {
  testClock = clock;
  testMemory = memory;
  lastMemoryMs = -kMemoryEveryMs;
}

}  // namespace LongWork
