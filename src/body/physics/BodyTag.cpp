/*
 * Stores a body's owner and the owner's kind together in the one user data value Box2D offers. The
 * setters pack both through SetTagged, and the getters check the kind before they unpack the
 * address, so asking for the wrong kind gives nullptr and not a miscast pointer.
 */
#include "body/physics/BodyTag.h"

#include <box2d/box2d.h>

#include "platform/Fatal.h"

namespace {
constexpr uintptr_t kTagMask = 3;

void SetTagged(b2Body* body, const void* owner, BodyKind kind) {
  if (body == nullptr) return;
  auto address = reinterpret_cast<uintptr_t>(owner);
  // Stores plain 0 without the kind bits, so that BodyKindOf reports None.
  if (address == 0) {
    body->GetUserData().pointer = 0;
    return;
  }
  // Owners are classes holding pointers, so their addresses keep the low bits free.
  if ((address & kTagMask) != 0) Fatal("body owner address is not aligned");
  // An item at 0x1000 is stored as 0x1002; Untagged masks the 2 away again.
  body->GetUserData().pointer = address | static_cast<uintptr_t>(kind);
}

void* Untagged(const b2Body* body, BodyKind kind) {
  if (BodyKindOf(body) != kind) return nullptr;
  return reinterpret_cast<void*>(const_cast<b2Body*>(body)->GetUserData().pointer & ~kTagMask);
}
}  // namespace

// Each setter's parameter type must match its getter's cast, since the address passes through a
// void pointer.
void SetBodyBranch(b2Body* body, BranchPhysics* branch) { SetTagged(body, branch, BodyKind::Branch); }
void SetBodyItem(b2Body* body, DishItem* item) { SetTagged(body, item, BodyKind::Item); }
void SetBodyTile(b2Body* body, ITileOwner* tile) { SetTagged(body, tile, BodyKind::Tile); }

void ClearBodyOwner(b2Body* body) {
  if (body != nullptr) body->GetUserData().pointer = 0;
}

BodyKind BodyKindOf(const b2Body* body) {
  if (body == nullptr) return BodyKind::None;
  uintptr_t value = const_cast<b2Body*>(body)->GetUserData().pointer;
  if (value == 0) return BodyKind::None;
  return static_cast<BodyKind>(value & kTagMask);
}

BranchPhysics* BodyBranch(const b2Body* body) { return static_cast<BranchPhysics*>(Untagged(body, BodyKind::Branch)); }
DishItem* BodyItem(const b2Body* body) { return static_cast<DishItem*>(Untagged(body, BodyKind::Item)); }
ITileOwner* BodyTile(const b2Body* body) { return static_cast<ITileOwner*>(Untagged(body, BodyKind::Tile)); }
