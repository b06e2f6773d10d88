#include "workshop/body/BodyTool.h"

#include "app/Cursor.h"
#include "app/Key.h"
#include "app/SharedObjects.h"
#include "body/limbs/Branch.h"
#include "body/Creature.h"
#include "platform/KeyCodes.h"
#include "render/sprites/ZelSprite.h"
#include "workshop/body/BodyWindow.h"

bool BodyTool::IsCurrent() const { return window_.currentTool == this; }

void BodyTool::MarkChanged() { window_.changed = true; }

Creature* BodyTool::GetPlayerCreature() const { return window_.GetPlayerCreature(); }

void BodyTool::SetBodyTool(BodyTool* tool) { window_.SetTool(tool); }

bool IsBranchOf(const Creature* creature, const Branch* branch) {
  return creature != nullptr && Holds(creature->branches, branch);
}

namespace BodyInput {
namespace {
const InputButton kUp;
const InputButton& Left() { return Shared().cursor != nullptr ? Shared().cursor->left : kUp; }
const InputButton& Right() { return Shared().cursor != nullptr ? Shared().cursor->right : kUp; }
}  // namespace

bool Busy() { return Shared().cursor != nullptr && Shared().cursor->IsUsed(); }
bool LeftPressed() { return Left().pressed; }
bool LeftDown() { return Left().down; }
bool LeftReleased() { return Left().released; }
bool RightPressed() { return Right().pressed; }
bool CtrlHeld() { return Key::Down("", KeyCode::kCtrl); }
bool DeleteHit() { return Key::Hit("", KeyCode::kDelete) > 0; }
Vector2 Mouse() { return Shared().cursor != nullptr ? Shared().cursor->position : Vector2(); }
Vector2 PressPosition() { return Shared().cursor != nullptr ? Shared().cursor->pressPosition : Vector2(); }
}  // namespace BodyInput

void TintBranches(const std::vector<Branch*>& branches, float alpha) {
  if (alpha < 0.0f) return;
  for (Branch* branch : branches) {
    for (ZelSprite* sprite : branch->CollectSprites()) {
      sprite->tint = ZelColor(1.0f, 1.0f, 1.0f, alpha);
    }
  }
}
