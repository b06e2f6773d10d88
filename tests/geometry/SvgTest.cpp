/*
 * Checks the path from SVG text to drawable data in the order the data takes it: number parsing,
 * path commands, single elements with their transforms and styles, then whole documents with
 * layers and triangles. The helpers read one path or one element in isolation, so a failure there
 * points at a smaller step than a failure in the document tests. Expected points are flat float
 * lists, x then y. Several tests pin the handling of malformed input, such as short coordinate
 * groups, overflowing numbers and broken XML, so a change in leniency shows up here.
 */
#include <gtest/gtest.h>

#include <fstream>
#include <sstream>

#include "support/TestSupport.h"
#include "geometry/Polygon.h"
#include "geometry/svg/SVG.h"
#include "geometry/svg/SVGPath.h"
#include "geometry/svg/SvgNumbers.h"

namespace {

// A file that can't be opened yields an empty string, not an error, so a wrong name shows up only
// when the caller's checks on layers fail.
std::string Fixture(const std::string& name) {
  std::ifstream in(SourceDir() + "/tests/fixtures/svg/" + name);
  std::stringstream s;
  s << in.rdbuf();
  return s.str();
}

// The path's points for the data, read alone.
std::vector<float> PathPoints(const std::string& d, std::string* log = nullptr) {
  // Capturing stdout both hides the parser's messages and makes them available to a caller that
  // passes log. The data must open at least one point list, because back() on an empty container
  // is undefined.
  SVGPath path;
  std::string out = CapturedStdout([&] { path.ReadPathData(d); });
  if (log) *log = out;
  return path.pointLists.back();
}

// The size check must be an ASSERT, since the loop indexes both vectors by the first one's length.
// It returns only from this helper; the calling test carries on.
void ExpectFloats(const std::vector<float>& got, const std::vector<float>& want, const std::string& what) {
  ASSERT_EQ(got.size(), want.size()) << what;
  for (size_t i = 0; i < got.size(); ++i) EXPECT_NEAR(got[i], want[i], 1e-4f) << what << " at " << i;
}

// One object read from a single element (inside an <svg> root, which is applied first).
SVGObject ReadOne(const std::string& element, float viewBoxWidth = 0) {
  // The load is checked with EXPECT because ASSERT needs a function returning void. The document
  // is destroyed on return, so any pugi node taken from it must not be used through the returned
  // object.
  pugi::xml_document doc;
  EXPECT_TRUE(doc.load_string(("<svg>" + element + "</svg>").c_str()));
  pugi::xml_node root = doc.document_element();
  SVGObject o;
  // Percentages are resolved against this width: 50% with 400 gives 200.
  o.viewBoxWidth = viewBoxWidth;
  o.ReadNode(root.first_child(), {root});
  return o;
}

}  // namespace

TEST(SvgNumbers, ConversionsAndLists) {
  struct F {
    const char* text;
    float value;
  };
  // Parsing skips leading blanks and stops at the first character that doesn't fit, so "1e" is 1
  // and "0x10" is 0. Words for infinity and NaN, and values too large for a float such as 1e99,
  // also give 0, which keeps non-finite numbers out of the geometry.
  const F floats[] = {{"10px", 10},           {" -2.5e2x", -250}, {"1e", 1},  {".5", 0.5f}, {"abc", 0},  {"", 0},
                      {"0.4;fill:red", 0.4f}, {"inf", 0},         {"nan", 0}, {"0x10", 0},  {"1e99", 0}, {"+3", 3}};
  for (const auto& c : floats) EXPECT_FLOAT_EQ(SvgFloat(c.text), c.value) << c.text;
  struct W {
    const char* text;
    int value;
  };
  // Fractions are cut off, not rounded, and a number beyond the int range sticks at the largest
  // int instead of wrapping.
  const W wholes[] = {{"210mm", 210}, {"10.5", 10}, {" -7", -7}, {"x", 0}, {"99999999999", 2147483647}};
  for (const auto& c : wholes) EXPECT_EQ(SvgWholeNumber(c.text), c.value) << c.text;

  struct L {
    const char* text;
    std::vector<float> nums;
  };
  // A minus sign starts a new number even without a separator, so "10-5" is 10 and -5. Exponents
  // are not understood here, unlike in SvgFloat: "1e-5" splits into 1 and -5. A comma followed by
  // a blank leaves an empty entry that reads as 0, whereas two blanks in a row do not.
  const L lists[] = {
      {"10-5", {10, -5}},  {"1,2 3,4", {1, 2, 3, 4}}, {"-1,2", {-1, 2}}, {"1e-5", {1, -5}},
      {"1, 2", {1, 0, 2}}, {"1  2", {1, 2}},          {"", {0}},         {"  7 ", {7}},
  };
  for (const auto& c : lists) EXPECT_EQ(ParseNumberList(c.text), c.nums) << c.text;
}

