// The number readers of drawings: number lists, floats and whole numbers.
#include <cstdint>
#include <string_view>

#include "geometry/svg/SvgNumbers.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  std::string_view text(reinterpret_cast<const char*>(data), size);
  if (ParseNumberList(text).empty()) __builtin_trap();
  SvgFloat(text);
  SvgWholeNumber(text);
  return 0;
}
