#pragma once

class DrawList;

// Arcs, circles, rings, sectors, rectangle outlines and thick segments drawn
// into any draw list with its current colour, alpha, material and matrix.
// Angles are degrees from the vertical axis: a point at angle a lies at
// x = cx + rx sin a, y = cy + ry cos a for outlines and rings, and
// y = cy - ry cos a for the filled shapes. A thickness of exactly 1 draws
// one-pixel line primitives offset by half a pixel; others draw quads.

// Outline of an elliptic arc in `segments` pieces; nothing below 1 segment.
// Thick segments get round caps unless roundCaps is false.
void DrawArc(DrawList& list, int segments, float cx, float cy, float rx, float ry, float startDeg, float endDeg,
             float thickness, bool roundCaps = true);
// A filled elliptic sector: a fan of segments + 2 vertices from the centre.
void DrawFilledArc(DrawList& list, int segments, float cx, float cy, float rx, float ry, float startDeg, float endDeg);
// A ring band between two radii in 8 quads, each seam hidden by a line.
void DrawRing(DrawList& list, float cx, float cy, float radiusA, float radiusB, float startDeg, float endDeg);
// A rectangle outline: top, left, right, bottom.
void DrawRectOutline(DrawList& list, float x, float y, float width, float height, float thickness);
// One segment as a quad, with a disc at each end when asked. A segment of
// no length draws only its caps.
void DrawThickSegment(DrawList& list, bool roundCaps, float x1, float y1, float x2, float y2, float thickness);
// DrawArc of a whole circle around (cx - 0.5, cy - 0.5).
void DrawCircle(DrawList& list, int segments, float cx, float cy, float r, float startDeg, float thickness);
// DrawArc of a circle around (cx - 0.5, cy - 0.5); without round caps it is
// drawn a second time with 3 more segments, so the pieces meet.
void DrawCircleArc(DrawList& list, int segments, float cx, float cy, float r, float startDeg, float endDeg,
                   float thickness, bool roundCaps = true);
// DrawFilledArc with 16 segments.
void DrawFilledSector(DrawList& list, float cx, float cy, float r, float startDeg, float endDeg);
// DrawFilledArc over a whole turn.
void DrawFilledCircle(DrawList& list, int segments, float cx, float cy, float r, float startDeg);
