/*
 * Keeps members and offsets as parallel lists: the same index in both means the same biobit, and
 * index 0 is the base the others are measured from.
 */
#include "brain/Bundle.h"

#include <algorithm>

#include "app/Log.h"
#include "brain/Biobit.h"
#include "brain/HexTile.h"

void Bundle::AddBiobit(Biobit* biobit, std::optional<Vector3> offset) {
  if (!biobit || biobit->GetBundle()) {
    Log("ERROR: tried to add a biobit to bundle when it already belonged to one!");
    return;
  }
  // A base without a tile gives no offset to measure from either.
  Biobit* base = members.empty() ? biobit : members.front();
  if (!offset && (!biobit->Tile() || !base->Tile())) {
    Log("ERROR: tried to add a biobit to bundle without a tile or a given offset!");
    return;
  }
  members.push_back(biobit);
  Vector3 at = offset ? *offset : biobit->Tile()->coordinate - base->Tile()->coordinate;
  for (const Vector3& existing : offsets) {
    if (existing == at) {
      Log("ERROR: tried to add a biobit to a bundle with an already-occupied offset! " + at.ToString());
      // The member went in before its offset was checked, so it comes out again to keep both lists
      // the same length.
      members.pop_back();
      return;
    }
  }
  offsets.push_back(at);
  biobit->permissions.canMove = false;
  biobit->permissions.canDelete = false;
  // shared_from_this needs a bundle already held by a shared_ptr; one made on the stack throws
  // here.
  biobit->bundle_ = shared_from_this();
}

int Bundle::IndexOf(const Biobit* biobit) const {
  auto it = std::find(members.begin(), members.end(), biobit);
  return it == members.end() ? -1 : static_cast<int>(it - members.begin());
}

Biobit* Bundle::GetBase() const { return members.empty() ? nullptr : members.front(); }

void Bundle::Forget(const Biobit* biobit) {
  // Runs backwards so that an erase shifts only entries already looked at.
  for (size_t i = members.size(); i-- > 0;) {
    if (members[i] == biobit) {
      members.erase(members.begin() + static_cast<long>(i));
      if (i < offsets.size()) offsets.erase(offsets.begin() + static_cast<long>(i));
    }
  }
}
