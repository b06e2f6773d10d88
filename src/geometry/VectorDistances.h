#pragma once
#include "geometry/Vector2.h"

// Cheap and exact distances between vectors, lines and segments.

// Alpha-max-plus-beta-min: 1007/1024 * max(|dx|, |dy|) + 441/1024 * min(|dx|, |dy|).
float FastDistance(const Vector2& p, const Vector2& q);
// The same on the absolute components of v.
float FastLength(const Vector2& v);
// Signed distance of p from the line through a and b.
float DistanceToLine(const Vector2& p, const Vector2& a, const Vector2& b);
// The point of segment a-b nearest to p (a for a zero-length segment).
Vector2 ClosestPointOnSegment(const Vector2& p, const Vector2& a, const Vector2& b);
