#pragma once
#include <memory>
#include <string>

#include "gui/GuiList.h"
#include "workshop/WorkshopPanels.h"

class LevelObjective;

// The level's objective box where the navigation menu places it.
class ObjectiveBoxPanel final : public IObjectiveBox {
 public:
  // Joins the list, hidden.
  explicit ObjectiveBoxPanel(GuiList* list);
  ~ObjectiveBoxPanel() override;

  ZelGuiElement* Element() override;
  void SetText(const std::string& text) override;
  void FitLeftOf(float right) override;

  LevelObjective& Box() { return *box_; }

 private:
  std::unique_ptr<LevelObjective> box_;
};
