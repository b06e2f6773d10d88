/*
 * Stores graph samples in a fixed ring that a cursor overwrites. Writing goes through GetCurrent
 * and then Advance, while reading has its own index, started by BeginRead and moved by ReadNext.
 * Both stay in the last `window` slots.
 */
#include "gui/GraphData.h"

#include <algorithm>

void GraphData::AddSample(float thickness, float value, float flag) {
  GetCurrent() = Vector3(thickness, value, flag);
  Advance();
}

void GraphDataSweep::Init() {
  capacity = 800;
  window = 800;
  samples.assign(800, Vector3(0, 0, -1));
  cursor = 0;
}

void GraphDataSweep::SetCursor(int i) { cursor = std::min(std::max(i, capacity - window), capacity - 1); }

void GraphDataSweep::Reset(float value) {
  window = capacity;
  for (Vector3& s : samples) s = Vector3(0, value, -1);
  cursor = 0;
}

void GraphDataSweep::SetWindow(int n) {
  window = std::min(std::max(n, 100), capacity);
  // Shrinking the window to 100 of 800 moves a cursor at 50 up to 700.
  cursor = std::max(cursor, capacity - window);
}

Vector3* GraphDataSweep::MarkSample(int index, bool clearOthers) {
  if (clearOthers) {
    for (Vector3& s : samples) {
      if (s.z >= 0) s.z = 0;
    }
  }
  if (index < 0 || index >= static_cast<int>(samples.size())) return nullptr;
  samples[static_cast<size_t>(index)].z = 1;
  return &samples[static_cast<size_t>(index)];
}

Vector3& GraphDataSweep::GetCurrent() {
  // An empty sweep (before Init) still has one scratch sample to write.
  if (samples.empty()) samples.assign(1, Vector3(0, 0, -1));
  return samples[static_cast<size_t>(std::clamp(cursor, 0, static_cast<int>(samples.size()) - 1))];
}

void GraphDataSweep::Advance() {
  if (capacity <= 0) return;
  ++cursor;
  // Wraps to the window's first slot, not to 0: with a window of 200, 799 is followed by 600.
  if (cursor >= capacity) cursor = capacity - window;
  samples[static_cast<size_t>(cursor)].z = -1;
}

int GraphDataSweep::BeginRead() {
  readIndex = capacity - window;
  return readIndex;
}

const Vector3& GraphDataSweep::ReadNext() {
  static const Vector3 kNone(0, 0, -1);
  // Reading past the end keeps returning a gap sample.
  if (readIndex < 0 || readIndex >= static_cast<int>(samples.size())) return kNone;
  return samples[static_cast<size_t>(readIndex++)];
}
