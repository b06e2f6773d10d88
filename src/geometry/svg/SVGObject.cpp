/*
 * Reads one SVG element into a drawable object: flat point lists, a transform and a style.
 * ReadNode runs ApplyAttributes over the ancestors and then over the element itself, on the same
 * object, so inner values mostly replace outer ones while translations, rotations and scales build
 * up. Reading therefore depends on order and is meant to happen once per object, after its view
 * box is set.
 */
#include "geometry/svg/SVGObject.h"

#include <cctype>
#include <cmath>

#include "geometry/FlatPoints.h"
#include "geometry/svg/SvgNumbers.h"

namespace {

std::string Lower(std::string s) {
  for (char& c : s) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  return s;
}

// The text after `key` in `style` up to the next ";" or the end.
std::string StyleValue(const std::string& style, size_t keyPos, size_t keyLength) {
  size_t from = keyPos + keyLength;
  size_t end = style.find(';', from);
  return style.substr(from, end == std::string::npos ? std::string::npos : end - from);
}

// Text between a transform function's "(" and the first ")" after its name.
std::string Arguments(const std::string& t, size_t at, size_t nameAndParen) {
  size_t close = t.find(')', at);
  if (close == std::string::npos) close = t.size();
  size_t from = at + nameAndParen;
  if (from >= close) return {};
  return t.substr(from, close - from);
}

// There is one piece more than separators, so an empty text still gives one empty piece and
// callers may read pieces[0] unchecked.
std::vector<std::string> Split(const std::string& s, char sep) {
  std::vector<std::string> out;
  size_t start = 0;
  for (;;) {
    size_t at = s.find(sep, start);
    out.push_back(s.substr(start, at == std::string::npos ? std::string::npos : at - start));
    if (at == std::string::npos) return out;
    start = at + 1;
  }
}

constexpr float kDegreesToRadians = 3.14159265f / 180.0f;

// Adds 360 points one degree apart, starting at (cx + rx, cy); the start is not repeated at the
// end.
void Ring(std::vector<std::vector<float>>& lists, float cx, float cy, float rx, float ry) {
  for (int a = 0; a < 360; ++a) {
    float rad = static_cast<float>(a) * kDegreesToRadians;
    PushPoint(lists, cx + rx * std::cos(rad), cy + ry * std::sin(rad));
  }
}

}  // namespace

// Points go in as x, y pairs at the end of the last list, which is made here if there is none.
void PushPoint(std::vector<std::vector<float>>& pointLists, float x, float y) {
  if (pointLists.empty()) pointLists.emplace_back();
  pointLists.back().push_back(x);
  pointLists.back().push_back(y);
}

// Both names are lowered, so viewbox finds viewBox. An absent attribute and an empty one both give
// an empty text, which ApplyAttributes treats as not set.
std::string SvgAttribute(const pugi::xml_node& element, const std::string& name) {
  std::string want = Lower(name);
  for (const pugi::xml_attribute& a : element.attributes())
    if (Lower(a.name()) == want) return a.value();
  return {};
}

std::string SvgElementName(const pugi::xml_node& element) { return Lower(element.name()); }

// The chain must run from the root to the parent: the last writer wins, which also leaves tagName
// with the element's own name.
SVGObject& SVGObject::ReadNode(const pugi::xml_node& element, const std::vector<pugi::xml_node>& chain) {
  for (const pugi::xml_node& ancestor : chain) ApplyAttributes(ancestor);
  ApplyAttributes(element);
  return *this;
}

