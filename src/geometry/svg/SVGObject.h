#pragma once
#include <pugixml.hpp>

#include <array>
#include <string>
#include <vector>

// Appends (x, y) to the last point list.
void PushPoint(std::vector<std::vector<float>>& pointLists, float x, float y);

// An attribute by name, matched without regard to case; empty when absent.
std::string SvgAttribute(const pugi::xml_node& element, const std::string& name);
// The element's name in lower case.
std::string SvgElementName(const pugi::xml_node& element);

// The geometry attributes read so far; a group's values carry down to the
// elements inside it.
struct SvgShapeAttributes {
  float x = 0, y = 0;
  float x1 = 0, y1 = 0, x2 = 0, y2 = 0;
  float width = 0, height = 0;
  float r = 0;
  float rx = 0, ry = 0;
  float cx = 0, cy = 0;
};

// The transform an element and its groups give.
struct SvgTransform {
  bool present = false;
  float translateX = 0, translateY = 0;  // sum of the translate offsets
  float rotation = 0;                    // sum of the rotate angles, degrees
  float scale = 1;                       // product of the scale factors
  std::vector<float> matrix;             // the six numbers of the last matrix, or empty
};

// The fill and outline an element and its groups give.
struct SvgStyle {
  std::string fill = "none";  // fill colour as written
  float fillAlpha = 1;
  bool hasStroke = false;
  std::string stroke = "#000000";
  float strokeWidth = 1;
  float strokeAlpha = 1;
  float textAnchor = 0;  // 0 start, 0.5 middle, 1 end
};

// One drawable element of a drawing: its kind, geometry, outline and the
// transform and style that it and its enclosing groups give. Every ancestor's
// attributes are applied before the element's own, so groups act as inherited
// values (plain values overwritten, translation, rotation, scale and style
// opacities accumulated, outline points all kept).
class SVGObject {
 public:
  std::string tagName;                             // name of the element last applied
  std::vector<std::vector<float>> pointLists{{}};  // one flat x, y list: every outline lands in it
  SvgTransform transform;
  SvgStyle style;
  std::string text;  // character data of a text element
  // View box size of the drawing being read; percentage sizes are taken of it.
  float viewBoxWidth = 0, viewBoxHeight = 0;

  // Applies each ancestor (outermost first), then the element itself.
  SVGObject& ReadNode(const pugi::xml_node& element, const std::vector<pugi::xml_node>& chain);
  // Reads one element's attributes into the object.
  void ApplyAttributes(const pugi::xml_node& element);
  // The fill's three hexadecimal pairs "#rrggbb" as 0..1 values; missing pairs give 0.
  std::array<float, 3> ParseColor() const;
  // The geometry attributes as the last element left them.
  const SvgShapeAttributes& ShapeAttributes() const { return shape_; }

 private:
  SvgShapeAttributes shape_;
};

// rect, circle, ellipse, line, polygon, polyline: all read from attributes.
class SVGShape : public SVGObject {
 public:
  SVGShape& Init(const pugi::xml_node& element, const std::vector<pugi::xml_node>& chain);
};

// A text element: its character data goes into `text`.
class SVGText : public SVGObject {
 public:
  SVGText& Init(const pugi::xml_node& element, const std::vector<pugi::xml_node>& chain);
};

// The three hexadecimal pairs after the first character of a "#rrggbb" text, as 0..1.
std::array<float, 3> ColorFromFill(const std::string& fill);
