/*
 * Parses short XML texts with Xml::Document and inspects the tree under Root. Lookups by name
 * ignore case, while Name keeps the source's spelling, and a lookup that finds nothing yields an
 * empty node or the given fallback. Built-in and numeric character references are decoded, but
 * entities declared in a DOCTYPE stay as written. A failed parse leaves an error text and no root.
 */
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "platform/data/Xml.h"

using testing::ElementsAre;

namespace {
std::vector<std::string> ChildNames(const Xml::Node& node) {
  std::vector<std::string> names;
  for (const auto& c : node.Children()) names.emplace_back(c.Name());
  return names;
}
}  // namespace

TEST(Xml, ElementsAttributesChildrenAndText) {
  Xml::Document doc;
  ASSERT_TRUE(doc.Parse(R"(<?xml version="1.0"?>
    <svg Width="10" viewBox="0 0 1 1">
      <!-- a comment -->
      <g id="one"><path D="M0 0"/></g>
      text &lt;here&gt; &amp; &#65;&#x42;
      <rect/>
      <![CDATA[<raw>]]>
      <G id="two"/>
    </svg>)"))
      << doc.Error();
  Xml::Node svg = doc.Root();
  ASSERT_TRUE(svg);
  EXPECT_EQ(svg.Name(), "svg");
  EXPECT_EQ(svg.Attribute("width"), "10");
  EXPECT_EQ(svg.Attribute("WIDTH"), "10");
  EXPECT_EQ(svg.Attribute("viewbox"), "0 0 1 1");
  EXPECT_EQ(svg.Attribute("height", "none"), "none");
  EXPECT_TRUE(svg.HasAttribute("VIEWBOX"));
  EXPECT_FALSE(svg.HasAttribute("height"));
  // Comments, text and CDATA do not count as children, so the indexes used below run over elements
  // only.
  EXPECT_THAT(ChildNames(svg), ElementsAre("g", "rect", "G"));
  EXPECT_EQ(svg.Child("g").Attribute("id"), "one");
  EXPECT_TRUE(svg.Children()[2].NameIs("g"));
  EXPECT_EQ(svg.Child("g").Child("PATH").Attribute("d"), "M0 0");
  EXPECT_FALSE(svg.Child("circle"));
  EXPECT_FALSE(svg.Child("circle").Child("x"));  // a missing node is safe to use
  EXPECT_EQ(svg.Child("circle").Attribute("x", "d"), "d");
  // The decoded phrase must be the first thing in the text that isn't blank, so neither the
  // comment nor the g element before it adds anything. &#65; is A and &#x42; is B.
  EXPECT_EQ(svg.Text().find("text <here> & AB"), svg.Text().find_first_not_of(" \n\t"));
  EXPECT_NE(svg.Text().find("<raw>"), std::string::npos);
  EXPECT_THAT(svg.Child("g").Attributes(), ElementsAre(std::pair<std::string, std::string>("id", "one")));
}

TEST(Xml, DoctypeAndItsEntitiesAreNotExpanded) {
  Xml::Document doc;
  ASSERT_TRUE(doc.Parse(R"(<?xml version="1.0"?>
    <!DOCTYPE svg [
      <!ENTITY lol "lollollollollollol">
      <!ENTITY lol2 "&lol;&lol;&lol;&lol;&lol;&lol;&lol;">
      <!ENTITY ext SYSTEM "file:///etc/passwd">
    ]>
    <svg a="&lol2;">&lol2;&ext;</svg>)"))
      << doc.Error();
  EXPECT_EQ(doc.Root().Name(), "svg");
  // Expanded, &lol2; would become seven copies of lol; the reference must come back unchanged.
  EXPECT_EQ(doc.Root().Attribute("a"), "&lol2;");
  EXPECT_EQ(doc.Root().Text(), "&lol2;&ext;");
}

TEST(Xml, MalformedInputGivesAnError) {
  // Some of these are sound piece by piece: a lone comment has no root element, and "<a/><b/>" has
  // two.
  const std::string bad[] = {
      "",          "   ",           "<a>",  "<a></b>", "<a b=\"1></a>", "<a b=1/>",
      "just text", "<!-- only -->", "<a><", "</a>",    "<a/><b/>",
  };
  for (const auto& text : bad) {
    Xml::Document doc;
    EXPECT_FALSE(doc.Parse(text)) << text.substr(0, 40);
    EXPECT_FALSE(doc.Error().empty()) << text.substr(0, 40);
    EXPECT_FALSE(doc.Root()) << text.substr(0, 40);
  }
  // The root counts as a level: nested(2) gives "<e><e></e></e>", and exactly kMaxDepth levels
  // must still parse.
  auto nested = [](int depth) {
    std::string s;
    for (int i = 0; i < depth; ++i) s += "<e>";
    for (int i = 0; i < depth; ++i) s += "</e>";
    return s;
  };
  Xml::Document doc;
  EXPECT_FALSE(doc.Parse(nested(Xml::kMaxDepth + 1)));
  EXPECT_FALSE(doc.Parse(nested(100000)));
  EXPECT_TRUE(doc.Parse(nested(Xml::kMaxDepth))) << doc.Error();
  // A second parse on the same document starts afresh.
  EXPECT_FALSE(doc.Parse("<broken"));
  EXPECT_FALSE(doc.Root());
}
