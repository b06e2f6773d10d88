#pragma once
#include "support/TempFolders.h"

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
