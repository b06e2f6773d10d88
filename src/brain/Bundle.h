#pragma once
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "geometry/Vector3.h"

class Biobit;

// Biobits that occupy several tiles as one unit. The first member is the
// base: only it moves or is deleted, and the others follow it at fixed cube
// offsets. Members share the bundle; it holds them by plain pointer and a
// member leaves it when it is freed.
class Bundle : public std::enable_shared_from_this<Bundle> {
 public:
  // Adds a member at the given offset from the base, or at its tile's offset
  // when none is given; refusals are logged and change nothing.
  void AddBiobit(Biobit* biobit, std::optional<Vector3> offset = std::nullopt);
  // The member's position, -1 when absent.
  int IndexOf(const Biobit* biobit) const;
  // The first member, none for an empty bundle.
  Biobit* GetBase() const;
  // Drops a member and its offset (used when a member is freed).
  void Forget(const Biobit* biobit);

  std::vector<Biobit*> members;           // the first is the base
  std::vector<Vector3> offsets;           // each member's cube offset from the base
  std::vector<std::string> pendingNames;  // cell scripts of members still to make
  std::vector<int> pendingDirections;     // direction index of each pending member
};
