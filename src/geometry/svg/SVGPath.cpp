/*
 * Turns the text of a path's "d" attribute into points in the object's one point list.
 * ReadPathData cuts the text into runs, one per command letter, and ParsePathData handles each
 * run, taking the pen by value and returning the moved pen for the next run. The control point
 * that smooth curves need lives in reflectX and reflectY instead, so it carries over between those
 * calls. Curves go through the Flatten helpers, and points are appended in drawing order.
 */
#include "geometry/svg/SVGPath.h"

#include <cmath>

#include "geometry/svg/SvgNumbers.h"
#include "platform/ConsolePrint.h"

namespace {

// Evaluates the curve at evenly spaced t, leaving out t = 1: n = 5 gives 0, 0.2, 0.4, 0.6 and 0.8.
// The i == 0 test keeps out.back() from being called on an empty vector.
template <typename Sample>
std::vector<P2> Flatten(int n, Sample sample) {
  std::vector<P2> out;
  for (int i = 0; i < n; ++i) {
    float t = static_cast<float>(i) / static_cast<float>(n);
    P2 p = sample(t);
    if (i == 0 || !PointsNear(p, out.back())) out.push_back(p);
  }
  return out;
}

// Mirrors the control point through the curve's end: end (10, 10) and control (8, 6) give (12,
// 14), so a following smooth curve leaves in the direction this one arrived.
P2 Reflect(P2 end, P2 control) { return {2 * end.x - control.x, 2 * end.y - control.y}; }

}  // namespace

P2 NewP2(float x, float y) { return {x, y}; }

bool PointsNear(P2 a, P2 b) { return std::fabs(a.x - b.x) < 0.005f && std::fabs(a.y - b.y) < 0.005f; }

std::vector<P2> FlattenCubicBezier(P2 p0, P2 p1, P2 p2, P2 p3, int n) {
  return Flatten(n, [&](float t) {
    float u = 1 - t;
    // The four weights sum to 1; at t = 0.2 they are 0.512, 0.384, 0.096 and 0.008.
    float a = u * u * u, b = 3 * t * u * u, c = 3 * t * t * u, d = t * t * t;
    return P2{a * p0.x + b * p1.x + c * p2.x + d * p3.x, a * p0.y + b * p1.y + c * p2.y + d * p3.y};
  });
}

std::vector<P2> FlattenQuadraticBezier(P2 p0, P2 p1, P2 p2, int n) {
  return Flatten(n, [&](float t) {
    float u = 1 - t;
    float a = u * u, b = 2 * t * u, c = t * t;
    return P2{a * p0.x + b * p1.x + c * p2.x, a * p0.y + b * p1.y + c * p2.y};
  });
}

SVGPath& SVGPath::Init(const pugi::xml_node& element, const std::vector<pugi::xml_node>& chain) {
  ReadNode(element, chain);
  // The path data comes from the element alone, while ReadNode also applies the ancestors in the
  // chain.
  ReadPathData(SvgAttribute(element, "d"));
  return *this;
}

void SVGPath::ReadPathData(std::string_view d) {
  PenState pen;
  char command = 0;  // none: the text before the first letter is ignored
  size_t runStart = 0;
  for (size_t i = 0; i < d.size(); ++i) {
    // Digits, signs, points, commas and blanks all lie below 65, so a higher byte ends the run.
    // "M10 20L30 40" gives M with "10 20", then L with "30 40". The cast keeps bytes above 127
    // from comparing as negative.
    if (static_cast<unsigned char>(d[i]) > 64) {
      pen = ParsePathData(command, pen, d.substr(runStart, i - runStart));
      command = d[i];
      runStart = i + 1;
    }
  }
  // No letter follows the last run, so the loop leaves it to be read here.
  pen = ParsePathData(command, pen, d.substr(std::min(runStart, d.size())));
}