void SVGObject::ApplyAttributes(const pugi::xml_node& e) {
  auto attr = [&e](const char* name) { return SvgAttribute(e, name); };
  tagName = SvgElementName(e);
  if (std::string v = attr("x"); !v.empty()) shape_.x = SvgFloat(v);
  if (std::string v = attr("y"); !v.empty()) shape_.y = SvgFloat(v);
  if (std::string v = attr("x1"); !v.empty()) {
    shape_.x1 = SvgFloat(v);
    shape_.y1 = SvgFloat(attr("y1"));
    shape_.x2 = SvgFloat(attr("x2"));
    shape_.y2 = SvgFloat(attr("y2"));
    PushPoint(pointLists, shape_.x1, shape_.y1);
    PushPoint(pointLists, shape_.x2, shape_.y2);
  }
  if (std::string v = attr("width"); !v.empty()) {
    // With a view box 200 wide, 50% becomes 200 / 100 * 50 = 100, measured from x 0. The last
    // character is cut off as the percent sign.
    if (v.find('%') != std::string::npos) {
      shape_.x = 0;
      shape_.width = (viewBoxWidth / 100) * static_cast<float>(SvgWholeNumber(v.substr(0, v.size() - 1)));
    } else {
      shape_.width = SvgFloat(v);
    }
  }
  if (std::string v = attr("height"); !v.empty()) {
    if (v.find('%') != std::string::npos) {
      shape_.y = 0;
      shape_.height = (viewBoxHeight / 100) * static_cast<float>(SvgWholeNumber(v.substr(0, v.size() - 1)));
    } else {
      shape_.height = SvgFloat(v);
    }
    // The height completes a rectangle, so x, y and width have to be read before it.
    PushPoint(pointLists, shape_.x, shape_.y);
    PushPoint(pointLists, shape_.x + shape_.width, shape_.y);
    PushPoint(pointLists, shape_.x + shape_.width, shape_.y + shape_.height);
    PushPoint(pointLists, shape_.x, shape_.y + shape_.height);
  }
  if (std::string v = attr("r"); !v.empty()) shape_.r = SvgFloat(v);
  if (std::string v = attr("rx"); !v.empty()) shape_.rx = SvgFloat(v);
  // Kept as text because the presence of ry and cy decides which ring is added, once the centre
  // and radii are read.
  std::string ryText = attr("ry");
  if (!ryText.empty()) shape_.ry = SvgFloat(ryText);
  if (std::string v = attr("cx"); !v.empty()) shape_.cx = SvgFloat(v);
  std::string cyText = attr("cy");
  if (!cyText.empty()) shape_.cy = SvgFloat(cyText);
  if (!ryText.empty()) Ring(pointLists, shape_.cx, shape_.cy, shape_.rx, shape_.ry);
  // An ellipse also has "cy": it gets the circle ring only when it has an "r" of its own.
  if (!cyText.empty() && (ryText.empty() || !attr("r").empty()))
    Ring(pointLists, shape_.cx, shape_.cy, shape_.r, shape_.r);
  if (std::string v = attr("points"); !v.empty()) {
    std::vector<float> nums = ParseNumberList(v);
    // A last number without a partner is dropped: five numbers give two points.
    for (size_t i = 0; i + 1 < nums.size(); i += 2) PushPoint(pointLists, nums[i], nums[i + 1]);
  }
  if (std::string t = attr("transform"); !t.empty()) {
    transform.present = true;
    // Each kind of function is looked up once and kept in its own total. A parent's
    // translate(10,5) and a child's translate(3) add up to (13, 5).
    if (size_t i = t.find("translate"); i != std::string::npos) {
      // 10 is the length of the word translate with its bracket; the 7, 6 and 7 below are counted
      // the same way.
      std::string s = Arguments(t, i, 10);
      std::vector<std::string> pieces = Split(s, s.find(',') != std::string::npos ? ',' : ' ');
      transform.translateX += SvgFloat(pieces[0]);
      if (pieces.size() > 1) transform.translateY += SvgFloat(pieces[1]);  // a missing y is 0
    }
    if (size_t i = t.find("rotate"); i != std::string::npos) transform.rotation += SvgFloat(Arguments(t, i, 7));
    if (size_t i = t.find("scale"); i != std::string::npos) transform.scale *= SvgFloat(Arguments(t, i, 6));
    if (size_t i = t.find("matrix"); i != std::string::npos) {
      std::vector<std::string> pieces = Split(Arguments(t, i, 7), t.find(',') != std::string::npos ? ',' : ' ');
      // A matrix with fewer than six numbers is no matrix.
      if (pieces.size() >= 6) {
        // A matrix is not combined with an ancestor's but takes its place.
        transform.matrix.clear();
        for (size_t k = 0; k < 6; ++k) transform.matrix.push_back(SvgFloat(pieces[k]));
      }
    }
  }
  if (std::string st = attr("style"); !st.empty()) {
    if (st.find("stroke") != std::string::npos) style.hasStroke = true;
    if (size_t f = st.find("fill:"); f != std::string::npos) style.fill = StyleValue(st, f, 5);
    size_t fo = st.find("fill-opacity:");
    if (fo != std::string::npos) style.fillAlpha *= SvgFloat(StyleValue(st, fo, 13));
    // This text is also the tail of fill-opacity, 5 characters in, and a match there must not
    // multiply the alpha again: for fill-opacity:0.5 at the start, fo is 0 and o is 5.
    size_t o = st.find("opacity:");
    if (o != std::string::npos && !(fo != std::string::npos && o == fo + 5))
      style.fillAlpha *= SvgFloat(StyleValue(st, o, 8));
  }
  if (std::string v = attr("text-anchor"); !v.empty()) {
    if (v == "start")
      style.textAnchor = 0;
    else if (v == "middle")
      style.textAnchor = 0.5f;
    else if (v == "end")
      style.textAnchor = 1;
  }
  if (std::string v = attr("fill"); !v.empty()) style.fill = v;
  if (std::string v = attr("fill-opacity"); !v.empty()) style.fillAlpha = SvgFloat(v);
  if (std::string v = attr("opacity"); !v.empty()) style.fillAlpha = SvgFloat(v);
  if (std::string v = attr("stroke"); !v.empty()) {
    style.hasStroke = true;
    style.stroke = v;
  }
  if (std::string v = attr("stroke-width"); !v.empty()) {
    style.hasStroke = true;
    style.strokeWidth = SvgFloat(v);
  }
  if (std::string v = attr("stroke-opacity"); !v.empty()) style.strokeAlpha = SvgFloat(v);
  if (style.fill == "none" && !style.hasStroke) style.fill = "black";
}

std::array<float, 3> ColorFromFill(const std::string& fill) {
  auto pair = [&fill](size_t at) {
    // Taking a substr that starts past the end throws, so a short fill hands on an empty piece
    // instead.
    std::string_view piece = at < fill.size() ? std::string_view(fill).substr(at, 2) : std::string_view();
    return static_cast<float>(HexToInt(piece)) / 255.0f;
  };
  return {pair(1), pair(3), pair(5)};
}

std::array<float, 3> SVGObject::ParseColor() const { return ColorFromFill(style.fill); }

SVGShape& SVGShape::Init(const pugi::xml_node& element, const std::vector<pugi::xml_node>& chain) {
  ReadNode(element, chain);
  return *this;
}

SVGText& SVGText::Init(const pugi::xml_node& element, const std::vector<pugi::xml_node>& chain) {
  ReadNode(element, chain);
  text.clear();
  // Only the element's own text and CDATA are joined, in document order; text inside child
  // elements is left out.
  for (const pugi::xml_node& child : element.children())
    if (child.type() == pugi::node_pcdata || child.type() == pugi::node_cdata) text += child.value();
  return *this;
}
