/*
 * Turns SVG text into layers of objects and their triangles. Load takes the size and view box from
 * the root, ReadElement walks the tree and files the supported elements under layer names, and
 * Load then moves the finished points to their final place before triangulating. The sizes have to
 * be known before the walk, since the objects use them for percentages. Load does not empty the
 * layers first, so use one SVG object per drawing.
 */
#include "geometry/svg/SVG.h"

#include "geometry/svg/SVGPath.h"
#include "geometry/svg/SvgNumbers.h"

namespace {

// No DOCTYPE node, no processing instructions or comments kept; only the five
// predefined entities and character references are expanded, never custom ones.
constexpr unsigned kParseFlags = pugi::parse_cdata | pugi::parse_escapes | pugi::parse_eol;

// The element's own label comes first, then the nearest labelled ancestor's, and only then its own
// id; ancestors run from the root inwards, hence the reverse walk.
std::string LayerName(const pugi::xml_node& element, const std::vector<pugi::xml_node>& ancestors) {
  std::string name = SvgAttribute(element, "inkscape:label");
  for (auto it = ancestors.rbegin(); name.empty() && it != ancestors.rend(); ++it)
    name = SvgAttribute(*it, "inkscape:label");
  if (name.empty()) name = SvgAttribute(element, "id");
  if (name.empty()) name = "main";
  return name;
}

// Gives the attribute itself, not its text, so that the caller can remove it; the name sought must
// already be lower case.
pugi::xml_attribute FindAttribute(const pugi::xml_node& element, const std::string& lowerName) {
  for (pugi::xml_attribute a : element.attributes()) {
    std::string n = a.name();
    for (char& c : n) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    if (n == lowerName) return a;
  }
  return {};
}

}  // namespace

void SVG::Load(std::string_view text, float handleX, float handleY) {
  pugi::xml_document doc;
  if (!doc.load_buffer(text.data(), text.size(), kParseFlags, pugi::encoding_utf8)) return;
  pugi::xml_node root = doc.document_element();
  if (!root) return;
  if (pugi::xml_attribute w = FindAttribute(root, "width"); w && *w.value()) {
    width = static_cast<float>(SvgWholeNumber(w.value()));
    // The root is in every object's chain, and ApplyAttributes would take its size for a rectangle
    // and add four corners to each object.
    root.remove_attribute(w);
  }
  if (pugi::xml_attribute h = FindAttribute(root, "height"); h && *h.value()) {
    height = static_cast<float>(SvgWholeNumber(h.value()));
    root.remove_attribute(h);
  }
  viewBoxWidth = width;
  viewBoxHeight = height;
  std::string viewBox = SvgAttribute(root, "viewbox");
  if (!viewBox.empty()) {
    std::vector<std::string> pieces;
    size_t start = 0;
    for (;;) {
      size_t at = viewBox.find(' ', start);
      pieces.push_back(viewBox.substr(start, at == std::string::npos ? std::string::npos : at - start));
      if (at == std::string::npos) break;
      start = at + 1;
    }
    // A view box without its four numbers is ignored.
    if (pieces.size() >= 4) {
      // With a view box of 0 0 200 100 and a size of 400 by 100, sx becomes 2 and sy 1.
      viewBoxWidth = static_cast<float>(SvgWholeNumber(pieces[2]));
      viewBoxHeight = static_cast<float>(SvgWholeNumber(pieces[3]));
    }
  }
  // A size or view box of 0 gives no scale rather than infinite points.
  float sx = (width != 0 && viewBoxWidth != 0) ? width / viewBoxWidth : 1.0f;
  float sy = (height != 0 && viewBoxHeight != 0) ? height / viewBoxHeight : 1.0f;

  ReadElement(root, {});

  for (auto it = layers.begin(); it != layers.end();) {
    // ReadElement enters a layer even for a group with nothing to draw.
    if (it->second.empty()) {
      it = layers.erase(it);
      continue;
    }
    for (const auto& object : it->second) {
      for (std::vector<float>& list : object->pointLists) {
        for (size_t i = 0; i + 1 < list.size(); i += 2) {
          // An x of 10 with translateX 5, scale 2, sx 2, width 400 and handleX 0.5 becomes (10 +
          // 5) * 2 * 2 - 200 = -140.
          float px = list[i] + object->transform.translateX;
          float py = list[i + 1] + object->transform.translateY;
          px *= object->transform.scale;
          py *= object->transform.scale;
          px *= sx;
          py *= sy;
          list[i] = px - handleX * width;
          list[i + 1] = py - handleY * height;
        }
      }
      if (object->transform.matrix.size() >= 6) {
        // The points have not been through the matrix, so its two offsets are brought to the
        // drawing's scale too.
        object->transform.matrix[4] *= sx;
        object->transform.matrix[5] *= sy;
      }
    }
    layerTriangles[it->first] = SvgObjectsToTriPrims(it->second);
    ++it;
  }
}

void SVG::ReadElement(const pugi::xml_node& element, const std::vector<pugi::xml_node>& ancestors) {
  std::string name = LayerName(element, ancestors);
  // Map entries stay put when others are added, so this reference survives the recursion below,
  // which may add layers.
  std::vector<std::shared_ptr<SVGObject>>& layer = layers[name];
  std::vector<pugi::xml_node> chain = ancestors;
  chain.push_back(element);
  for (pugi::xml_node child : element.children()) {
    if (child.type() != pugi::node_element) continue;
    std::string kind = SvgElementName(child);
    if (kind == "g") {
      if (chain.size() < kMaxDepth) ReadElement(child, chain);
    } else if (kind == "rect" || kind == "circle" || kind == "ellipse" || kind == "line" || kind == "polygon" ||
               kind == "polyline") {
      auto shape = std::make_shared<SVGShape>();
      // Must come before Init, which turns percentages into sizes.
      SetViewBox(*shape);
      shape->Init(child, chain);
      layer.push_back(shape);
    } else if (kind == "path") {
      auto path = std::make_shared<SVGPath>();
      SetViewBox(*path);
      path->Init(child, chain);
      layer.push_back(path);
    } else if (kind == "text") {
      auto text = std::make_shared<SVGText>();
      SetViewBox(*text);
      text->Init(child, chain);
      layer.push_back(text);
    }
  }
}
