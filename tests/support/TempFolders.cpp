/*
 * Makes uniquely named folders for tests and points the Files roots into them, so that files
 * written there vanish with the owning object.
 */
#include "support/TempFolders.h"

#include <stdlib.h>

#include <filesystem>
#include <fstream>

#include "platform/Fatal.h"
#include "platform/files/Files.h"

namespace fs = std::filesystem;

namespace {
void WriteFile(const std::string& path, const std::string& bytes) {
  fs::create_directories(fs::path(path).parent_path());
  std::ofstream out(path, std::ios::binary | std::ios::trunc);
  out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
  if (!out) Fatal("cannot write the test file " + path);
}
}  // namespace

TempDir::TempDir() {
  std::string pattern = (fs::temp_directory_path() / "dendrell-test-XXXXXX").string();
  // mkdtemp replaces the X's in place, so pattern holds the real folder name afterwards.
  if (!mkdtemp(pattern.data())) Fatal("cannot make a temporary folder");
  path_ = pattern + "/";
}

TempDir::~TempDir() {
  // With an error_code these calls report failures instead of throwing, as an exception leaving a
  // destructor ends the program.
  std::error_code ignored;
  // A test may have made the folder read-only to provoke a failed write.
  fs::permissions(path_, fs::perms::owner_all, fs::perm_options::add, ignored);
  fs::remove_all(path_, ignored);
}

TempRoots::TempRoots() : oldData_(Files::DataRoot()), oldUser_(Files::UserRoot()) {
  Files::SetDataRoot(data_.Path());
  Files::SetUserRoot(user_.Path());
}

TempRoots::~TempRoots() {
  // The body runs before the member folders are deleted, so the roots have left them by then.
  Files::SetDataRoot(oldData_);
  Files::SetUserRoot(oldUser_);
}

void TempRoots::WriteData(const std::string& relative, const std::string& bytes) const {
  WriteFile(data_.Path() + relative, bytes);
}

void TempRoots::WriteUser(const std::string& relative, const std::string& bytes) const {
  WriteFile(user_.Path() + relative, bytes);
}