TEST(SvgPath, CommandsAppendTheirPoints) {
  struct Case {
    const char* d;
    std::vector<float> points;
  };
  // Curves are sampled at steps of 0.2. For the cubic at t = 0.2, x = 3 * 0.8 * 0.04 * 10 + 0.008
  // * 10 = 1.04 and y = 3 * 0.64 * 0.2 * 10 + 3 * 0.8 * 0.04 * 10 = 4.8. Extra pairs after m are
  // relative line steps, so 10,10 then 10,0 reaches 20,10. Closing a path adds no point.
  const Case cases[] = {
      {"M 0,0 L 10,0 L 10,10 Z", {0, 0, 10, 0, 10, 10}},
      {"m 10,10 10,0 0,10 z", {10, 10, 20, 10, 20, 20}},
      {"M 0,0 C 0,10 10,10 10,0", {0, 0, 1.04f, 4.8f, 3.52f, 7.2f, 6.48f, 7.2f, 8.96f, 4.8f, 10, 0}},
      {"M 0,0 Q 5,10 10,0", {0, 0, 0, 0, 2, 3.2f, 4, 4.8f, 6, 4.8f, 8, 3.2f}},
      {"M 0,0 A 5,5 0 0 1 10,0 l 1,1", {0, 0, 1, 1}},
      {"M 3,4 h 5 7", {3, 4, 8, 4}},
      {"M 3,4 H 1 v 2 V 9", {3, 4, 1, 4, 1, 6, 1, 9}},
      {"10,10 M 1,1", {1, 1}},  // text before the first command is ignored
      {"M 1,2 3", {1, 2}},      // short groups stop at the last complete one
      {"M 0,0 C 1,2 3,4", {0, 0}},
      {"M 0,0 c 0,10 10,10 10,0 1", {0, 0, 0, 0, 1.04f, 4.8f, 3.52f, 7.2f, 6.48f, 7.2f, 8.96f, 4.8f, 10, 0}},
      {"M 0,0 T", {0, 0}},
      {"M 0,0 L 1e-5,3", {0, 0}},  // the exponent letter cuts the pair short
  };
  for (const auto& c : cases) ExpectFloats(PathPoints(c.d), c.points, c.d);

  std::string log;
  // The lone 3 can't form a pair, so it is dropped and reported. The message is compared exactly,
  // including its newline.
  ExpectFloats(PathPoints("m 1,2 3", &log), {1, 2}, "m 1,2 3");
  EXPECT_EQ(log, "svg point is out of bounds!\n");
}

