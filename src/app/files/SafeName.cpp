#include "app/files/SafeName.h"

#include "app/Log.h"
#include "platform/files/Files.h"

namespace {
// Shown as printable ASCII and kept short, so a hostile name cannot garble
// the log.
std::string Printable(std::string_view text, size_t maxShown = 80) {
  std::string out;
  for (char c : text.substr(0, maxShown)) out += (c >= 0x20 && c < 0x7F) ? c : '?';
  if (text.size() > maxShown) out += "...";
  return out;
}

void LogLeadsOutside(const std::string& root, const std::string& path) {
  // Paths are longer than names: a root and a checked name.
  constexpr size_t kMaxPathShown = 400;
  Log("ERROR: refused '" + Printable(path, kMaxPathShown) + "': it leads outside '" + Printable(root, kMaxPathShown) +
      "'");
}
}  // namespace

std::optional<std::string> SafeJoinOrLog(const std::string& root, std::string_view name) {
  auto path = Files::JoinSafe(root, name);
  if (path) return path;
  if (root.empty() || !Files::IsSafeName(name)) {
    Log("ERROR: refused unsafe file name '" + Printable(name) + "' under '" + Printable(root) + "'");
  } else {
    LogLeadsOutside(root, (root.back() == '/' ? root : root + "/") + std::string(name));
  }
  return path;
}

bool StaysUnderOrLog(const std::string& root, const std::string& path) {
  if (Files::StaysUnder(root, path)) return true;
  LogLeadsOutside(root, path);
  return false;
}
