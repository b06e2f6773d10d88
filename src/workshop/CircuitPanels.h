#pragma once
#include <array>
#include <memory>

#include "workshop/NeuronDetail.h"

class Biobit;
class GraphDataSweep;
class ZelCanvas;

// The multi-trace panel: one graph slot per selected biobit (6 at most),
// shown while two or more are selected. Stand-in until the trace panels come.
class NeuronMultiTracePanel {
 public:
  static constexpr int kSlots = 6;
  struct Slot {
    int biobitId = 0;                        // 0: empty
    std::shared_ptr<GraphDataSweep> series;  // shared with the circuit window's traces
  };

  virtual ~NeuronMultiTracePanel() = default;
  virtual void Update(ZelCanvas&) {}
  virtual void Draw(ZelCanvas&) {}
  // Shows the expand state on its expand button.
  virtual void SetExpanded(bool expanded) { expandedShown = expanded; }

  bool shown = false;
  bool expandClicked = false;  // its expand button was clicked this frame
  bool expandedShown = false;
  float height = 190;           // 190, or 400 when expanded
  float graphHeight = 162;      // every graph: panel height - 28
  float verticalOffset = -190;  // minus the height: the panel sits at the bottom
  std::array<Slot, kSlots> slots;
};
