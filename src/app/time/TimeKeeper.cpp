/*
 * Derives the frame time, update rate and average frame rate from a millisecond clock, and times
 * named sections for the log. CreateTimeKeeper publishes the keeper through Shared(), and the free
 * functions at the end go through that pointer, so they work without a keeper too. A section holds
 * start times until EndSection turns them into durations, which PrintReport sums.
 */
#include "app/time/TimeKeeper.h"

#include <cctype>

#include "app/Log.h"
#include "app/SharedObjects.h"
#include "platform/data/Numbers.h"

namespace {
constexpr size_t kMaxFpsSamples = 30;
constexpr int64_t kMinReportMs = 1;
}  // namespace

TimeKeeper::TimeKeeper(const MilliClock& clock) : clock_(clock) {}

TimeKeeper::~TimeKeeper() {
  // Clears the pointer only if it is still this keeper, so destroying an old one does not unhook
  // its successor.
  if (Shared().timeKeeper == this) Shared().timeKeeper = nullptr;
}

void TimeKeeper::Tick() {
  clock = clock_.NowMs();
  frameMs = static_cast<float>(clock - lastTick);
  if (frameMs > 0.0f) {
    // Moves only when time has passed, which also keeps the division below from dividing by zero.
    // A frame of 33 ms gives a rate of 30.
    lastTick = clock;
    updateRate_ = ToIntChecked(1000.0 / frameMs);
  }
  // A target of 60 gives 0.5; targets below 2 count as 1 and give 30.
  frameScale = 30.0f / static_cast<float>(targetRate < 2 ? 1 : targetRate);
  // A tick that measured no time takes no sample; the render stays counted
  // for the next tick, which measures from the same lastTick.
  if (frameRendered && frameMs > 0.0f) {
    fpsSamples.insert(fpsSamples.begin(), ToIntChecked(1000.0 / frameMs));
    if (fpsSamples.size() > kMaxFpsSamples) fpsSamples.pop_back();
    int64_t sum = 0;
    for (int sample : fpsSamples) sum += sample;
    averageFps = static_cast<float>(sum) / static_cast<float>(fpsSamples.size());
    frameRendered = false;
  }
}

void TimeKeeper::BeginSection(const std::string& name) {
  if (!profiling) return;
  sections_[name].push_back(clock_.NowMs());
}

void TimeKeeper::EndSection(const std::string& name) {
  if (!profiling) return;
  auto found = sections_.find(name);
  if (found == sections_.end() || found->second.empty()) return;
  int64_t elapsed = clock_.NowMs() - found->second.back();
  // The duration takes the place of the start time in the same entry.
  found->second.back() = elapsed;
  // A run under 1 ms keeps its sections, so their times add to the next report.
  if ((name == "_upda" || name == "_rend") && elapsed >= kMinReportMs) {
    PrintReport(name);
    sections_.clear();
  }
}

void TimeKeeper::PrintReport(const std::string& closing) {
  std::string line = closing == "_upda" ? std::to_string(updateRate_) + " ] " : "-- ] ";
  for (const auto& [name, values] : sections_) {
    int64_t sum = 0;
    for (int64_t value : values) sum += value;
    std::string text = std::to_string(sum);
    if (name == "phys" && values.size() >= 2) text += " (" + std::to_string(values.size()) + ")";
    // Pads or cuts to six characters so that the columns line up.
    text.resize(6, ' ');
    std::string upper = name;
    for (char& c : upper) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
    line += upper + ": " + text + "      ";
  }
  Log(line);
}

void TimeKeeper::LogInterval() {
  int64_t now = clock_.NowMs();
  Log(" ------------- INTERVAL : " + std::to_string(now - lastInterval) + "ms");
  lastInterval = now;
}

std::unique_ptr<TimeKeeper> CreateTimeKeeper(const MilliClock& clock, int targetRate) {
  auto keeper = std::make_unique<TimeKeeper>(clock);
  int64_t now = clock.NowMs();
  keeper->targetRate = targetRate;
  keeper->lastTick = now - 33;
  keeper->lastInterval = now;
  // Ticks before the keeper is shared, so readers of FrameMs() find a frame time from the start.
  keeper->Tick();
  Shared().timeKeeper = keeper.get();
  return keeper;
}

float FrameMs() { return Shared().timeKeeper ? Shared().timeKeeper->frameMs : 0.0f; }

float FrameScaleOr(float whenNone) { return Shared().timeKeeper ? Shared().timeKeeper->frameScale : whenNone; }

void BeginTimedSection(const char* name) {
  if (Shared().timeKeeper) Shared().timeKeeper->BeginSection(name);
}
void EndTimedSection(const char* name) {
  if (Shared().timeKeeper) Shared().timeKeeper->EndSection(name);
}
