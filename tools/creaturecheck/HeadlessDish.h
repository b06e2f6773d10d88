#pragma once
// A dish without window, sound or room, stepped live by a clock moved by
// hand: one fixed step per frame.
#include <cstdint>
#include <memory>

#include "app/time/MilliClock.h"
#include "app/time/TimeKeeper.h"
#include "body/dish/DishEngine.h"

class HeadlessDish {
 public:
  HeadlessDish() : keeper_(CreateTimeKeeper(clock_)) {
    dish.Init();
    dish.live = true;
    dish.SetSpeed(1.0f);
  }

  // Frames of 16 ms, each with its step and the creatures' frame update.
  void Run(int frames) {
    for (int i = 0; i < frames; ++i) {
      clock_.now += 16;
      keeper_->Tick();
      dish.Update();
    }
  }

  DishEngine dish{Shared()};

 private:
  struct HandClock : MilliClock {
    int64_t now = 100000;
    int64_t NowMs() const override { return now; }
  };
  HandClock clock_;
  std::unique_ptr<TimeKeeper> keeper_;
};
