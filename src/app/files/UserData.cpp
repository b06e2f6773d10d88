#include "app/files/UserData.h"

#include <filesystem>

#include "app/Log.h"
#include "platform/files/Files.h"

// Folder creation uses std::filesystem until platform/files/Files.h offers it.
namespace fs = std::filesystem;

namespace {
// False, after an ERROR line with the reason, when the folder cannot be made.
bool CreateIfMissing(const std::string& path) {
  std::error_code ec;
  if (fs::exists(path, ec) || fs::is_symlink(path, ec)) return true;
  if (!fs::create_directory(path, ec) && ec) {
    Log("ERROR: could not create the user-data folder '" + path + "' (" + ec.message() + ")");
    return false;
  }
  return true;
}
}  // namespace

void InitUserDataRoot(const std::string& folder) {
  std::error_code ec;
  fs::path absolute = fs::absolute(fs::path(folder), ec).lexically_normal();
  std::string root = absolute.generic_string();
  for (char& c : root) {
    if (c == '\\') c = '/';
  }
  if (root.empty() || root.back() != '/') root += '/';
  Files::SetUserRoot(root);
  Log(" %%% saving user data to : " + root);

  // Without the root its folders cannot be made either: one line says so.
  if (!CreateIfMissing(root)) return;
  for (const char* name : {"levels/", "logs/", "recordings/", "creatures/"}) CreateIfMissing(UserDataPath(name));
  // A run killed between writing a file and renaming it left its temporary;
  // a recording's holds what was recorded until then, so it is kept.
  const Files::TidiedTemporaries stale = Files::TidyStaleTemporaries(root, kIncompleteRecording);
  for (const std::string& kept : stale.kept) Log("kept a recording an earlier run left unfinished as '" + kept + "'");
  if (stale.removed > 0) Log("removed " + std::to_string(stale.removed) + " temporary file(s) left by an earlier run");
}

std::string UserDataPath(const std::string& relative) { return Files::UserRoot() + relative; }
