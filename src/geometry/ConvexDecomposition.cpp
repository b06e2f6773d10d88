/*
 * Cuts a counter-clockwise outline into convex pieces, finds convex hulls, and trims pieces to
 * what a physics fixture accepts. DecomposeConvex works through a queue: it takes the front piece,
 * looks for a corner that turns clockwise, and either accepts the piece or has Cut split it and
 * queues both parts. Cut builds on RayHitsSegment and the point tests, which share one absolute
 * tolerance. FixturePieces takes a finished convex piece of either winding. ConvexHull is
 * independent of the cutter and answers indices, not points.
 */
#include "geometry/ConvexDecomposition.h"

#include <box2d/b2_settings.h>

#include <algorithm>
#include <cmath>
#include <deque>

#include "platform/ConsolePrint.h"

namespace {

constexpr float kTolerance = 0.1f;
// Compared with squared distances, so a hit about 3162 units or more beyond the reflex vertex is
// not taken.
constexpr float kNoHit = 9999999.0f;

// A cutter that keeps producing pieces on pathological input (near-coincident
// points, NaNs) would never end; past this many pieces per input vertex it gives up.
constexpr size_t kPiecesPerVertex = 16;

// Reads the piece as a ring, so i may run past either end: for n = 5, i = -1 gives (-1 + 5) % 5 =
// 4. The piece must not be empty, as n is the divisor.
b2Vec2 At(const ConvexPiece& v, long i) {
  long n = static_cast<long>(v.size());
  return v[static_cast<size_t>(((i % n) + n) % n)];
}

size_t Wrap(long i, long n) { return static_cast<size_t>(((i % n) + n) % n); }

// Cuts piece v at the reflex vertex v[i + 1]; false when the cut fails.
bool Cut(const ConvexPiece& v, long i, ConvexPiece& first, ConvexPiece& second) {
  // Extends the edge p1 -> p2 past p2 to the nearest other edge. In the L (0,0), (2,0), (2,1),
  // (1,1), (1,2), (0,2) with i = 2, the ray from (2,1) through (1,1) hits edge h = 5 at c = (0,1).
  // The parts are (0,0), (2,0), (2,1), (0,1) and (0,1), (1,1), (1,2), (0,2).
  long n = static_cast<long>(v.size());
  b2Vec2 p1 = At(v, i);
  b2Vec2 p2 = At(v, i + 1);
  float best = kNoHit;
  long h = -1;
  b2Vec2 c(0, 0);
  for (long j = 0; j < n; ++j) {
    // Edge i lies on the ray itself and edge i + 1 starts at p2, so neither can be the far side of
    // the cut.
    if (static_cast<size_t>(j) == Wrap(i, n) || static_cast<size_t>(j) == Wrap(i + 1, n)) continue;
    b2Vec2 q1 = At(v, j), q2 = At(v, j + 1);
    auto hit = RayHitsSegment(p1.x, p1.y, p2.x, p2.y, q1.x, q1.y, q2.x, q2.y);
    if (!hit) continue;
    float dx = hit->x - p2.x, dy = hit->y - p2.y;
    float d = dx * dx + dy * dy;
    if (d < best) {
      best = d;
      h = j;
      c = *hit;
    }
  }
  if (h < 0) {
    ConsolePrint("ERROR VERTEX : minlen = max ");
    return false;
  }
  long ii = static_cast<long>(Wrap(i, n));
  long k = static_cast<long>(Wrap(h + 1, n));

  // First part: c, v[i], v[i-1], ..., v[k+1], v[k]; then reversed.
  first.clear();
  b2Vec2 vk = At(v, k);
  if (!PointsMatch(c.x, c.y, vk.x, vk.y)) first.push_back(c);
  // This happens when the hit edge ends at v[i]; the walk down to k + 1 below would then go round
  // the whole ring.
  if (ii == k) {
    ConsolePrint("ERROR VERTEX: (h<0) Or h>=n) 1");
    return false;
  }
  long l = ii;
  for (long idx = ii;; idx = static_cast<long>(Wrap(idx - 1, n))) {
    first.push_back(At(v, idx));
    l = idx;
    if (static_cast<size_t>(idx) == Wrap(k + 1, n)) break;
  }
  if (!PointOnSegment(vk, At(v, l), p1)) first.push_back(vk);
  // The walk went backwards round the outline; reversing makes the part counter-clockwise again,
  // which the next search for reflex corners relies on.
  std::reverse(first.begin(), first.end());

  // Second part: c, v[i+1], ..., v[h-1], v[h].
  second.clear();
  b2Vec2 vh = At(v, h);
  if (!PointsMatch(c.x, c.y, vh.x, vh.y)) second.push_back(c);
  long i1 = static_cast<long>(Wrap(i + 1, n));
  if (i1 == h) {
    ConsolePrint("ERROR VERTEX: (h<0) Or h>=n) 2");
    return false;
  }
  for (long idx = i1;; idx = static_cast<long>(Wrap(idx + 1, n))) {
    second.push_back(At(v, idx));
    l = idx;
    if (static_cast<size_t>(idx) == Wrap(h - 1, n)) break;
  }
  if (!PointOnSegment(vh, At(v, l), p2)) second.push_back(vh);
  return true;
}

// Signed distance of v from the directed line a -> b.
float LineDistance(const Vector2& v, const Vector2& a, const Vector2& b) {
  // Negative means left of a -> b: for a = (0,0) and b = (1,0), the point (0,1) gives 0 * 0 - 1 *
  // 1 = -1.
  float alpha = std::atan2(b.y - a.y, b.x - a.x);
  return (v.x - a.x) * std::sin(alpha) - (v.y - a.y) * std::cos(alpha);
}

// One quickhull step: the point p farthest from a-b is on the hull, points in the triangle a, p, b
// are dropped, and the rest recurse on the edges a-p and p-b. Appending the a side, then p, then
// the b side keeps out in hull order. p joins neither set, so the recursion ends.
void HullSide(const std::vector<Vector2>& pts, const std::vector<int>& set, int a, int b, std::vector<int>& out) {
  if (set.empty()) return;
  int p = -1;
  float best = -1.0f;
  for (int s : set) {
    if (s == a || s == b) continue;
    float d = std::fabs(LineDistance(pts[s], pts[a], pts[b]));
    if (p < 0 || d > best) {
      p = s;
      best = d;
    }
  }
  if (p < 0) return;
  std::vector<int> s1, s2;
  for (int s : set) {
    if (s == p || s == a || s == b) continue;
    if (PointInTriangleInclusive(pts[s], pts[a], pts[p], pts[b])) continue;
    float d = LineDistance(pts[s], pts[a], pts[p]);
    if (d < 0)
      s1.push_back(s);
    else if (d > 0)
      s2.push_back(s);
  }
  HullSide(pts, s1, a, p, out);
  out.push_back(p);
  HullSide(pts, s2, p, b, out);
}

float Cross(const b2Vec2& a, const b2Vec2& b) { return a.x * b.y - a.y * b.x; }

float PieceArea(const ConvexPiece& v) {
  float sum = 0.0f;
  for (size_t i = 0; i < v.size(); ++i) sum += Cross(v[i], v[(i + 1) % v.size()]);
  return 0.5f * sum;
}

// Physics welds points closer than half its linear slop and needs a clear turn
// at every corner; these bounds keep well clear of both.
constexpr float kWeldDistance = 0.01f;
constexpr float kMinTurnSine = 1e-3f;
constexpr float kMinArea = 1e-4f;

// Removes near-duplicates and vertices that do not turn the piece's way,
// until every corner turns clearly. Answers an empty piece when nothing is left.
ConvexPiece CleanPiece(ConvexPiece v) {
  // Comparisons with NaN are false, so without this check a NaN vertex would pass the tests below.
  for (const b2Vec2& p : v)
    if (!std::isfinite(p.x) || !std::isfinite(p.y)) return {};
  // The winding is taken once, before anything is removed; multiplying by it makes a proper corner
  // positive in clockwise pieces too.
  float sign = PieceArea(v) < 0.0f ? -1.0f : 1.0f;
  bool changed = true;
  while (changed && v.size() >= 3) {
    changed = false;
    for (size_t i = 0; i < v.size() && v.size() >= 3; ++i) {
      const b2Vec2& prev = v[(i + v.size() - 1) % v.size()];
      const b2Vec2& next = v[(i + 1) % v.size()];
      b2Vec2 e1 = v[i] - prev, e2 = next - v[i];
      float l1 = e1.Length(), l2 = e2.Length();
      bool weld = l1 < kWeldDistance;
      // Comparing with the product of the lengths tests the sine of the turn without dividing, so
      // an edge of zero length needs no special case. A turn the wrong way is negative and goes as
      // well.
      bool flat = sign * Cross(e1, e2) <= kMinTurnSine * l1 * l2;
      if (weld || flat) {
        v.erase(v.begin() + static_cast<long>(i));
        changed = true;
        // An erase changes the corners at both neighbours, so the scan starts again from the first
        // vertex.
        break;
      }
    }
  }
  if (v.size() < 3 || std::fabs(PieceArea(v)) < kMinArea) return {};
  // A clean convex piece has no two vertices closer than the weld distance.
  for (size_t i = 0; i < v.size(); ++i)
    for (size_t j = i + 1; j < v.size(); ++j)
      if ((v[i] - v[j]).Length() < kWeldDistance) return {};
  return v;
}

}  // namespace