TEST(SvgPath, PenReflectionAndFlattening) {
  SVGPath path;
  // The pen is passed in and returned by value, so each call must receive the result of the one
  // before. The reflected control point stays on the path object instead.
  PenState pen = path.ParsePathData('M', {}, "0,0");
  pen = path.ParsePathData('C', pen, "0,10 10,10 10,0");
  // The reflection mirrors the second control point (10, 10) through the end point (10, 0): 2 * 10
  // - 10 = 10 and 2 * 0 - 10 = -10.
  EXPECT_FLOAT_EQ(path.reflectX, 10);
  EXPECT_FLOAT_EQ(path.reflectY, -10);
  EXPECT_FLOAT_EQ(pen.penX, 10);
  // S takes the reflection as its first control point.
  pen = path.ParsePathData('S', pen, "20,-10 20,0");
  EXPECT_FLOAT_EQ(pen.penX, 20);
  EXPECT_FLOAT_EQ(path.reflectX, 20);
  EXPECT_FLOAT_EQ(path.reflectY, 10);
  // Lower-case m counts from the pen at (20, 0) and starts a new subpath at (25, 5), so closing it
  // at once leaves the pen there.
  pen = path.ParsePathData('m', pen, "5,5");
  pen = path.ParsePathData('z', pen, "");
  EXPECT_FLOAT_EQ(pen.penX, 25);
  EXPECT_FLOAT_EQ(pen.penY, 5);

  // A curve that barely moves keeps only its first sample.
  EXPECT_EQ(FlattenCubicBezier({0, 0}, {0.001f, 0}, {0.002f, 0}, {0.003f, 0}, 5).size(), 1u);
  EXPECT_EQ(FlattenQuadraticBezier({0, 0}, {5, 10}, {10, 0}, 5).size(), 5u);
  // The tolerance applies to each axis separately: this point is about 0.0069 away in a straight
  // line and still counts as near. The limit itself, 0.005, is already outside.
  EXPECT_TRUE(PointsNear({0, 0}, {0.0049f, -0.0049f}));
  EXPECT_FALSE(PointsNear({0, 0}, {0.005f, 0}));
}

TEST(SvgObject, ShapesFromAttributes) {
  ExpectFloats(ReadOne(R"~(<rect x="10" y="20" width="30" height="40"/>)~").pointLists.back(),
               {10, 20, 40, 20, 40, 60, 10, 60}, "rect");
  ExpectFloats(ReadOne(R"~(<line x1="1" y1="2" x2="3" y2="4"/>)~").pointLists.back(), {1, 2, 3, 4}, "line");
  // A missing coordinate reads as 0, so the line still has two points.
  ExpectFloats(ReadOne(R"~(<line x1="1" y1="2" x2="3"/>)~").pointLists.back(), {1, 2, 3, 0}, "short line");
  ExpectFloats(ReadOne(R"~(<polyline points="0,0 10,0 10,10 5"/>)~").pointLists.back(), {0, 0, 10, 0, 10, 10},
               "polyline");
  auto circle = ReadOne(R"~(<circle cx="5" cy="5" r="2"/>)~").pointLists.back();
  // 720 floats are 360 points, one per degree. Index 180 is therefore point 90, a quarter turn on,
  // at (5, 5 + 2).
  ASSERT_EQ(circle.size(), 720u);
  EXPECT_NEAR(circle[0], 7, 1e-5f);
  EXPECT_NEAR(circle[1], 5, 1e-5f);
  EXPECT_NEAR(circle[180], 5, 1e-5f);
  EXPECT_NEAR(circle[181], 7, 1e-5f);
  EXPECT_EQ(ReadOne(R"~(<ellipse cx="5" cy="5" rx="4" ry="2"/>)~").pointLists.back().size(), 720u);
  EXPECT_EQ(ReadOne(R"~(<ellipse cx="5" cy="5" rx="4" ry="2"/>)~").tagName, "ellipse");

  SVGObject pct = ReadOne(R"~(<rect x="9" y="1" width="50%" height="10"/>)~", 400);
  EXPECT_FLOAT_EQ(pct.ShapeAttributes().width, 200);
  // With the percentage width, the x of 9 is reported as 0.
  EXPECT_FLOAT_EQ(pct.ShapeAttributes().x, 0);
}

