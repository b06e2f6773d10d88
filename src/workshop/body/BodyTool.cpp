/*
 * Connects the body editor's tools to the body window and to the mouse and keyboard. Questions
 * about the current tool, the edit mark and the player creature go straight to the window, which
 * holds that state. BodyInput looks the cursor up afresh on each call, and with no cursor it
 * answers with a default button or a default position.
 */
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

// Only the pointer's value is compared, so a branch that is already gone may be asked about; the
// creature itself is followed and must be current or null.
bool IsBranchOf(const Creature* creature, const Branch* branch) {
  return creature != nullptr && Holds(creature->branches, branch);
}

BodyInput BodyTool::Input() const { return BodyInput(window_.Objects()); }

namespace {
// Left and Right return it by reference, so it has to outlive the call.
const InputButton kUp;
}  // namespace

const InputButton& BodyInput::Left() const { return objects_.cursor != nullptr ? objects_.cursor->left : kUp; }
const InputButton& BodyInput::Right() const { return objects_.cursor != nullptr ? objects_.cursor->right : kUp; }
bool BodyInput::Busy() const { return objects_.cursor != nullptr && objects_.cursor->IsUsed(); }
bool BodyInput::LeftPressed() const { return Left().pressed; }
bool BodyInput::LeftDown() const { return Left().down; }
bool BodyInput::LeftReleased() const { return Left().released; }
bool BodyInput::RightPressed() const { return Right().pressed; }
bool BodyInput::CtrlHeld() { return Key::Down("", KeyCode::kCtrl); }
bool BodyInput::DeleteHit() { return Key::Hit("", KeyCode::kDelete) > 0; }
Vector2 BodyInput::Mouse() const { return objects_.cursor != nullptr ? objects_.cursor->position : Vector2(); }
Vector2 BodyInput::PressPosition() const {
  return objects_.cursor != nullptr ? objects_.cursor->pressPosition : Vector2();
}

void TintBranches(const std::vector<Branch*>& branches, float alpha) {
  if (alpha < 0.0f) return;
  for (Branch* branch : branches) {
    for (ZelSprite* sprite : branch->CollectSprites()) {
      sprite->tint = ZelColor(1.0f, 1.0f, 1.0f, alpha);
    }
  }
}
