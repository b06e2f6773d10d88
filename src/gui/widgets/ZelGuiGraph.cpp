/*
 * Plots the window of samples read from the series as a line inside the box, joining near-level
 * samples into longer segments to save draw calls. A sample's y is its value, x the line width and
 * z a flag: 1 adds a marker, -1 breaks the line and 2 selects the second colour. The scale is
 * worked out again at each drawing, so changes to the size or value range take effect there.
 */
#include "gui/widgets/ZelGuiGraph.h"

#include <algorithm>
#include <cmath>

#include "gui/GraphData.h"
#include "render/DrawLayer.h"

ZelGuiGraph::ZelGuiGraph() = default;
ZelGuiGraph::~ZelGuiGraph() = default;

ZelGuiGraph* ZelGuiGraph::Init(int x, int y, int w, int h, float newMin, float newMax, GraphData* series,
                               GuiList* list) {
  ZelGuiShape::Init(x, y, w, h, 0);
  minValue = newMin;
  maxValue = newMax;
  yScale = ComputeYScale();
  lineColour = ZelColor(0.3f, 0.6f, 0.33f, 1);
  altColour = ZelColor(0.3f, 0.3f, 0.6f, 1);
  colour = ZelColor(0, 0, 0, 1);
  data = series;
  if (list != nullptr) list->push_back(this);
  return this;
}

float ZelGuiGraph::ComputeYScale() const {
  const float span = maxValue - minValue;
  return span != 0 ? size.y / span : 0.0f;
}

// With values 0 to 50 on a height of 100 the scale is 2, so value 10 lies 80 below the top edge.
float ZelGuiGraph::ValueToY(float value) const { return (maxValue - value) * yScale; }

void ZelGuiGraph::Draw(DrawLayer& layer) {
  const float a = GetAlpha();
  segmentsDrawn = 0;
  if (!(a > 0)) return;
  ZelGuiShape::Draw(layer);
  if (data == nullptr || data->window < 1) return;

  layer.SetColor(lineColour.rgb.x, lineColour.rgb.y, lineColour.rgb.z, lineColour.alpha * a);
  const Vector2 o = GetTopLeft();
  yScale = ComputeYScale();
  const float dx = size.x / static_cast<float>(data->window);
  data->BeginRead();
  const Vector3& s0 = data->ReadNext();
  Vector2 cur{o.x, o.y + (maxValue - s0.y) * yScale};
  Vector2 segStart = cur, prev = cur;
  float segWidth = 0, prevWidth = 0, xOffset = 0;
  bool inAlt = false;
  markers_.clear();
  const int capacity = data->capacity;
  const int latest = data->GetCursor() - 1;

  for (int i = capacity - data->window + 1; i < capacity; ++i) {
    const Vector3& s = data->ReadNext();
    cur = {o.x + xOffset, o.y + (maxValue - s.y) * yScale};
    const bool marked = s.z == 1 || (markLatest && i == latest);
    const bool gap = s.z == -1;
    // A segment ends at a gap, at the last sample, when the width differs by more than 0.5, when
    // the height strays more than 1.5 from the segment's start, or at multiples of 120.
    const bool flush = gap || i == capacity - 1 || std::fabs(segWidth - s.x) > 0.5f ||
                       std::fabs(segStart.y - cur.y) > 1.5f || i % 120 == 0;
    if (s.z == 2 || inAlt || flush) {
      if (segWidth <= 1) {
        layer.DrawLine(segStart.x + 0.5f, segStart.y + 0.5f, prev.x + 0.5f, prev.y + 0.5f);
      } else {
        if (lightenWide) {
          // Wider lines fade toward white: width 50 gives t 0.25 and lifts a red of 0.3 to 0.475,
          // and from 200 on the line is white.
          const float t = std::clamp(segWidth / 200.0f, 0.0f, 1.0f);
          workColour.rgb = {(1 - t) * lineColour.rgb.x + t, (1 - t) * lineColour.rgb.y + t,
                            (1 - t) * lineColour.rgb.z + t};
          workColour.alpha = lineColour.alpha * a;
          layer.SetColor(workColour.rgb.x, workColour.rgb.y, workColour.rgb.z, workColour.alpha);
        }
        layer.DrawThickLine(segStart.x, segStart.y, prev.x, prev.y, segWidth);
      }
      ++segmentsDrawn;
      segStart = prev;
      segWidth = prevWidth;
    }
    prev = cur;
    prevWidth = s.x;
    // Restarts at the current sample; otherwise the next segment would begin at the one before and
    // bridge the gap.
    if (gap) {
      segStart = cur;
      segWidth = s.x;
    }
    if (marked) markers_.push_back(cur);
    // The colour changes only after the segment up to the previous sample has been drawn, so that
    // piece keeps its old colour.
    if (s.z == 2 && !inAlt) {
      layer.SetColor(altColour.rgb.x, altColour.rgb.y, altColour.rgb.z, altColour.alpha * a);
      inAlt = true;
    } else if (s.z != 2 && inAlt) {
      layer.SetColor(lineColour.rgb.x, lineColour.rgb.y, lineColour.rgb.z, lineColour.alpha * a);
      inAlt = false;
    }
    xOffset += dx;
  }

  layer.SetAlpha(a);
  for (const Vector2& p : markers_) {
    layer.SetColor(0.9f, 0.9f, 0.9f);
    layer.DrawOval(p.x - 4, p.y - 4, 8, 8);
    layer.SetColor(0.1f, 0.1f, 0.1f);
    layer.DrawOval(p.x - 2, p.y - 2, 4, 4);
  }
}
