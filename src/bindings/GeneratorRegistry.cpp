/*
 * Tests whether a name, once its extension is cut, can name a script: "a/b" passes only with
 * allowFolder, "a/b/c" never.
 */
#include "bindings/GeneratorRegistry.h"

#include <cctype>

bool IsGeneratorName(const std::string& name, bool allowFolder) {
  const std::string cut = StripExtension(name);
  if (cut.empty()) return false;
  int slashes = 0;
  for (size_t i = 0; i < cut.size(); ++i) {
    // std::isalnum is undefined for negative values, which bytes above 127 are where char is
    // signed.
    const unsigned char c = static_cast<unsigned char>(cut[i]);
    if (c == '/') {
      // One folder part, neither empty nor the whole name.
      if (!allowFolder || ++slashes > 1 || i == 0 || i + 1 == cut.size()) return false;
    } else if (!std::isalnum(c) && c != '_' && c != '-') {
      return false;
    }
  }
  return true;
}
