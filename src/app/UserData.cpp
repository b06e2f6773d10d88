/*
 * Sets up the user data folder: InitUserDataRoot makes the given path absolute with forward
 * slashes, registers it as the user root, then creates it and its subfolders.
 */
#include "app/UserData.h"

#include <filesystem>

#include "app/Log.h"
#include "platform/Files.h"

// Folder creation uses std::filesystem until platform/Files.h offers it.
namespace fs = std::filesystem;

namespace {
void CreateIfMissing(const std::string& path) {
  std::error_code ec;
  // exists follows links, so a link without a target needs its own check to be left alone.
  if (fs::exists(path, ec) || fs::is_symlink(path, ec)) return;
  fs::create_directory(path, ec);
}
}  // namespace

void InitUserDataRoot(const std::string& folder) {
  std::error_code ec;
  fs::path absolute = fs::absolute(fs::path(folder), ec).lexically_normal();
  std::string root = absolute.generic_string();
  for (char& c : root) {
    if (c == '\\') c = '/';
  }
  // UserDataPath joins by plain appending, so the root must end in a slash.
  if (root.empty() || root.back() != '/') root += '/';
  Files::SetUserRoot(root);
  Log(" %%% saving user data to : " + root);

  CreateIfMissing(root);
  for (const char* name : {"levels/", "logs/", "recordings/", "creatures/"}) CreateIfMissing(UserDataPath(name));
}

std::string UserDataPath(const std::string& relative) { return Files::UserRoot() + relative; }
