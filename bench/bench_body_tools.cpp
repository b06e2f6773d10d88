// One update of the body editor (hover, the four tools) on creatures of
// about 10, 100 and 300 branches (fins hung on the core and on each other):
// with symmetry on and a part in hand, with the muscle tool, and with the
// paint brush held down over the creature. Reported in microseconds per update.
// And one limb built from a shipped drawing, read afresh or from the kept
// reading of the loaded drawing, in microseconds per limb.
#include <benchmark/benchmark.h>

#include <memory>
#include <string>
#include <vector>

#include "../tests/bindings/FakeLimb.h"
#include "app/files/Assets.h"
#include "body/limbs/LimbFromSvg.h"

#include "platform/PlatformState.h"
#include "platform/Random.h"
#include "platform/gfx/RecordingBackend.h"
#include "support/HeadlessBodyEditor.h"
#include "support/TestSupport.h"
#include "workshop/body/BodyToolColor.h"
#include "workshop/body/BodyToolLimb.h"

namespace {

// The editor on a creature of at least `branches` branches.
class Bench {
 public:
  explicit Bench(int branches) : backend_(RecordingBackend::Mode::CountOnly) {
    Gfx::Install(&backend_);
    HeadlessBodyEditor::UseData(SourceDir() + "/data/");
    GameRandom::SetSeed(36);
    editor = std::make_unique<HeadlessBodyEditor>();
    editor->Edit(nullptr);
    Creature& creature = *editor->Player();
    for (int i = 0; static_cast<int>(creature.branches.size()) < branches; ++i) {
      // Each new fin hangs on the first branch with room, at the next angle.
      Branch* on = nullptr;
      for (Branch* b : creature.branches) {
        if (b->acceptsLimbs && b->Children().size() < 8) {
          on = b;
          break;
        }
      }
      if (!editor->Hang("fin", on, 45.0f * static_cast<float>(i % 8))) break;
    }
  }
  ~Bench() {
    editor.reset();
    Gfx::Install(nullptr);
  }
  void Report(benchmark::State& state) {
    state.counters["branches"] = static_cast<double>(editor->Player()->branches.size());
  }

  PlatformState platform;  // what this bench installs and sets goes with it
  std::unique_ptr<HeadlessBodyEditor> editor;

 private:
  RecordingBackend backend_;
};

void BM_SymmetryWithAPartInHand(benchmark::State& state) {
  Bench bench(static_cast<int>(state.range(0)));
  HeadlessBodyEditor& e = *bench.editor;
  e.window->ToggleSymmetry();
  e.window->SelectLimbIcon("fin");
  e.PointAt(Vector2(30, -25));
  for (auto _ : state) e.Update();
  bench.Report(state);
}

void BM_MuscleTool(benchmark::State& state) {
  Bench bench(static_cast<int>(state.range(0)));
  HeadlessBodyEditor& e = *bench.editor;
  e.window->SelectMuscleTool();
  e.PointAt(Vector2(22, 3));
  for (auto _ : state) e.Update();
  bench.Report(state);
}

void BM_BrushDown(benchmark::State& state) {
  Bench bench(static_cast<int>(state.range(0)));
  HeadlessBodyEditor& e = *bench.editor;
  e.window->SetTool(e.window->ColorTool());
  e.window->ColorTool()->mode = 0;
  e.PointAt(Vector2(12, 0));
  GameInput().KeyEvent(1, true);
  int swatch = 0;
  for (auto _ : state) {
    // A new colour now and then, so that the stroke keeps painting.
    e.window->ColorTool()->colorIndex = (++swatch / 16) % BodyToolColor::kSwatches;
    e.Update();
  }
  GameInput().KeyEvent(1, false);
  bench.Report(state);
}

// One limb from each basic drawing in turn, in the editor's dish: the
// drawing read and cut afresh (Arg 0, as every limb was built before the
// readings were kept) or copied from the kept reading (Arg 1).
void BM_LimbFromDrawing(benchmark::State& state) {
  Bench bench(1);
  const bool kept = state.range(0) == 1;
  std::vector<std::shared_ptr<const SVG>> drawings;
  for (const char* name : {"fin", "paddle", "ribbon", "segment", "tail"})
    drawings.push_back(LoadSvgAsset(std::string("limbs/basic/") + name + ".svg", 0.0f, 0.5f));
  size_t next = 0;
  for (auto _ : state) {
    FakeLimb limb;
    limb.dish = &bench.editor->Dish();
    const std::shared_ptr<const SVG>& drawing = drawings[next++ % drawings.size()];
    if (kept) {
      BuildLimbFromSvg(limb, drawing, 0.5f);
    } else {
      BuildLimbFromSvg(limb, *drawing, 0.5f);
    }
  }
}

}  // namespace

BENCHMARK(BM_SymmetryWithAPartInHand)->Arg(10)->Arg(100)->Arg(300)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_MuscleTool)->Arg(10)->Arg(100)->Arg(300)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_BrushDown)->Arg(10)->Arg(100)->Arg(300)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_LimbFromDrawing)->Arg(0)->Arg(1)->Unit(benchmark::kMicrosecond);
BENCHMARK_MAIN();
