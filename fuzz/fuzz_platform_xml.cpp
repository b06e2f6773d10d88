// Feeds arbitrary bytes to the XML helpers and walks the whole tree the way
// the drawing reader does: names, attributes by name, children, text.
#include <cstddef>
#include <cstdint>
#include <string_view>

#include "platform/data/Xml.h"

namespace {
void Walk(const Xml::Node& node, int depth) {
  if (depth > Xml::kMaxDepth) __builtin_trap();  // the parse bounds nesting
  (void)node.NameIs("path");
  (void)node.Attribute("d");
  (void)node.Attribute("TRANSFORM");
  for (const auto& [name, value] : node.Attributes()) (void)node.HasAttribute(name);
  (void)node.Text();
  for (const auto& child : node.Children()) Walk(child, depth + 1);
}
}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  Xml::Document doc;
  if (doc.Parse(std::string_view(reinterpret_cast<const char*>(data), size))) Walk(doc.Root(), 1);
  return 0;
}