std::optional<std::vector<ConvexPiece>> DecomposeConvex(const std::vector<b2Vec2>& vertices) {
  std::vector<ConvexPiece> result;
  std::deque<ConvexPiece> queue;
  queue.push_back(vertices);
  // An outline of 4 vertices may take (4 + 1) * 16 = 80 pieces off the queue before the cutter
  // gives up.
  size_t budget = (vertices.size() + 1) * kPiecesPerVertex;
  ConvexPiece first, second;
  while (!queue.empty()) {
    if (budget-- == 0) {
      ConsolePrint("ERROR VERTEX : too many cuts");
      return std::nullopt;
    }
    // push_back leaves references into a deque valid, so v holds until pop_front, which must stay
    // after Cut has read it.
    const ConvexPiece& v = queue.front();
    long n = static_cast<long>(v.size());
    if (n == 1) return std::nullopt;
    long reflex = -1;
    // An empty outline skips this loop and comes back as one empty piece, which FixturePieces
    // drops.
    for (long i = 0; i < n; ++i) {
      if (TriangleDeterminant(At(v, i), At(v, i + 1), At(v, i + 2)) < 0) {
        reflex = i;
        break;
      }
    }
    if (reflex < 0) {
      result.push_back(std::move(queue.front()));
      queue.pop_front();
      continue;
    }
    if (!Cut(v, reflex, first, second)) return std::nullopt;
    queue.push_back(first);
    queue.push_back(second);
    queue.pop_front();
  }
  return result;
}

