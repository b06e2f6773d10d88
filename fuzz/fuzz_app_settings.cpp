// The settings reader over arbitrary file text: never crashes, and whatever
// it takes over can be written back and read again to the same store, as
// long as the version it ends up with is one a reload accepts. (A key like
// "VERSION" is not checked when reading but lands on "version" when stored.)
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
  auto version = first.settings.find("version");
  if (version == first.settings.end()) return 0;
  auto ours = ParseVersion("0.7.18");
  auto theirs = ParseVersion(version->second);
  if (ours[0] == theirs[0] && ours[1] == theirs[1] && second.settings != first.settings) std::abort();
  return 0;
}
