/*
 * Scatters points by throwing darts: each point is thrown at random until it clears all earlier
 * ones by a minimum gap or its throws run out. Each candidate is compared with the points already
 * placed, so the cost climbs steeply with the count and the looseness.
 */
#include "geometry/cells/BlueNoise.h"

#include <algorithm>
#include <cmath>
#include <string>

#include "platform/ConsolePrint.h"
#include "platform/data/Numbers.h"
#include "platform/Random.h"

namespace {
// The alpha-max-plus-beta-min distance, kept local to the scatter.
float FastGap(float dx, float dy) {
  dx = std::fabs(dx);
  dy = std::fabs(dy);
  return 1007.0f / 1024.0f * std::max(dx, dy) + 441.0f / 1024.0f * std::min(dx, dy);
}
}  // namespace

std::vector<Vector2> GenerateBlueNoise(const Box& box, int count, float looseness) {
  ConsolePrint("GENERATING blue noise in box " + box.ToString());
  ConsolePrint("     points : " + std::to_string(count) + " with looseness : " + NumberText(looseness));
  std::vector<Vector2> points;
  if (count <= 0) return points;
  points.reserve(static_cast<size_t>(count));
  float w = box.size.x, h = box.size.y;
  // A 10 by 10 box with 50 points and looseness 0.5 gives a gap of 2 * 0.5 = 1.
  float r = (w * h / static_cast<float>(count)) * looseness;
  long limit = static_cast<long>(ToInt64Checked(std::sqrt(static_cast<double>(count)) * 1000.0));
  for (int i = 0; i < count; ++i) {
    long throws = 0;
    for (;;) {
      // Separate statements fix the order of the draws; as constructor arguments in parentheses,
      // their order would be unspecified.
      float u1 = GameRandom::Next();
      float u2 = GameRandom::Next();
      Vector2 candidate(box.pos.x + w * u1, box.pos.y + h * u2);
      bool tooClose = false;
      for (const Vector2& p : points) {
        if (FastGap(candidate.x - p.x, candidate.y - p.y) < r) {
          tooClose = true;
          break;
        }
      }
      ++throws;
      // For 4 points the limit is 2000, and throw 2001 is kept wherever it lands, so the loop ends
      // and the count is still met.
      if (throws > limit) {
        ConsolePrint("     >> forced to give up finding a spot!");
        points.push_back(candidate);
        break;
      }
      if (!tooClose) {
        points.push_back(candidate);
        break;
      }
    }
  }
  return points;
}