std::optional<b2Vec2> RayHitsSegment(float p1x, float p1y, float p2x, float p2y, float q1x, float q1y, float q2x,
                                     float q2y) {
  // Solves for the point p1 + a * (p2 - p1) on the line q1-q2: with p1 (0,0), p2 (1,0), q1 (3,-1),
  // q2 (3,1), a = -6 / -2 = 3 and the candidate is (3,0). Parallel lines divide by zero, and the
  // infinite or NaN candidate then fails the range test on q1-q2.
  float t1 = q1x - p1x, t2 = q1y - p1y, t3 = p2x - p1x, t4 = p2y - p1y, t5 = q2x - q1x, t6 = q2y - q1y;
  float a = (t5 * t2 - t6 * t1) / (t5 * t4 - t6 * t3);
  b2Vec2 cand(p1x + a * t3, p1y + a * t4);
  if (PointOnSegment(b2Vec2(p2x, p2y), b2Vec2(p1x, p1y), cand) &&
      PointOnSegment(cand, b2Vec2(q1x, q1y), b2Vec2(q2x, q2y)))
    return cand;
  return std::nullopt;
}

bool PointOnSegment(const b2Vec2& p, const b2Vec2& a, const b2Vec2& b) {
  bool inX = p.x >= std::min(a.x, b.x) - kTolerance && p.x <= std::max(a.x, b.x) + kTolerance;
  bool inY = p.y >= std::min(a.y, b.y) - kTolerance && p.y <= std::max(a.y, b.y) + kTolerance;
  return inX && inY && PointOnLine(p, a, b);
}

