/*
 * Turns drawing objects into draw-ready triangle records: each object's point lists are
 * triangulated, then its colour, alpha, rotation and matrix are copied in beside the triangles.
 */
#include "geometry/TriPrims.h"

#include "geometry/CompoundPolygon.h"
#include "geometry/svg/SVGObject.h"

std::vector<TriPrims> SvgObjectsToTriPrims(const std::vector<std::shared_ptr<SVGObject>>& objects) {
  std::vector<TriPrims> out;
  out.reserve(objects.size());
  for (const auto& object : objects) {
    IndexedTriangles triangles = TriangulateWithHoles(object->pointLists);
    triangles.BuildIndices();
    TriPrims prims;
    std::array<float, 3> rgb = object->ParseColor();
    prims.red = rgb[0];
    prims.green = rgb[1];
    prims.blue = rgb[2];
    prims.alpha = object->style.fillAlpha;
    prims.rotation = object->transform.rotation;
    // A matrix with fewer than six entries is skipped whole, so the record keeps its identity
    // matrix.
    if (object->transform.matrix.size() >= 6)
      for (size_t k = 0; k < 6; ++k) prims.matrix[k] = object->transform.matrix[k];
    prims.vertices = triangles.points;
    prims.indices = triangles.vertexIndices;
    out.push_back(std::move(prims));
  }
  return out;
}
