/*
 * Turns game paths into file-system paths and reads or replaces whole files through them. Loading
 * and saving both go through Resolve, so they share its rules and the two root folders held here.
 * Nothing here calls IsSafeName; a caller that builds a path from a name has to ask it first.
 */
#include "platform/Files.h"

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <sstream>

namespace fs = std::filesystem;

namespace {
std::string dataRoot = "./data/";
std::string userRoot = "./internal/";

std::string WithSlash(std::string dir) {
  // Resolve joins root and path by plain concatenation, so the slash must be there: "saves"
  // becomes "saves/".
  if (dir.empty() || dir.back() != '/') dir += '/';
  return dir;
}
}  // namespace

namespace Files {

void SetDataRoot(const std::string& dir) { dataRoot = WithSlash(dir); }
void SetUserRoot(const std::string& dir) { userRoot = WithSlash(dir); }
const std::string& DataRoot() { return dataRoot; }
const std::string& UserRoot() { return userRoot; }

std::string Resolve(const std::string& path) {
  static const std::string kData = "kestrel://data/";
  static const std::string kInternal = "kestrel://internal/";
  if (path.rfind(kData, 0) == 0) return dataRoot + path.substr(kData.size());
  if (path.rfind(kInternal, 0) == 0) return userRoot + path.substr(kInternal.size());
  if (path.rfind("./", 0) == 0 || path.rfind("/", 0) == 0) return path;
  if (path.find("://") != std::string::npos) return path;
  return dataRoot + path;
}

std::optional<std::vector<uint8_t>> LoadBytes(const std::string& path) {
  std::ifstream in(Resolve(path), std::ios::binary);
  if (!in) return std::nullopt;
  std::vector<uint8_t> bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  if (in.bad()) return std::nullopt;
  return bytes;
}

std::optional<std::string> LoadText(const std::string& path) {
  auto bytes = LoadBytes(path);
  if (!bytes) return std::nullopt;
  std::string text(bytes->begin(), bytes->end());
  if (text.rfind("\xEF\xBB\xBF", 0) == 0) text.erase(0, 3);
  return text;
}

bool SaveAtomic(const std::string& path, std::string_view bytes) {
  std::string target = Resolve(path);
  std::string temp = target + ".tmp";
  {
    std::ofstream out(temp, std::ios::binary | std::ios::trunc);
    if (!out) return false;
    out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
    // Pushes buffered bytes out now, so that a failed write shows in the check below; the
    // destructor would drop the error silently.
    out.flush();
    if (!out) {
      out.close();
      std::remove(temp.c_str());
      return false;
    }
  }
  std::error_code ec;
  // The inner block has closed the stream by now, so the complete file is what takes the target's
  // place.
  fs::rename(temp, target, ec);
  if (ec) {
    fs::remove(temp, ec);
    return false;
  }
  return true;
}

bool IsSafeName(std::string_view name) {
  if (name.empty() || name.front() == '.') return false;
  int dots = 0;
  for (char c : name) {
    bool ok = (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '_' ||
              c == '-' || c == '.';
    if (!ok) return false;
    if (c == '.') ++dots;
  }
  // "save.txt" passes; "a.b.c" has two dots and "save." ends in one, so both are refused.
  return dots <= 1 && name.back() != '.';
}

}  // namespace Files
