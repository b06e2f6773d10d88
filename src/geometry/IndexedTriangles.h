#pragma once
#include <cstdint>
#include <vector>

// A growing point and index buffer of triangles: points are flat x, y pairs,
// indices hold three point offsets (x positions) per triangle.
class IndexedTriangles {
 public:
  std::vector<float> points;           // x, y of every point
  std::vector<int32_t> indices;        // three point offsets per triangle
  int32_t pointCount = 0;              // floats of points in use
  int32_t indexCount = 0;              // entries of indices in use
  std::vector<int32_t> vertexIndices;  // indices / 2, made on demand

  // Zero-filled buffers of the given lengths.
  void Init(int32_t pointCapacity, int32_t indexCapacity);
  // Appends the other's points and triangles, growing the buffers (with a
  // console line) when they are too short. The other's indices are shifted in place.
  void Append(IndexedTriangles& other);
  // Cuts both buffers to their counts.
  void Trim();
  // vertexIndices = indices / 2.
  void BuildIndices();
  const std::vector<int32_t>& GetVertexIndices();
  const std::vector<float>& GetPoints() const { return points; }
};