bool PointOnLine(const b2Vec2& p, const b2Vec2& a, const b2Vec2& b) {
  if (std::fabs(b.x - a.x) > kTolerance) {
    float lineY = a.y + (b.y - a.y) / (b.x - a.x) * (p.x - a.x);
    return std::fabs(lineY - p.y) < kTolerance;
  }
  return true;
}

bool PointsMatch(float x1, float y1, float x2, float y2) {
  return std::fabs(x1 - x2) < kTolerance && std::fabs(y1 - y2) < kTolerance;
}

float TriangleDeterminant(const b2Vec2& p1, const b2Vec2& p2, const b2Vec2& p3) {
  return p1.x * p2.y + p2.x * p3.y + p3.x * p1.y - p2.x * p1.y - p3.x * p2.y - p1.x * p3.y;
}

bool TurnsLeft(const Vector2& a, const Vector2& b, const Vector2& c) {
  return (b.x - a.x) * (c.y - b.y) - (c.x - b.x) * (b.y - a.y) > 0;
}

bool SameSideOfLine(const Vector2& p, const Vector2& q, const Vector2& a, const Vector2& b) {
  float sp = (p.y - a.y) * (b.x - a.x) - (p.x - a.x) * (b.y - a.y);
  float sq = (q.y - a.y) * (b.x - a.x) - (q.x - a.x) * (b.y - a.y);
  return sp * sq >= 0;
}

bool PointInTriangleInclusive(const Vector2& p, const Vector2& a, const Vector2& b, const Vector2& c) {
  return SameSideOfLine(p, a, b, c) && SameSideOfLine(p, b, a, c) && SameSideOfLine(p, c, a, b);
}

std::vector<b2Vec2> ToB2Vec2Array(const std::vector<Vector2>& vectors) {
  std::vector<b2Vec2> out;
  out.reserve(vectors.size());
  for (const Vector2& v : vectors) out.push_back(ToB2Vec2(v));
  return out;
}

std::vector<int> ConvexHull(const std::vector<Vector2>& vertices) {
  int n = static_cast<int>(vertices.size());
  std::vector<int> hull;
  if (n < 4) {
    for (int i = 0; i < n; ++i) hull.push_back(i);
    return hull;
  }
  int left = 0, right = 0;
  for (int i = 1; i < n; ++i) {
    if (vertices[i].x < vertices[left].x) left = i;
    if (vertices[i].x > vertices[right].x) right = i;
  }
  std::vector<int> upper, lower;
  for (int i = 0; i < n; ++i) {
    if (i == left || i == right) continue;
    float d = LineDistance(vertices[i], vertices[left], vertices[right]);
    if (d < 0)
      upper.push_back(i);
    else if (d > 0)
      lower.push_back(i);
  }
  hull.push_back(left);
  HullSide(vertices, upper, left, right, hull);
  // With all x equal, left and right are both vertex 0, which may be listed only once.
  if (right != left) hull.push_back(right);
  // Swapping the ends puts the lower points on the left of the line, where HullSide looks, and
  // carries the clockwise order on.
  HullSide(vertices, lower, right, left, hull);
  return hull;
}

std::vector<ConvexPiece> FixturePieces(const ConvexPiece& piece) {
  std::vector<ConvexPiece> out;
  ConvexPiece clean = CleanPiece(piece);
  if (clean.empty()) return out;
  if (clean.size() <= b2_maxPolygonVertices) {
    out.push_back(std::move(clean));
    return out;
  }
  // Fan from vertex 0: each piece shares its first edge with the one before.
  size_t start = 1;
  while (start + 1 < clean.size()) {
    // With 12 vertices and a limit of 8, start 1 gives end 7 and a part of vertices 0 and 1 to 7;
    // start 7 gives end 11 and a part of vertices 0 and 7 to 11.
    size_t end = std::min(start + b2_maxPolygonVertices - 2, clean.size() - 1);
    ConvexPiece part{clean[0]};
    part.insert(part.end(), clean.begin() + static_cast<long>(start), clean.begin() + static_cast<long>(end) + 1);
    // A fan part can be far thinner than the whole piece, so it has to pass the same cleaning
    // again.
    ConvexPiece fit = CleanPiece(part);
    if (!fit.empty()) out.push_back(std::move(fit));
    start = end;
  }
  return out;
}