TEST(SvgObject, TransformsAccumulateThroughGroups) {
  pugi::xml_document doc;
  ASSERT_TRUE(doc.load_string(R"~(<svg><g transform="translate(5,5) rotate(10)">
      <path transform="translate(1 2) scale(2) rotate(30 10 10)" d="M 0,0"/></g></svg>)~"));
  pugi::xml_node root = doc.document_element();
  pugi::xml_node group = root.first_child();
  SVGObject o;
  // Ancestors are listed from the outermost inwards and leave out the node itself.
  o.ReadNode(group.first_child(), {root, group});
  EXPECT_TRUE(o.transform.present);
  // Each part accumulates on its own instead of through a matrix product: translations add up to 5
  // + 1 and 5 + 2, untouched by the group's rotation, and angles to 10 + 30. The rotation centre
  // (10, 10) does not shift the translation.
  EXPECT_FLOAT_EQ(o.transform.translateX, 6);
  EXPECT_FLOAT_EQ(o.transform.translateY, 7);
  EXPECT_FLOAT_EQ(o.transform.scale, 2);
  EXPECT_FLOAT_EQ(o.transform.rotation, 40);

  EXPECT_FLOAT_EQ(ReadOne(R"~(<g transform="translate(4)"/>)~").transform.translateY, 0);
  // A matrix with three numbers is discarded whole, so code that finds one non-empty isn't handed
  // this partial list.
  EXPECT_TRUE(ReadOne(R"~(<g transform="matrix(1,2,3)"/>)~").transform.matrix.empty());
  EXPECT_EQ(ReadOne(R"~(<g transform="matrix(1 0 0 1 7 8)"/>)~").transform.matrix,
            (std::vector<float>{1, 0, 0, 1, 7, 8}));
}

TEST(SvgObject, StylesColoursAndOpacity) {
  pugi::xml_document doc;
  ASSERT_TRUE(doc.load_string(
      R"~(<svg><g style="opacity:0.5"><rect style="fill:#ff0000;fill-opacity:0.5" width="1" height="1"/></g></svg>)~"));
  pugi::xml_node root = doc.document_element();
  pugi::xml_node group = root.first_child();
  SVGObject o;
  o.ReadNode(group.first_child(), {root, group});
  // Opacity multiplies down the tree: 0.5 from the group times 0.5 from the rect.
  EXPECT_FLOAT_EQ(o.style.fillAlpha, 0.25f);
  EXPECT_EQ(o.style.fill, "#ff0000");
  EXPECT_EQ(o.ParseColor(), (std::array<float, 3>{1, 0, 0}));

  // Within one element the opacity attribute replaces the style's value; multiplying would give
  // 0.15. The next check shows that stroke-opacity feeds the same single alpha.
  EXPECT_FLOAT_EQ(ReadOne(R"~(<rect style="fill-opacity:0.5" opacity="0.3"/>)~").style.fillAlpha, 0.3f);
  EXPECT_FLOAT_EQ(ReadOne(R"~(<rect style="stroke-opacity:0.4"/>)~").style.fillAlpha, 0.4f);
  EXPECT_EQ(ReadOne(R"~(<rect/>)~").style.fill, "black");
  SVGObject alone;
  pugi::xml_document one;
  ASSERT_TRUE(one.load_string(R"~(<path stroke="#123456" stroke-width="3" text-anchor="middle"/>)~"));
  // Applying attributes directly, without ReadNode, leaves an unset fill at "none", while the bare
  // rect read above ends up "black".
  alone.ApplyAttributes(one.document_element());
  EXPECT_EQ(alone.style.fill, "none");
  EXPECT_TRUE(alone.style.hasStroke);
  EXPECT_EQ(alone.style.stroke, "#123456");
  EXPECT_FLOAT_EQ(alone.style.strokeWidth, 3);
  EXPECT_FLOAT_EQ(alone.style.textAnchor, 0.5f);

  struct C {
    const char* fill;
    std::array<float, 3> rgb;
  };
  // Colour names are not looked up. The first character is dropped and the rest is read as pairs
  // of hex digits, ignoring other letters: "black" becomes "la" and "ck", giving 10 and 12, with
  // nothing left for blue.
  const C colours[] = {{"none", {0, 14 / 255.0f, 0}},
                       {"black", {10 / 255.0f, 12 / 255.0f, 0}},
                       {"#0a0", {10 / 255.0f, 0, 0}},
                       {"#", {0, 0, 0}}};
  for (const auto& c : colours) EXPECT_EQ(ColorFromFill(c.fill), c.rgb) << c.fill;
}

TEST(Svg, ScalesToSizeAndHandle) {
  struct Case {
    const char* root;
    float hx, hy;
    std::vector<float> points;
  };
  // In the first case the 400 by 200 view box shrinks to 200 by 100, a factor of 0.5, and the
  // handle then subtracts half the size, 100 and 50. The second case shows that the view box
  // origin does not move the points. An incomplete or zero-sized view box leaves the scale at 1,
  // and a root without a size has no handle offset.
  const Case cases[] = {
      {R"~(width="200" height="100" viewBox="0 0 400 200")~", 0.5f, 0.5f, {-100, -50, 100, -50, 100, 50, -100, 50}},
      {R"~(width="200" height="100" viewBox="50 50 400 200")~", 0.5f, 0.5f, {-100, -50, 100, -50, 100, 50, -100, 50}},
      {R"~(width="400" height="200")~", 0.5f, 0.5f, {-200, -100, 200, -100, 200, 100, -200, 100}},
      {R"~(width="200" height="100" viewBox="0 0 400")~", 0, 0.5f, {0, -50, 400, -50, 400, 150, 0, 150}},
      {R"~(width="200" height="100" viewBox="0 0 0 0")~", 0, 0, {0, 0, 400, 0, 400, 200, 0, 200}},
      {R"~()~", 0.5f, 0.5f, {0, 0, 400, 0, 400, 200, 0, 200}},
  };
  for (const auto& c : cases) {
    SVG svg;
    svg.Load(std::string("<svg ") + c.root + R"~(><rect x="0" y="0" width="400" height="200"/></svg>)~", c.hx, c.hy);
    // Objects land in "main" when nothing names a layer. The count comes first because operator[]
    // would insert a missing key.
    ASSERT_EQ(svg.layers.count("main"), 1u) << c.root;
    ExpectFloats(svg.layers["main"][0]->pointLists.back(), c.points, c.root);
    ASSERT_EQ(svg.layerTriangles["main"].size(), 1u);
    EXPECT_EQ(svg.layerTriangles["main"][0].indices.size(), 6u);
  }
  SVG mm;
  mm.Load(R"~(<svg width="210mm" height="10.5"/>)~", 0, 0);
  EXPECT_FLOAT_EQ(mm.width, 210);
  EXPECT_FLOAT_EQ(mm.height, 10);
}

TEST(Svg, LayersFollowLabelsAndIds) {
  SVG svg;
  svg.Load(R"~(<svg xmlns:inkscape="x" id="art">
      <g inkscape:label="body"><g><rect width="1" height="1"/></g>
        <g inkscape:label="joint"><circle cx="0" cy="0" r="1"/></g></g>
      <g inkscape:label="outer"><g inkscape:label="inner"><rect width="1" height="1"/></g></g>
      <rect width="2" height="2"/><image/></svg>)~",
           0, 0);
  std::vector<std::string> names;
  for (const auto& [name, objects] : svg.layers) names.push_back(name);
  // The names come out sorted, not in document order. An object belongs to its nearest labelled
  // ancestor, so the unlabelled group's rect goes to "body", and "outer" gets no entry because it
  // holds nothing directly.
  EXPECT_EQ(names, (std::vector<std::string>{"art", "body", "inner", "joint"}));
  EXPECT_EQ(svg.layers["body"].size(), 1u);
  EXPECT_EQ(svg.layers["joint"][0]->tagName, "circle");
  EXPECT_EQ(svg.layerTriangles.count("outer"), 0u);

  SVG labelled;
  // On the same element the label wins over the id.
  labelled.Load(R"~(<svg inkscape:label="root" id="x"><rect width="1" height="1"/></svg>)~", 0, 0);
  EXPECT_EQ(labelled.layers.count("root"), 1u);

  SVG broken;
  broken.Load("this is <not xml", 0.5f, 0.5f);
  EXPECT_TRUE(broken.layers.empty());
  EXPECT_TRUE(broken.layerTriangles.empty());
  EXPECT_EQ(broken.width, 0);
}

TEST(Svg, HostileInputIsReadSafely) {
  SVG svg;
  svg.Load(Fixture("hostile.svg"), 0, 0);
  ASSERT_EQ(svg.layers.count("main"), 1u);
  const auto& objects = svg.layers["main"];
  ASSERT_EQ(objects.size(), 2u);
  // The custom entity is kept as written, never expanded.
  EXPECT_LT(objects[0]->text.size(), 64u);
  EXPECT_EQ(objects[1]->style.fill.find("lollol"), std::string::npos);

  // Groups nested far deeper than the bound: the walk stops, the process does not.
  std::string deep = "<svg>";
  for (int i = 0; i < 5000; ++i) deep += "<g>";
  deep += R"~(<rect width="1" height="1"/>)~";
  for (int i = 0; i < 5000; ++i) deep += "</g>";
  deep += R"~(<rect width="1" height="1"/></svg>)~";
  SVG nested;
  // Only the shallow rect after the nested groups is kept, which shows that the walk gives up on
  // the deep branch but still goes on to its siblings.
  nested.Load(deep, 0, 0);
  ASSERT_EQ(nested.layers.count("main"), 1u);
  EXPECT_EQ(nested.layers["main"].size(), 1u);
}

TEST(Svg, FixtureDrawingsGiveLayersTrianglesAndPieces) {
  SVG limb;
  limb.Load(Fixture("limb.svg"), 0.5f, 0.5f);
  EXPECT_FLOAT_EQ(limb.width, 100);
  ASSERT_EQ(limb.layers.count("body"), 1u);
  ASSERT_EQ(limb.layers["body"].size(), 2u);
  const auto& trunk = *limb.layers["body"][0];
  EXPECT_FLOAT_EQ(trunk.style.fillAlpha, 0.4f);
  // (20, 20) in the view box is (10, 10) in the drawing, (-40, -15) from the centre.
  EXPECT_FLOAT_EQ(trunk.pointLists.back()[0], -40);
  EXPECT_FLOAT_EQ(trunk.pointLists.back()[1], -15);
  // The fin's own translation (100, 50) moves it to the centre.
  const auto& fin = *limb.layers["body"][1];
  // The translation is scaled too: (100, 50) halves to (50, 25), exactly the centre offset of the
  // 100 by 50 drawing.
  EXPECT_FLOAT_EQ(fin.pointLists.back()[0], -5);
  EXPECT_FLOAT_EQ(fin.pointLists.back()[1], -5);
  const auto& prims = limb.layerTriangles["body"];
  ASSERT_EQ(prims.size(), 2u);
  EXPECT_NEAR(prims[0].red, 0x3a / 255.0f, 1e-6f);
  EXPECT_NEAR(prims[0].green, 0x8f / 255.0f, 1e-6f);
  EXPECT_FALSE(prims[0].indices.empty());
  EXPECT_EQ(prims[1].indices.size(), 6u);
  ASSERT_EQ(limb.layers["notes"].size(), 1u);
  EXPECT_EQ(limb.layers["notes"][0]->text, "fin joint");
  // A polygon of n points gives n - 2 triangles, so the circle's 360 points give 358.
  EXPECT_EQ(limb.layerTriangles["joint"][0].indices.size(), 358u * 3);

  std::vector<Polygon> pieces;
  CapturedStdout([&] { pieces = Polygon::FromSvgPaths(limb, "body", 0.1f, false); });
  ASSERT_GE(pieces.size(), 2u);
  EXPECT_NEAR(pieces[0].colour.GetR(), 0x3a / 255.0f, 1e-6f);
  EXPECT_FLOAT_EQ(pieces[0].colour.alpha, 0.4f);
  std::vector<Polygon> first;
  CapturedStdout([&] { first = Polygon::FromSvgPaths(limb, "body", 1, true); });
  // This allows at most as many pieces as the previous call returned; equal counts pass.
  EXPECT_LT(first.size(), pieces.size() + 1);
  EXPECT_TRUE(Polygon::FromSvgPaths(limb, "joint", 1, true).empty());  // a circle is no path
  EXPECT_TRUE(Polygon::FromSvgPaths(limb, "missing", 1, false).empty());

  SVG shapes;
  shapes.Load(Fixture("shapes.svg"), 0, 0);
  ASSERT_EQ(shapes.layers["main"].size(), 3u);
  EXPECT_EQ(shapes.layers["main"][2]->style.fill, "black");  // the root had no stroke: "none" became black first
  EXPECT_FLOAT_EQ(shapes.layers["main"][1]->pointLists.back()[0], 16);
}
