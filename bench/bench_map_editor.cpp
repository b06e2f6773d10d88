// The room editor on its largest room, 56 x 56 cells, headless: one terrain
// stroke as a press makes it (the brush's ring of sites, the cells
// recomputed, their sprites rebuilt and the room's JSON recorded as an undo
// step; "ms_per_stroke"), and the dish's room rebuilt with one stamp (its
// items replaced and the stamp script run again; "ms_per_rebuild").
#include <benchmark/benchmark.h>

#include <chrono>
#include <memory>
#include <string>

#include "../fuzz/HeadlessMapEditor.h"
#include "app/Log.h"
#include "body/dish/DishEngine.h"
#include "world/rooms/Room.h"
#include "app/UndoStack.h"
#include "gui/widgets/ZelGuiGraphic.h"
#include "gui/widgets/ZelGuiMenubar.h"
#include "platform/Random.h"
#include "script/memory/GcObject.h"
#include "support/TestSupport.h"
#include "world/editor/MapTool.h"
#include "world/rooms/RoomGenerator.h"

namespace {

using Clock = std::chrono::steady_clock;

double Milliseconds(Clock::duration d) { return std::chrono::duration<double, std::milli>(d).count(); }

HeadlessMapEditor& Headless() {
  static HeadlessMapEditor* headless = [] {
    SetLogMirror([](const std::string&) {});
    return new HeadlessMapEditor(SourceDir() + "/data/");
  }();
  return *headless;
}

std::unique_ptr<MapEditWindow> LargeRoomEditor() {
  GameRandom::SetSeed(20261213);
  std::unique_ptr<MapEditWindow> editor = Headless().Make();
  editor->Regenerate(Vector2(56, 56));
  Headless().Frame(*editor);
  return editor;
}

void BM_TerrainStroke(benchmark::State& state) {
  std::unique_ptr<MapEditWindow> editor = LargeRoomEditor();
  editor->Toolbar()->Select(editor->Button("terrain"));
  Headless().Aim(*editor, {28 * 50, 28 * 50});
  Headless().Frame(*editor, false);
  Clock::duration spent{};
  bool fill = true;
  for (auto _ : state) {
    const auto start = Clock::now();
    editor->TerrainTool()->Paint(fill);
    editor->UndoSteps().AddStep(nlohmann::ordered_json::parse(editor->Description()->ToJson().dump()));
    spent += Clock::now() - start;
    fill = !fill;
  }
  state.counters["ms_per_stroke"] = Milliseconds(spent) / static_cast<double>(state.iterations());
  state.counters["cells"] = static_cast<double>(editor->Description()->cells.size());
}
BENCHMARK(BM_TerrainStroke)->Unit(benchmark::kMillisecond);

void BM_RebuildWithStamp(benchmark::State& state) {
  std::unique_ptr<MapEditWindow> editor = LargeRoomEditor();
  editor->Description()->stamps = {"reef"};
  editor->RebuildDishRoom();
  Clock::duration spent{};
  for (auto _ : state) {
    const auto start = Clock::now();
    editor->RebuildDishRoom();
    spent += Clock::now() - start;
    state.PauseTiming();
    VMHeap::Collect();
    state.ResumeTiming();
  }
  state.counters["ms_per_rebuild"] = Milliseconds(spent) / static_cast<double>(state.iterations());
  // What the stamp put in: items and the room's sprites.
  state.counters["items"] = static_cast<double>(editor->Dish()->items.size());
  state.counters["sprites"] = static_cast<double>(editor->GetDishRoom()->dynamicSprites.size());
}
BENCHMARK(BM_RebuildWithStamp)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
