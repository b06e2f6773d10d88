#pragma once
#include <vector>

#include "geometry/Vector3.h"

// A series of samples for a line graph. A sample is (line thickness,
// value, flag): flag -1 a gap (no line joins it to the previous sample),
// 0 plain, 1 marked, 2 drawn in the alternative colour. Only the `window`
// most recent samples are shown.
class GraphData {
 public:
  virtual ~GraphData() = default;

  // Every sample (0, value, -1), the window the whole capacity, cursor 0.
  virtual void Reset(float value) = 0;
  // Index of the sample written next.
  virtual int GetCursor() const = 0;
  // window = n within [100, capacity]; the cursor moves into the window.
  virtual void SetWindow(int n) = 0;
  // Flags the sample at index 1 (with clearOthers, every other flag that is
  // not a gap becomes 0); returns it, none out of range.
  virtual Vector3* MarkSample(int index, bool clearOthers) = 0;
  // The sample at the cursor.
  virtual Vector3& GetCurrent() = 0;
  // Moves the cursor on (wrapping into the window) and flags the new
  // current sample as a gap, so the newest sample never joins the oldest.
  virtual void Advance() = 0;
  // Starts reading at the first shown sample; returns its index.
  virtual int BeginRead() = 0;
  // The sample read next, then moves on.
  virtual const Vector3& ReadNext() = 0;

  // The current sample becomes (thickness, value, flag), then Advance.
  void AddSample(float thickness, float value, float flag);
  int GetCapacity() const { return capacity; }
  int GetWindow() const { return window; }
  // capacity - window: the first shown sample.
  int GetWindowStart() const { return capacity - window; }

  int capacity = 0;  // samples held
  int window = 0;    // most recent samples shown
};

// A ring of samples written by a sweeping cursor, like an oscilloscope
// that overwrites its oldest data.
class GraphDataSweep : public GraphData {
 public:
  // 800 samples (0, 0, -1), all shown.
  void Init();
  // cursor = i within [capacity - window, capacity - 1].
  void SetCursor(int i);

  void Reset(float value) override;
  int GetCursor() const override { return cursor; }
  void SetWindow(int n) override;
  Vector3* MarkSample(int index, bool clearOthers) override;
  Vector3& GetCurrent() override;
  void Advance() override;
  int BeginRead() override;
  const Vector3& ReadNext() override;

  std::vector<Vector3> samples;  // capacity samples
  int cursor = 0;                // the sample written next
  int readIndex = 0;             // the sample read next
};
