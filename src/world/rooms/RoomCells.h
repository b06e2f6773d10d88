#pragma once

class RoomGenerator;

// Makes the cells, vertices and edges of a description from its sites
// (appending to what is there): Delaunay triangles, one cell per distinct
// site (sites within 1e-6 share one), an edge between the centres of every
// two triangles that share a side, border cells cut at the room box, then
// sorted outlines, direction lists and border fill. Fewer than three sites,
// or sites on one line, give no cells.
void BuildVoronoiCells(RoomGenerator& room);

// The sites of a generated room: a ring one cell inside the border, four
// corner points and blue noise inside, all on whole world units.
void ScatterRoomPoints(RoomGenerator& room);

// Two passes that fill cells mostly surrounded by rock, open cells mostly
// surrounded by water, and mark backdrop cells; border cells keep their fill.
void SmoothRoomCells(RoomGenerator& room);

// Two passes in which each open cell may open each of its neighbours that
// is not a border cell (one draw per neighbour, border ones included).
void ErodeRoomCells(RoomGenerator& room);

// Computes every cell's floor, ceiling and gap flags and the description's
// floor islands afresh.
void BuildFloorIslands(RoomGenerator& room);
