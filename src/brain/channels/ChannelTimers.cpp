/*
 * Stores a channel's timers with the first inside the list object and later ones on the heap, and
 * finds or adds them by name.
 */
#include "brain/channels/ChannelTimers.h"

#include <utility>

void ChannelTimers::push_back(std::unique_ptr<Timer> timer) {
  Timer value = timer ? std::move(*timer) : Timer();
  if (count_ == 0) {
    first_ = std::move(value);
  } else {
    if (!more_) more_ = std::make_unique<std::vector<std::unique_ptr<Timer>>>();
    // Each later timer has its own allocation, so a growing vector moves only pointers and
    // handed-out timer addresses stay valid.
    more_->push_back(std::make_unique<Timer>(std::move(value)));
  }
  ++count_;
}

void ChannelTimers::clear() {
  first_ = Timer();
  more_.reset();
  count_ = 0;
}

Timer* FindTimer(const ChannelTimers& list, const std::string& name) {
  for (Timer* timer : list) {
    if (timer->name == name) return timer;
  }
  return nullptr;
}

Timer* CreateNamedTimer(int32_t duration, ChannelTimers& list, const std::string& name) {
  if (FindTimer(list, name)) return nullptr;
  list.push_back(std::make_unique<Timer>(CreateNamedTimer(duration, name)));
  return list.back();
}
