#pragma once
#include <string>

// A fresh, empty temporary folder, removed with its contents when the
// object goes.
class TempDir {
 public:
  TempDir();
  ~TempDir();
  TempDir(const TempDir&) = delete;
  TempDir& operator=(const TempDir&) = delete;

  // The folder's absolute path, ending in "/".
  const std::string& Path() const { return path_; }
  // The path of a file or folder inside it.
  std::string operator/(const std::string& name) const { return path_ + name; }

 private:
  std::string path_;
};

// Temporary game-data and user-data roots, installed with Files::SetDataRoot
// and Files::SetUserRoot for the object's lifetime; the previous roots come
// back afterwards.
class TempRoots {
 public:
  TempRoots();
  ~TempRoots();

  const std::string& Data() const { return data_.Path(); }
  const std::string& User() const { return user_.Path(); }
  // Writes a file under the data root (folders made as needed).
  void WriteData(const std::string& relative, const std::string& bytes) const;
  // Writes a file under the user-data root (folders made as needed).
  void WriteUser(const std::string& relative, const std::string& bytes) const;

 private:
  TempDir data_;
  TempDir user_;
  std::string oldData_;
  std::string oldUser_;
};
