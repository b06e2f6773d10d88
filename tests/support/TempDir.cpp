#include "support/TempDir.h"

#include <cstdlib>
#include <filesystem>

#include "platform/Files.h"

TempDir::TempDir() {
  std::string pattern = (std::filesystem::temp_directory_path() / "dendrell-test-XXXXXX").string();
  if (char* made = ::mkdtemp(pattern.data())) path_ = std::string(made) + "/";
}

TempDir::~TempDir() {
  if (path_.empty()) return;
  std::error_code ec;
  std::filesystem::permissions(path_, std::filesystem::perms::owner_all, std::filesystem::perm_options::add, ec);
  std::filesystem::remove_all(path_, ec);
}

ScopedRoots::ScopedRoots() : oldData_(Files::DataRoot()), oldUser_(Files::UserRoot()) {
  Files::SetDataRoot(data_.Path());
  Files::SetUserRoot(user_.Path());
}

ScopedRoots::~ScopedRoots() {
  Files::SetDataRoot(oldData_);
  Files::SetUserRoot(oldUser_);
}
