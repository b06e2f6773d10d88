// The pack index readers over arbitrary index text and data: never crash,
// and every accepted piece or slice lies inside its sheet or text, so the
// loaders' cuts are always in range.
#include <cstdint>
#include <cstdlib>
#include <string>

#include "app/Log.h"
#include "app/files/PackedAssets.h"
#include "app/TextUtils.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  // First two bytes: the sheet's size; the rest is split at the first NUL
  // into an index and a data text.
  if (size < 2) return 0;
  const int sheetWidth = data[0] * 8, sheetHeight = data[1] * 8;
  std::string rest(reinterpret_cast<const char*>(data + 2), size - 2);
  size_t nul = rest.find('\0');
  std::string index = rest.substr(0, nul);
  std::string text = nul == std::string::npos ? std::string() : rest.substr(nul + 1);

  for (const PackedPiece& p : ReadImageIndex(index, sheetWidth, sheetHeight)) {
    if (p.x < 0 || p.y < 0 || p.width < 0 || p.height < 0) std::abort();
    if (int64_t{p.x} + p.width > sheetWidth || int64_t{p.y} + p.height > sheetHeight) std::abort();
  }
  const std::vector<size_t> offsets = CharacterOffsets(text);
  const int64_t characters = static_cast<int64_t>(offsets.size()) - 1;
  for (const PackedSlice& s : ReadTextIndex(index, characters)) {
    if (s.start < 0 || s.length < 0 || int64_t{s.start} + s.length > characters) std::abort();
    if (offsets[s.start + s.length] < offsets[s.start] || offsets[s.start + s.length] > text.size()) std::abort();
  }
  return 0;
}
