#pragma once
#include <string>

// A fresh folder under the system's temporary folder, removed with its
// contents when the object goes away. Path() ends in "/".
class TempDir {
 public:
  TempDir();
  ~TempDir();
  TempDir(const TempDir&) = delete;
  TempDir& operator=(const TempDir&) = delete;

  const std::string& Path() const { return path_; }
  // Path() + name.
  std::string operator/(const std::string& name) const { return path_ + name; }

 private:
  std::string path_;
};

// Points the data and user roots at two fresh temporary folders for the
// lifetime of the object and restores the previous roots afterwards.
class ScopedRoots {
 public:
  ScopedRoots();
  ~ScopedRoots();

  const TempDir& Data() const { return data_; }
  const TempDir& User() const { return user_; }

 private:
  TempDir data_;
  TempDir user_;
  std::string oldData_;
  std::string oldUser_;
};
