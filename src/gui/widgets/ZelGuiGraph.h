#pragma once
#include <vector>

#include "gui/widgets/ZelGuiShape.h"

class GraphData;

// A line graph of one series inside a black rectangle, between a minimum
// (bottom edge) and a maximum (top edge) value, with per-sample thickness,
// gaps, an alternative colour for flagged runs and round markers. Runs of
// similar samples are drawn as one segment to keep long traces cheap.
class ZelGuiGraph : public ZelGuiShape {
 public:
  ZelGuiGraph();
  ~ZelGuiGraph() override;

  // Position, size, range, colours and the series (not owned); joins the list.
  ZelGuiGraph* Init(int x, int y, int w, int h, float newMin, float newMax, GraphData* series, GuiList* list = nullptr);
  // Distance below the top edge of a value.
  float ValueToY(float value) const;
  // Pixels per value unit; 0 when the range is empty (the line runs along the top).
  float ComputeYScale() const;

  void Draw(DrawLayer& layer) override;

  float minValue = 0;               // value at the bottom edge
  float maxValue = 0;               // value at the top edge
  float yScale = 0;                 // pixels per value unit
  ZelColor lineColour;              // normal line colour
  ZelColor altColour;               // samples flagged 2
  GraphData* data = nullptr;        // the series (not owned)
  bool lightenWide = false;         // thick segments lightened toward white
  bool markLatest = false;          // the newest sample gets a marker
  ZelColor workColour{1, 1, 1, 1};  // scratch colour of lightened segments
  int segmentsDrawn = 0;            // line segments of the last drawing

 private:
  std::vector<Vector2> markers_;  // reused between drawings
};
