#pragma once
#include <functional>
#include <optional>

#include "workshop/brain/CircuitHost.h"

class GameWindow;

// The circuit window's host in play: the player creature, level and
// particles of a game window; the workshop plugs in its mode switch and
// its body window's calls.
class GameCircuitHost final : public ICircuitHost {
 public:
  explicit GameCircuitHost(GameWindow& window) : window_(window) {}

  Brain* PlayerBrain() override;
  nlohmann::ordered_json PlayerDocument() override;
  Vector2 PlayerPosition() override;
  bool LevelFlag(const std::string& name) override;
  void SetMode(int mode, bool force) override {
    if (setMode) setMode(mode, force);
  }
  void ClearBodyCategorySelection() override {
    if (clearBodyCategorySelection) clearBodyCategorySelection();
  }
  void DeactivateBodyTools() override {
    if (deactivateBodyTools) deactivateBodyTools();
  }
  void SelectBodyTool() override {
    if (selectBodyTool) selectBodyTool();
  }
  ZelParticleManager* Particles() override;
  Branch* LimbToolBranch() override { return limbToolBranch ? limbToolBranch() : nullptr; }
  // Compared by address only: the branch may be gone.
  bool IsPlayerBranch(const Branch* branch) override;
  PanelBox FreeArea(const Vector2& screen) override {
    const std::optional<PanelBox> area = freeArea ? freeArea() : std::nullopt;
    return area ? *area : ICircuitHost::FreeArea(screen);
  }

  std::function<void(int, bool)> setMode;
  std::function<void()> clearBodyCategorySelection;
  std::function<void()> deactivateBodyTools;
  std::function<void()> selectBodyTool;
  std::function<Branch*()> limbToolBranch;
  std::function<std::optional<PanelBox>()> freeArea;  // the workshop's, once its bars exist

 private:
  GameWindow& window_;
};
