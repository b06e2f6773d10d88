#pragma once
#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "app/time/Timer.h"

// A channel's timers: looked up by position (a pointer to the timer) or by
// name, with addresses that stay as long as the channel keeps them. The
// first lives inside the channel, so the channel's substep reads it beside
// the channel's own state instead of two pointers away; channels rarely
// have a second. Constness is the list's, not its timers' (as with a list
// of owning pointers).
class ChannelTimers {
 public:
  ChannelTimers() = default;
  ChannelTimers(const ChannelTimers&) = delete;
  ChannelTimers& operator=(const ChannelTimers&) = delete;

  size_t size() const { return count_; }
  bool empty() const { return count_ == 0; }
  // The timer at that position (which must hold one).
  Timer* operator[](size_t index) const { return index == 0 ? &first_ : (*more_)[index - 1].get(); }
  Timer* front() const { return &first_; }
  Timer* back() const { return (*this)[count_ - 1]; }
  // Appends the timer's value (a default timer for none).
  void push_back(std::unique_ptr<Timer> timer);
  void clear();

  // Calls f on each timer in order.
  template <class F>
  void ForEach(F&& f) const {
    if (count_ == 0) return;
    f(first_);
    if (count_ == 1) return;
    for (const auto& timer : *more_) f(*timer);
  }

  class const_iterator {
   public:
    const_iterator(const ChannelTimers* list, size_t index) : list_(list), index_(index) {}
    Timer* operator*() const { return (*list_)[index_]; }
    const_iterator& operator++() {
      ++index_;
      return *this;
    }
    bool operator!=(const const_iterator& other) const { return index_ != other.index_; }
    bool operator==(const const_iterator& other) const { return index_ == other.index_; }

   private:
    const ChannelTimers* list_;
    size_t index_;
  };
  const_iterator begin() const { return {this, 0}; }
  const_iterator end() const { return {this, count_}; }

 private:
  uint32_t count_ = 0;  // first: a channel without timers reads no further
  mutable Timer first_;
  // The others, made with the second: a pointer, so a channel without
  // timers is no larger for them.
  std::unique_ptr<std::vector<std::unique_ptr<Timer>>> more_;
};

// The timer of that name, as FindTimer on a TimerList.
Timer* FindTimer(const ChannelTimers& list, const std::string& name);
// A started timer of that name appended to the list, as CreateNamedTimer on
// a TimerList; none when the list already holds one of that name.
Timer* CreateNamedTimer(int32_t duration, ChannelTimers& list, const std::string& name);
