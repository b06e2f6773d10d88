#include "render/sprites/SpriteAssets.h"

#include "app/files/SafeName.h"
#include "platform/files/Files.h"

namespace {
constexpr const char* kDataRoot = "kestrel://data/";
}  // namespace

namespace SpriteAssets {

std::optional<std::string> SafeDataName(std::string_view name) {
  if (name.empty()) return std::nullopt;
  // Each folder is joined through the one safe-name helper, so the result
  // stays under the data root whatever the name holds.
  std::string joined = kDataRoot;
  size_t start = 0;
  for (;;) {
    const size_t slash = name.find('/', start);
    const std::string_view segment = name.substr(start, slash == std::string_view::npos ? slash : slash - start);
    auto next = Files::JoinSafe(joined, segment);
    if (!next) {
      SafeJoinOrLog(kDataRoot, name);  // reports the whole name
      return std::nullopt;
    }
    joined = *next;
    if (slash == std::string_view::npos) break;
    start = slash + 1;
  }
  return std::string(name);
}

}  // namespace SpriteAssets
