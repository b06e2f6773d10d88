#pragma once
#include <cstdint>

class b2Body;
struct BranchPhysics;
class DishItem;

// A placed tile that owns a body without an item (the world's tiles
// implement it), so that this layer names nothing of the world.
class ITileOwner {
 public:
  virtual ~ITileOwner() = default;
};

// What owns a physics body, kept in the body's user data as a tagged pointer:
// the owner's address with its kind in the two low bits.
enum class BodyKind : uintptr_t { None = 0, Branch = 1, Item = 2, Tile = 3 };

// Marks the body as owned by a branch, an item or a tile; nullptr clears it.
void SetBodyBranch(b2Body* body, BranchPhysics* branch);
void SetBodyItem(b2Body* body, DishItem* item);
void SetBodyTile(b2Body* body, ITileOwner* tile);
// Forgets the body's owner.
void ClearBodyOwner(b2Body* body);

// The kind of owner (None for a null body).
BodyKind BodyKindOf(const b2Body* body);
// The owner when it is of that kind, else nullptr.
BranchPhysics* BodyBranch(const b2Body* body);
DishItem* BodyItem(const b2Body* body);
ITileOwner* BodyTile(const b2Body* body);
