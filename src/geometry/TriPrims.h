#pragma once
#include <array>
#include <cstdint>
#include <memory>
#include <vector>

class SVGObject;

// One drawing object's triangles with its fill and transform, ready to draw.
struct TriPrims {
  std::array<float, 6> matrix{1, 0, 0, 1, 0, 0};  // SVG matrix order a, b, c, d, e, f
  float red = 0, green = 0, blue = 0;             // fill colour, 0..1
  float alpha = 1;                                // fill alpha
  float rotation = 0;                             // the object's rotate angle, degrees
  std::vector<float> vertices;                    // x, y per vertex
  std::vector<int32_t> indices;                   // three vertex numbers per triangle

  void ResetMatrix() { matrix = {1, 0, 0, 1, 0, 0}; }
};

// One TriPrims per object, in object order: the object's point lists
// triangulated, with its fill colour, alpha, rotation and matrix.
std::vector<TriPrims> SvgObjectsToTriPrims(const std::vector<std::shared_ptr<SVGObject>>& objects);
