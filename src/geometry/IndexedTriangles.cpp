/*
 * Gathers triangles from several sources into one pair of buffers. Init sizes the buffers, Append
 * fills them from the counts onward, and Trim cuts the slack at the end.
 */
#include "geometry/IndexedTriangles.h"

#include <algorithm>
#include <string>

#include "platform/ConsolePrint.h"

void IndexedTriangles::Init(int32_t pointCapacity, int32_t indexCapacity) {
  // Sets lengths only; pointCount and indexCount are not touched. A negative capacity counts as
  // zero.
  points.assign(static_cast<size_t>(std::max(pointCapacity, 0)), 0.0f);
  indices.assign(static_cast<size_t>(std::max(indexCapacity, 0)), 0);
}

void IndexedTriangles::Append(IndexedTriangles& other) {
  // The other's whole buffers are taken, not just its counted part, so any slack there is copied
  // too.
  size_t needed = static_cast<size_t>(pointCount) + other.points.size();
  if (points.size() < needed) {
    points.resize(needed, 0.0f);
    ConsolePrint("Resize Points " + std::to_string(needed));
  }
  size_t neededIdx = static_cast<size_t>(indexCount) + other.indices.size();
  if (indices.size() < neededIdx) {
    ConsolePrint("Resize Indexes " + std::to_string(neededIdx) + " " + std::to_string(indices.size()));
    indices.resize(neededIdx, 0);
  }
  std::copy(other.points.begin(), other.points.end(), points.begin() + pointCount);
  // Offsets must move by the floats already in use, before pointCount grows: with 6 in use, offset
  // 2 becomes 8.
  for (int32_t& i : other.indices) i += pointCount;
  std::copy(other.indices.begin(), other.indices.end(), indices.begin() + indexCount);
  pointCount += static_cast<int32_t>(other.points.size());
  indexCount += static_cast<int32_t>(other.indices.size());
}

void IndexedTriangles::Trim() {
  points.resize(static_cast<size_t>(pointCount));
  indices.resize(static_cast<size_t>(indexCount));
}

void IndexedTriangles::BuildIndices() {
  vertexIndices.resize(indices.size());
  for (size_t i = 0; i < indices.size(); ++i) vertexIndices[i] = indices[i] / 2;
}

const std::vector<int32_t>& IndexedTriangles::GetVertexIndices() {
  // Rebuilt on each call, so a reference from an earlier call shows the new contents.
  BuildIndices();
  return vertexIndices;
}
