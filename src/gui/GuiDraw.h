#pragma once

class DrawList;

// Drawing helpers shared by the widgets.

// A quad from (x0, y0) to (x1, y1) with texture coordinates (0,0), (1,0),
// (1,1), (0,1) in the list's current colour.
void DrawTexturedQuad(DrawList& list, float x0, float y0, float x1, float y1);
// A triangle whose corners carry the texture coordinates (0.5, 0), (1, 1), (0, 1).
void DrawTexturedTriangle(DrawList& list, float x1, float y1, float x2, float y2, float x3, float y3);
