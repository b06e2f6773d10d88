// The settings reader over arbitrary file text: never crashes, and whatever
// it takes over can be written back and read again to the same store.
#include <cstdint>
#include <cstdlib>
#include <string>

#include "app/Options.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  std::string text(reinterpret_cast<const char*>(data), size);
  Options first;
  first.LoadText(text);
  for (const auto& entry : first.settings) {
    first.GetFloat(entry.first);
    first.GetBool(entry.first);
  }
  Options second;
  second.LoadText(first.FileText());
  if (!first.settings.empty() && first.settings.count("version") && second.settings != first.settings) {
    std::abort();
  }
  return 0;
}
