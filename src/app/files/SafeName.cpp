#include "app/files/SafeName.h"

#include "app/Log.h"
#include "platform/files/Files.h"

namespace {
// Shown as printable ASCII and kept short, so a hostile name cannot garble
// the log.
std::string Printable(std::string_view text) {
  constexpr size_t kMaxShown = 80;
  std::string out;
  for (char c : text.substr(0, kMaxShown)) out += (c >= 0x20 && c < 0x7F) ? c : '?';
  if (text.size() > kMaxShown) out += "...";
  return out;
}
}  // namespace

std::optional<std::string> SafeJoinOrLog(const std::string& root, std::string_view name) {
  auto path = Files::JoinSafe(root, name);
  if (!path) Log("ERROR: refused unsafe file name '" + Printable(name) + "' under '" + Printable(root) + "'");
  return path;
}
