#pragma once
#include <cstdint>
#include <memory>
#include <vector>

#include "app/time/Timer.h"

class DrawLayer;
class ZelCanvas;
class ZelGuiSVG;
class ZelGuiShape;

// The race countdown: "3", "2", "1" and "go" slide one after another across
// the middle of the screen over a dark band, each for a quarter of the
// total (the first 300 ms longer). It times itself by the simulation speed,
// plays nothing and reports nothing: level scripts time their own actions.
class Countdown {
 public:
  static constexpr int kPictures = 4;

  Countdown();
  ~Countdown();
  Countdown(const Countdown&) = delete;
  Countdown& operator=(const Countdown&) = delete;

  // The four pictures, the band and the paused timer. A picture that does
  // not load leaves its slot empty (ERROR line): its period still passes.
  Countdown& LoadImages();
  void LoadImage(const std::string& file);
  // Runs from the first picture; restarts a running countdown.
  void Start(int32_t totalMs, const ZelCanvas& canvas);
  // Ends it at once, nothing left on screen: the race it counted down to
  // is gone (the player went back to editing).
  void Stop();
  // One update: the elements, then the timer by speed x 16 ms.
  void Update(ZelCanvas& canvas, float speed);
  // The band, then the pictures, while running.
  void Draw(DrawLayer& layer);
  bool Running() const { return !timer.paused; }

  std::vector<std::unique_ptr<ZelGuiSVG>> images;  // in the order shown; none for a missing one
  std::unique_ptr<ZelGuiShape> bar;                // the band behind them
  Timer timer;                                     // one picture's period; paused while not running
  int32_t index = 0;                               // the picture now showing
};
