#include "workshop/body/BodyToolDelete.h"

#include "body/limbs/Branch.h"
#include "body/Creature.h"
#include "render/ZelLight.h"
#include "workshop/body/BodyWindow.h"
#include "workshop/body/BodyWindowHost.h"
#include "workshop/body/BodyToolLimb.h"

void BodyToolDelete::Update(ZelCanvas&) {
  BodyWindow& window = GetBodyWindow();
  Creature* creature = GetPlayerCreature();
  if (creature == nullptr || window.IsLive() || !window.CanEditLimbs() || Input().Busy()) return;
  if (!Input().RightPressed() && !Input().DeleteHit()) return;

  if (!window.hoveredLights.empty()) {
    // The branch lets go at once; each photophore drops its expired lights
    // at its next update.
    for (ZelLight* light : window.hoveredLights) {
      light->Expire();
      for (Branch* b : creature->branches) {
        std::erase_if(b->lights, [light](const std::shared_ptr<ZelLight>& held) { return held.get() == light; });
      }
    }
    MarkChanged();
  } else if (!window.hoveredMuscles.empty()) {
    creature->RemoveMuscle(window.hoveredMuscles.front());
    window.ResetToolsForLive();
    MarkChanged();
    window.PlayRemoveSound();
  } else if (!window.hoveredBranches.empty()) {
    // Several hovered branches can lead to one limb, or to a limb and one
    // hanging below it: each limb goes once, with everything below it.
    std::vector<Branch*> roots;
    for (Branch* b : window.hoveredBranches) {
      Branch* root = b->GetLimbRoot();
      if (b->Parent() == nullptr) {
        window.Host().ResetCameraOffset();
      } else if (root->Parent() == nullptr || root == creature->baseBranch) {
        // No limb record on the way up (a loaded design may lack them):
        // the way leads to the core, which never goes.
        continue;
      } else if (!Holds(roots, root)) {
        roots.push_back(root);
      }
    }
    for (Branch* root : roots) {
      // A limb below another one went with it already.
      if (IsBranchOf(creature, root)) creature->RemoveBranch(root, true, true);
    }
    // Over the core too, though it stays: the click was the delete tool's,
    // so the tool in hand stays current rather than giving way to the limb
    // tool.
    MarkChanged();
    window.PlayRemoveSound();
  }

  if (window.changed) {
    window.Host().DeactivateBrainTools();
  } else if (window.currentTool != nullptr) {
    window.DeactivateTools();
    window.SetTool(window.LimbTool());
  }
}
