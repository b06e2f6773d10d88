/*
 * Feeds single textured quads and triangles into a draw list, setting neither colour nor texture,
 * so the caller must choose both before calling.
 */
#include "gui/GuiDraw.h"

#include "platform/gfx/DrawList.h"

void DrawTexturedQuad(DrawList& list, float x0, float y0, float x1, float y1) {
  list.BeginPrimitives(4);
  list.AddVertex(x0, y0, 0, 0);
  list.AddVertex(x1, y0, 1, 0);
  list.AddVertex(x1, y1, 1, 1);
  list.AddVertex(x0, y1, 0, 1);
}

void DrawTexturedTriangle(DrawList& list, float x1, float y1, float x2, float y2, float x3, float y3) {
  list.BeginPrimitives(3);
  list.AddVertex(x1, y1, 0.5f, 0);
  list.AddVertex(x2, y2, 1, 1);
  list.AddVertex(x3, y3, 0, 1);
}
