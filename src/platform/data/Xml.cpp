/*
 * Loads XML text into a pugixml tree and gives case-blind access to its elements. Document::Parse
 * fills the tree, then checks it for a single top element and bounded nesting; Root hands out a
 * Node, from which Child and Children lead down. Nodes are handles into that tree, so calling
 * Parse again invalidates those taken before.
 */
#include "platform/data/Xml.h"

namespace {
// Folds ASCII letters alone, so the bytes of a multi-byte UTF-8 character have to match exactly.
char Lower(char c) { return (c >= 'A' && c <= 'Z') ? static_cast<char>(c - 'A' + 'a') : c; }

bool SameIgnoringCase(std::string_view a, std::string_view b) {
  if (a.size() != b.size()) return false;
  for (size_t i = 0; i < a.size(); ++i)
    if (Lower(a[i]) != Lower(b[i])) return false;
  return true;
}

pugi::xml_attribute FindAttribute(pugi::xml_node node, std::string_view name) {
  for (pugi::xml_attribute a : node.attributes())
    if (SameIgnoringCase(a.name(), name)) return a;
  return {};
}

// document_element gives just the first top element, so a second one is found by counting.
int TopElements(const pugi::xml_document& doc) {
  int count = 0;
  for (pugi::xml_node c : doc.children())
    if (c.type() == pugi::node_element) ++count;
  return count;
}

// Deepest element nesting, walked without recursion.
int Depth(pugi::xml_node root) {
  // The document node has depth 0 and the root element 1, so one element inside the root gives 2.
  // Text nodes are visited but do not count.
  int deepest = 0, depth = 0;
  pugi::xml_node n = root;
  while (n) {
    if (n.type() == pugi::node_element && depth > deepest) deepest = depth;
    if (n.first_child()) {
      n = n.first_child();
      ++depth;
      continue;
    }
    while (n && !n.next_sibling() && n != root) {
      n = n.parent();
      --depth;
    }
    if (!n || n == root) break;
    n = n.next_sibling();
  }
  return deepest;
}
}  // namespace

namespace Xml {

std::string_view Node::Name() const { return node_.name(); }

// An empty node's name reads as "", so without the node_ test it would match an empty name.
bool Node::NameIs(std::string_view name) const { return node_ && SameIgnoringCase(node_.name(), name); }

bool Node::HasAttribute(std::string_view name) const { return static_cast<bool>(FindAttribute(node_, name)); }

std::string Node::Attribute(std::string_view name, const std::string& fallback) const {
  pugi::xml_attribute a = FindAttribute(node_, name);
  // An attribute written with an empty value gives "", not the fallback.
  return a ? std::string(a.value()) : fallback;
}

std::vector<std::pair<std::string, std::string>> Node::Attributes() const {
  std::vector<std::pair<std::string, std::string>> out;
  for (pugi::xml_attribute a : node_.attributes()) out.emplace_back(a.name(), a.value());
  return out;
}

std::vector<Node> Node::Children() const {
  std::vector<Node> out;
  for (pugi::xml_node c : node_.children())
    if (c.type() == pugi::node_element) out.emplace_back(c);
  return out;
}

Node Node::Child(std::string_view name) const {
  for (pugi::xml_node c : node_.children())
    if (c.type() == pugi::node_element && SameIgnoringCase(c.name(), name)) return Node(c);
  return {};
}

std::string Node::Text() const {
  std::string out;
  for (pugi::xml_node c : node_.children())
    if (c.type() == pugi::node_pcdata || c.type() == pugi::node_cdata) out += c.value();
  return out;
}

bool Document::Parse(std::string_view text) {
  doc_.reset();
  error_.clear();
  // The default flags: no parse_doctype, so a DOCTYPE (with any entity
  // declarations in it) is skipped and nothing it declares is expanded.
  pugi::xml_parse_result result = doc_.load_buffer(text.data(), text.size(), pugi::parse_default);
  if (!result) {
    error_ = std::string(result.description()) + " at offset " + std::to_string(result.offset);
  } else if (!doc_.document_element()) {
    error_ = "no root element";
  } else if (TopElements(doc_) > 1) {
    error_ = "more than one root element";
  } else if (Depth(doc_) > kMaxDepth) {
    error_ = "nesting deeper than " + std::to_string(kMaxDepth);
  }
  // error_ doubles as the failure flag; dropping the tree makes Root give the empty node.
  if (!error_.empty()) doc_.reset();
  return error_.empty();
}

Node Document::Root() const { return Node(doc_.document_element()); }

}  // namespace Xml
