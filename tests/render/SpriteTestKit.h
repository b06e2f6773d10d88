#pragma once
#include <cmath>
#include <memory>
#include <string>
#include <vector>

#include "app/Log.h"
#include "app/time/MilliClock.h"
#include "app/time/TimeKeeper.h"
#include "app/SharedObjects.h"
#include "render/DrawLayer.h"
#include "render/LayerCanvas.h"
#include "support/GfxTestSupport.h"
#include "support/TestServices.h"
#include "support/TestSupport.h"

// A clock the test moves, driving the game's timekeeper, which `shared`
// makes at 30 updates per second (frame scale 1).
class SpriteClockScope {
 public:
  explicit SpriteClockScope(TestServices& shared) {
    shared.State().framerate = 30;
    shared.MakeTimeKeeper(clock_);
  }
  // Moves the clock by ms and ticks.
  void Advance(int64_t ms) {
    clock_.now += ms;
    Shared().timeKeeper->Tick();
  }
  int64_t Now() const { return clock_.now; }

 private:
  struct Clock : MilliClock {
    int64_t now = 100000;
    int64_t NowMs() const override { return now; }
  } clock_;
};

// A screen of the given size that layers test their points against, as the
// game canvas does (the layer's matrix scales without rotation, plus a
// margin scaled by the matrix's x scale).
class FakeScreen : public LayerCanvas {
 public:
  float width = 800, height = 600;
  float layerZoom = 1;
  bool IsOnScreen(const DrawLayer& layer, Vec2f p, float margin) override {
    const Affine2D& m = layer.Matrix();
    const float sx = p.x * std::fabs(m.ix) + m.tx, sy = p.y * std::fabs(m.jy) + m.ty;
    const float b = std::fabs(m.ix) * margin;
    return -b < sx && sx < width + b && -b < sy && sy < height + b;
  }
  float LayerZoom(const DrawLayer&) const override { return layerZoom; }
  DrawLayer* FindLayer(const std::string&) const override { return nullptr; }
};

// Collects the game print while alive.
class SpriteLogCapture {
 public:
  SpriteLogCapture() {
    SetLogMirror([this](const std::string& m) { lines.push_back(m); });
  }
  ~SpriteLogCapture() { SetLogMirror(nullptr); }
  bool Has(const std::string& part) const {
    for (const auto& l : lines)
      if (l.find(part) != std::string::npos) return true;
    return false;
  }
  std::vector<std::string> lines;
};

// A unit square poly as two triangles.
inline std::vector<float> SquareVerts(float s = 1) { return {0, 0, s, 0, s, s, 0, s}; }
inline std::vector<int32_t> SquareIndices() { return {0, 1, 2, 0, 2, 3}; }
