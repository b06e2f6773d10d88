#pragma once
#include <box2d/b2_math.h>

#include <optional>
#include <vector>

#include "geometry/Vector2.h"

// Cutting simple outlines into convex pieces for the physics layer, and the
// convex hull that fixes an outline's winding. The cutter works with a fixed
// tolerance of 0.1 coordinate units on outlines given counter-clockwise (y up).

using ConvexPiece = std::vector<b2Vec2>;

// Convex pieces of the outline in the order found, or nothing when a cut
// fails (a line says why, except for a one-vertex piece).
std::optional<std::vector<ConvexPiece>> DecomposeConvex(const std::vector<b2Vec2>& vertices);

// Where the ray from p1 through p2 meets the segment q1-q2 (beyond p2), if it does.
std::optional<b2Vec2> RayHitsSegment(float p1x, float p1y, float p2x, float p2y, float q1x, float q1y, float q2x,
                                     float q2y);
// On the segment a-b within 0.1.
bool PointOnSegment(const b2Vec2& p, const b2Vec2& a, const b2Vec2& b);
// On the line a-b within 0.1 (a near-vertical line always answers true).
bool PointOnLine(const b2Vec2& p, const b2Vec2& a, const b2Vec2& b);
// Both coordinates within 0.1.
bool PointsMatch(float x1, float y1, float x2, float y2);
// Twice the signed area of the triangle; negative for a clockwise turn.
float TriangleDeterminant(const b2Vec2& p1, const b2Vec2& p2, const b2Vec2& p3);
// Counter-clockwise turn a -> b -> c (y up).
bool TurnsLeft(const Vector2& a, const Vector2& b, const Vector2& c);
// p and q on the same side of the line a-b, or on it.
bool SameSideOfLine(const Vector2& p, const Vector2& q, const Vector2& a, const Vector2& b);
// In the triangle a, b, c, border included.
bool PointInTriangleInclusive(const Vector2& p, const Vector2& a, const Vector2& b, const Vector2& c);

std::vector<b2Vec2> ToB2Vec2Array(const std::vector<Vector2>& vectors);

// Positions in `vertices` of the convex hull's vertices: from the first
// vertex of smallest x over the upper side to the first of largest x, then
// back along the lower side. Collinear points on hull edges are left out;
// fewer than four vertices come back as they are.
std::vector<int> ConvexHull(const std::vector<Vector2>& vertices);

// A convex piece made fit for a physics fixture: near-duplicate and collinear
// vertices removed, nothing of near-zero area, and at most 8 vertices per
// piece (a larger piece is fanned into several). May answer no piece at all.
std::vector<ConvexPiece> FixturePieces(const ConvexPiece& piece);