PenState SVGPath::ParsePathData(char command, PenState pen, std::string_view text) {
  auto push = [this](float px, float py) { PushPoint(pointLists, px, py); };
  auto pushAll = [&push](const std::vector<P2>& pts) {
    for (const P2& p : pts) push(p.x, p.y);
  };
  P2 at{pen.penX, pen.penY};
  auto moveTo = [&pen](P2 p) {
    pen.penX = p.x;
    pen.penY = p.y;
  };
  auto setReflection = [this](P2 end, P2 control) {
    P2 r = Reflect(end, control);
    reflectX = r.x;
    reflectY = r.y;
  };
  switch (command) {
    case 'H':
    case 'h':
    case 'V':
    case 'v': {
      // A missing coordinate reads as 0; the other axis keeps the pen's value.
      float v = SvgFloat(text);
      P2 p = at;
      if (command == 'H') p.x = v;
      if (command == 'h') p.x += v;
      if (command == 'V') p.y = v;
      if (command == 'v') p.y += v;
      push(p.x, p.y);
      moveTo(p);
      return pen;
    }
    case 'Z':
    case 'z':
      // Only the pen moves, back to the subpath's start, so later relative commands measure from
      // there; no point is appended.
      pen.penX = pen.startX;
      pen.penY = pen.startY;
      return pen;
    default: break;
  }
  std::vector<float> n;
  switch (command) {
    case 'M':
    case 'm':
    case 'L':
    case 'l':
    case 'C':
    case 'c':
    case 'S':
    case 's':
    case 'Q':
    case 'q':
    case 'T':
    case 't': n = ParseNumberList(text); break;
    default: return pen;  // no command yet, arcs and anything unknown
  }
  // Integer division drops an odd last number: three numbers make one pair.
  size_t pairs = n.size() / 2;
  switch (command) {
    case 'M':
    case 'L':
      for (size_t k = 0; k < pairs; ++k) {
        P2 p{n[2 * k], n[2 * k + 1]};
        push(p.x, p.y);
        moveTo(p);
        if (command == 'M') {
          pen.startX = p.x;
          pen.startY = p.y;
        }
      }
      break;
    case 'm':
    case 'l':
      for (size_t k = 0; k < pairs; ++k) {
        // Each pair is relative to the point before it, so the pen must move inside the loop.
        P2 p{pen.penX + n[2 * k], pen.penY + n[2 * k + 1]};
        push(p.x, p.y);
        moveTo(p);
        if (command == 'm') {
          pen.startX = p.x;
          pen.startY = p.y;
        }
      }
      if (command == 'm' && n.size() % 2 != 0) ConsolePrint("svg point is out of bounds!");
      break;
    case 'C':
      if (n.size() < 6) break;
      {
        P2 c1{n[0], n[1]}, c2{n[2], n[3]}, end{n[4], n[5]};
        std::vector<P2> samples = FlattenCubicBezier(at, c1, c2, end, curveSegments);
        // The sample at t = 0 is the pen point itself. Flatten keeps that sample whenever
        // curveSegments is at least 1, which erase relies on.
        samples.erase(samples.begin());
        pushAll(samples);
        push(end.x, end.y);
        setReflection(end, c2);
        moveTo(end);
      }
      break;
    case 'c':
      for (size_t g = 0; g + 6 <= n.size(); g += 6) {
        // Read afresh for each group, because `at` still holds the pen from before the first one.
        P2 from{pen.penX, pen.penY};
        P2 c1{from.x + n[g], from.y + n[g + 1]}, c2{from.x + n[g + 2], from.y + n[g + 3]};
        P2 end{from.x + n[g + 4], from.y + n[g + 5]};
        pushAll(FlattenCubicBezier(from, c1, c2, end, curveSegments));
        push(end.x, end.y);
        setReflection(end, c2);
        moveTo(end);
      }
      break;
    case 'S':
      if (n.size() < 4) break;
      {
        // The first control point is the mirrored one left by an earlier curve, so it must be read
        // before setReflection replaces it.
        P2 c1{reflectX, reflectY}, c2{n[0], n[1]}, end{n[2], n[3]};
        pushAll(FlattenCubicBezier(at, c1, c2, end, curveSegments));
        setReflection(end, c2);
        moveTo(end);
      }
      break;
    case 's':
      for (size_t g = 0; g + 4 <= n.size(); g += 4) {
        P2 from{pen.penX, pen.penY};
        P2 c1{reflectX, reflectY}, c2{from.x + n[g], from.y + n[g + 1]}, end{from.x + n[g + 2], from.y + n[g + 3]};
        pushAll(FlattenCubicBezier(from, c1, c2, end, curveSegments));
        push(end.x, end.y);
        setReflection(end, c2);
        moveTo(end);
      }
      break;
    case 'Q':
    case 'q':
      if (n.size() < 4) break;
      {
        // An absolute command adds a zero base, so both forms share the same arithmetic.
        P2 base = command == 'q' ? at : P2{0, 0};
        P2 c{base.x + n[0], base.y + n[1]}, end{base.x + n[2], base.y + n[3]};
        pushAll(FlattenQuadraticBezier(at, c, end, curveSegments));
        setReflection(end, c);
        moveTo(end);
      }
      break;
    case 'T':
    case 't':
      if (n.size() < 2) break;
      {
        P2 base = command == 't' ? at : P2{0, 0};
        P2 c{reflectX, reflectY}, end{base.x + n[0], base.y + n[1]};
        pushAll(FlattenQuadraticBezier(at, c, end, curveSegments));
        // Mirrors the implied control point in turn, which lets a chain of T commands continue
        // smoothly.
        setReflection(end, c);
        moveTo(end);
      }
      break;
    default: break;
  }
  return pen;
}
