#pragma once
#include "workshop/body/BodyTool.h"

// Removes what lies under the mouse on a right-click or the Delete key:
// the hovered lights, else one hovered muscle, else the hovered limbs. It is
// never current; it acts whatever tool is, in either workshop mode. Over
// nothing it sends the current tool back to the limb tool.
class BodyToolDelete final : public BodyTool {
 public:
  explicit BodyToolDelete(BodyWindow& window) : BodyTool(window) {}

  void Deactivate() override {}
  void Setup() override { name = "delete"; }
  void Update(ZelCanvas& canvas) override;
  void Draw(ZelCanvas&) override {}
  void DrawActive(ZelCanvas&, int, int, bool) override {}
};
