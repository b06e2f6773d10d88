#pragma once
#include <pugixml.hpp>
#include <string>
#include <string_view>
#include <vector>

// Thin helpers over the XML library for reading drawings and fonts: element
// names, attributes looked up by name without regard to case, element
// children in document order and character data. A DOCTYPE is skipped, never
// processed: only XML's predefined entities (&lt; &gt; &amp; &apos; &quot;)
// and character references are expanded; any other "&name;" stays as text.
namespace Xml {

// Deepest element nesting a document may have.
inline constexpr int kMaxDepth = 256;

// A view of one element (or none), valid while its Document lives.
class Node {
 public:
  Node() = default;
  explicit Node(pugi::xml_node node) : node_(node) {}

  // False for the empty node (a missing root or child).
  explicit operator bool() const { return static_cast<bool>(node_); }
  // The element's name as written ("svg", "g", "path").
  std::string_view Name() const;
  // True when the name equals the given one, ignoring ASCII case.
  bool NameIs(std::string_view name) const;
  // True when an attribute of that name exists (case ignored).
  bool HasAttribute(std::string_view name) const;
  // The attribute's value (first match, case ignored), or the fallback.
  std::string Attribute(std::string_view name, const std::string& fallback = "") const;
  // Every attribute in document order: name and value.
  std::vector<std::pair<std::string, std::string>> Attributes() const;
  // Element children in document order (text and comments left out).
  std::vector<Node> Children() const;
  // The first element child whose name matches (case ignored), or none.
  Node Child(std::string_view name) const;
  // The element's own character data (text and CDATA children joined).
  std::string Text() const;

 private:
  pugi::xml_node node_;
};

// A parsed document; owns the tree the nodes view.
class Document {
 public:
  // Parses the text (encoding taken from its mark or declaration). False
  // with Error() set on malformed input, no root element or more than one,
  // or nesting deeper than kMaxDepth; the document is then empty. The parser
  // is lenient where it is harmless (text after the root is ignored). Never
  // throws.
  bool Parse(std::string_view text);
  const std::string& Error() const { return error_; }
  // The root element, or none.
  Node Root() const;

 private:
  pugi::xml_document doc_;
  std::string error_;
};

}  // namespace Xml
