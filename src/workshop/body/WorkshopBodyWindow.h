#pragma once
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "workshop/body/BodyWindow.h"
#include "workshop/body/BodyWindowHost.h"
#include "workshop/WorkshopEditors.h"

class WorkshopWindow;

// The body editor as the workshop drives it: a body window over the
// workshop's game window, whose brain-editor questions go to the workshop's
// circuit window (none before it is made).
class WorkshopBodyWindow final : public IBodyWindow {
 public:
  explicit WorkshopBodyWindow(WorkshopWindow& workshop);
  ~WorkshopBodyWindow() override;

  void Load() override { window_->Load(); }
  bool Loaded() const override { return window_->Loaded(); }
  void Update(ZelCanvas& canvas) override { window_->Update(canvas); }
  void Render(ZelCanvas& canvas) override { window_->Render(canvas); }
  bool Changed() const override { return window_->changed; }
  void ClearChanged() override { window_->changed = false; }
  void SetActive(bool active) override { window_->active = active; }
  bool Active() const override { return window_->active; }
  void DeactivateTools() override { window_->DeactivateTools(); }
  void SelectCategoryTool() override;
  void ClearCategorySelection() override { window_->ClearCategorySelection(); }
  void ToggleSymmetry() override { window_->ToggleSymmetry(); }
  bool Symmetry() const override { return window_->symmetry; }
  void ResetToolsForLive() override { window_->ResetToolsForLive(); }
  bool EndOpenMuscle() override { return window_->EndOpenMuscle(); }
  float CategoryBarWidth() const override;
  const std::vector<Branch*>& HoveredBranches() const override { return window_->hoveredBranches; }
  const std::vector<ICreatureMuscle*>& HoveredMuscles() const override { return window_->hoveredMuscles; }
  const std::vector<ZelLight*>& HoveredLights() const override { return window_->hoveredLights; }
  Branch* LimbToolBranch() const override;
  bool ToolAtWork() const override;
  std::string CategoryName() const override { return window_->GetCategoryName(); }
  std::optional<ScreenBox> MuscleCategory() const override;
  std::optional<ScreenBox> Paintbrush() const override;
  std::optional<ScreenBox> BodyEntry(const std::string& name) const override;

  BodyWindow& Window() { return *window_; }

 private:
  // Declared first: the window drops the part in hand through it when it goes.
  GameBodyWindowHost host_;
  std::unique_ptr<BodyWindow> window_;
};
