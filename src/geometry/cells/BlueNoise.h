#pragma once
#include <vector>

#include "geometry/Box.h"
#include "geometry/Vector2.h"

// `count` points thrown into the box so that no two lie closer (by the fast
// distance) than (area / count) * looseness; a point that finds no room in
// sqrt(count) * 1000 throws takes its last throw. Draws two numbers per throw
// (x then y) from the shared random generator and logs to the console.
std::vector<Vector2> GenerateBlueNoise(const Box& box, int count, float looseness);
