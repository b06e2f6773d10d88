/*
 * Saves the current Files roots before replacing them, and restores them before the member folders
 * are deleted.
 */
#include "support/TempDir.h"

#include "platform/files/Files.h"

ScopedRoots::ScopedRoots() : oldData_(Files::DataRoot()), oldUser_(Files::UserRoot()) {
  Files::SetDataRoot(data_.Path());
  Files::SetUserRoot(user_.Path());
}

ScopedRoots::~ScopedRoots() {
  Files::SetDataRoot(oldData_);
  Files::SetUserRoot(oldUser_);
}
