#pragma once
#include <pugixml.hpp>

#include <map>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "geometry/svg/SVGObject.h"
#include "geometry/TriPrims.h"

// One SVG drawing read into named layers of objects, scaled to its "width"
// and "height", moved so that the handle lies at the origin, and triangulated
// per layer. Read once, then read-only.
class SVG {
 public:
  float width = 0;   // the document's "width" as a whole number
  float height = 0;  // the document's "height" as a whole number
  // The view box's width and height (the size when it has none), handed to
  // each element read for its percentage sizes.
  float viewBoxWidth = 0, viewBoxHeight = 0;
  std::map<std::string, std::vector<std::shared_ptr<SVGObject>>> layers;  // objects per layer, in document order
  std::map<std::string, std::vector<TriPrims>> layerTriangles;            // triangles per non-empty layer

  // Reads the text; the handle is given as fractions of width and height.
  // Text that is no well-formed XML leaves the drawing empty. DTDs and custom
  // entities are never expanded.
  void Load(std::string_view text, float handleX, float handleY);
  // Reads the element's children into the element's layer; groups recurse
  // (to a bounded depth: deeper groups are skipped).
  void ReadElement(const pugi::xml_node& element, const std::vector<pugi::xml_node>& ancestors);
  // Gives the element about to be read the drawing's view box.
  void SetViewBox(SVGObject& object) const {
    object.viewBoxWidth = viewBoxWidth;
    object.viewBoxHeight = viewBoxHeight;
  }

  // How many groups may nest inside one another.
  static constexpr size_t kMaxDepth = 64;
};
