/*
 * Approximates curves with straight pieces and sends them to a draw list as lines, polygons and
 * ovals. Circles and circle arcs go through DrawArc, which hands each piece thicker or thinner
 * than 1 to DrawThickSegment; filled circles and sectors go through DrawFilledArc as one fan. No
 * state is kept between calls.
 */
#include "render/DrawPrimitives.h"

#include <array>
#include <cmath>

#include "geometry/Angles.h"
#include "platform/gfx/DrawList.h"

void DrawArc(DrawList& list, int segments, float cx, float cy, float rx, float ry, float startDeg, float endDeg,
             float thickness, bool roundCaps) {
  if (segments < 1) return;
  // Four segments from 0 to 360 give a step of 90 and the points (cx, cy + ry), (cx + rx, cy) and
  // so on round.
  const float step = (endDeg - startDeg) / static_cast<float>(segments);
  float px = cx + rx * std::sin(startDeg * kDegToRad);
  float py = cy + ry * std::cos(startDeg * kDegToRad);
  for (int i = 1; i <= segments; ++i) {
    // Each angle is computed from the start, not added up, so rounding errors do not build up
    // along the arc.
    const float a = (startDeg + static_cast<float>(i) * step) * kDegToRad;
    const float x = cx + rx * std::sin(a), y = cy + ry * std::cos(a);
    if (thickness == 1) {
      list.DrawLine(px + 0.5f, py + 0.5f, x + 0.5f, y + 0.5f);
    } else {
      DrawThickSegment(list, roundCaps, px, py, x, y, thickness);
    }
    // The end of this piece starts the next, so neighbours share exactly the same point.
    px = x;
    py = y;
  }
}

void DrawFilledArc(DrawList& list, int segments, float cx, float cy, float rx, float ry, float startDeg, float endDeg) {
  // The fan holds the centre and segments + 1 rim points; a larger one would overrun pts, so
  // nothing is drawn.
  if (segments < 1 || segments + 2 > DrawList::kMaxPolygonVertices) return;
  // On the stack: a fan never holds more than the list draws in one polygon.
  std::array<float, 2 * DrawList::kMaxPolygonVertices> pts;
  size_t n = 0;
  pts[n++] = cx;
  pts[n++] = cy;
  const float step = (endDeg - startDeg) / static_cast<float>(segments);
  for (int i = 0; i <= segments; ++i) {
    const float a = (startDeg + static_cast<float>(i) * step) * kDegToRad;
    pts[n++] = cx + rx * std::sin(a);
    // With y subtracted, angle 180 - a here reaches the rim point that DrawArc places at angle a.
    pts[n++] = cy - ry * std::cos(a);
  }
  list.DrawPolygon(pts.data(), segments + 2);
}

void DrawRing(DrawList& list, float cx, float cy, float radiusA, float radiusB, float startDeg, float endDeg) {
  // 0.125 is one eighth and must match the 8 passes of the loop.
  const float step = (endDeg - startDeg) * 0.125f;
  float s = std::sin(startDeg * kDegToRad), c = std::cos(startDeg * kDegToRad);
  float ax = cx + radiusA * s, ay = cy + radiusA * c;
  float bx = cx + radiusB * s, by = cy + radiusB * c;
  for (int k = 1; k <= 8; ++k) {
    const float a = (startDeg + static_cast<float>(k) * step) * kDegToRad;
    s = std::sin(a);
    c = std::cos(a);
    const float nax = cx + radiusA * s, nay = cy + radiusA * c;
    const float nbx = cx + radiusB * s, nby = cy + radiusB * c;
    // Corners run around the piece, out along one edge and back along the other, so the quad does
    // not cross itself.
    const float quad[8] = {ax, ay, bx, by, nbx, nby, nax, nay};
    list.DrawPolygon(quad, 4);
    list.DrawLine(nbx + 0.5f, nby + 0.5f, nax + 0.5f, nay + 0.5f);
    ax = nax;
    ay = nay;
    bx = nbx;
    by = nby;
  }
}

void DrawRectOutline(DrawList& list, float x, float y, float width, float height, float thickness) {
  if (thickness == 1) {
    list.DrawLine(x + 0.5f, y + 0.5f, x + width + 0.5f, y + 0.5f);
    list.DrawLine(x + 0.5f, y + 0.5f, x + 0.5f, y + height + 0.5f);
    list.DrawLine(x + width + 0.5f, y + 0.5f, x + width + 0.5f, y + height + 0.5f);
    list.DrawLine(x + 0.5f, y + height + 0.5f, x + width + 0.5f, y + height + 0.5f);
    return;
  }
  // The bars are centred on the edges, so thickness 4 reaches 2 units outside the rectangle.
  DrawThickSegment(list, false, x, y, x + width, y, thickness);
  DrawThickSegment(list, false, x, y, x, y + height, thickness);
  DrawThickSegment(list, false, x + width, y, x + width, y + height, thickness);
  DrawThickSegment(list, false, x, y + height, x + width, y + height, thickness);
}

void DrawThickSegment(DrawList& list, bool roundCaps, float x1, float y1, float x2, float y2, float thickness) {
  const float dx = x2 - x1, dy = y2 - y1;
  const float len = std::sqrt(dx * dx + dy * dy);
  const float half = thickness * 0.5f;
  // A segment of no length has no direction: only its caps are drawn.
  if (len > 0 && std::isfinite(len)) {
    // The direction turned a quarter and scaled to half the thickness: dx 3, dy 4 and thickness 10
    // give len 5 and the offset (4, -3).
    const float ox = half * dy / len, oy = -half * dx / len;
    const float quad[8] = {x1 + ox, y1 + oy, x1 - ox, y1 - oy, x2 - ox, y2 - oy, x2 + ox, y2 + oy};
    list.DrawPolygon(quad, 4);
  }
  if (roundCaps) {
    list.DrawOval(x1 - half, y1 - half, thickness, thickness);
    list.DrawOval(x2 - half, y2 - half, thickness, thickness);
  }
}

void DrawCircle(DrawList& list, int segments, float cx, float cy, float r, float startDeg, float thickness) {
  DrawArc(list, segments, cx - 0.5f, cy - 0.5f, r, r, startDeg, startDeg + 360.0f, thickness);
}

void DrawCircleArc(DrawList& list, int segments, float cx, float cy, float r, float startDeg, float endDeg,
                   float thickness, bool roundCaps) {
  DrawArc(list, segments, cx - 0.5f, cy - 0.5f, r, r, startDeg, endDeg, thickness, roundCaps);
  // The second pass puts its joints at other angles: over 90 degrees, 4 segments join at 22.5, 45
  // and 67.5, while 7 join about every 12.9.
  if (!roundCaps) DrawArc(list, segments + 3, cx - 0.5f, cy - 0.5f, r, r, startDeg, endDeg, thickness, false);
}

void DrawFilledSector(DrawList& list, float cx, float cy, float r, float startDeg, float endDeg) {
  DrawFilledArc(list, 16, cx, cy, r, r, startDeg, endDeg);
}

void DrawFilledCircle(DrawList& list, int segments, float cx, float cy, float r, float startDeg) {
  // The last rim point falls back on the first, up to rounding, which closes the disc.
  DrawFilledArc(list, segments, cx, cy, r, r, startDeg, startDeg + 360.0f);
}
