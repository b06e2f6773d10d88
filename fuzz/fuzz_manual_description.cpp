// Any text as a manual's description: the step count stays within 0 .. the
// manual's limit and every popout is keyed by the page its key names.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string_view>

#include "workshop/menus/InstructionManual.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const std::string_view text(reinterpret_cast<const char*>(data), size);
  const InstructionManual::Description d = InstructionManual::ReadDescription(text);
  if (d.steps < 0 || d.steps > InstructionManual::kMaxSteps) std::abort();
  for (const auto& [page, key] : d.popoutKeys) {
    if (InstructionManual::PageIndexFromKey(key) != page || d.popoutTitles.count(page) == 0) std::abort();
  }
  return 0;
}
