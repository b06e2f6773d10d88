#pragma once
#include <memory>
#include <string>

#include "workshop/WorkshopPanels.h"

// A help panel that draws nothing and keeps the state the navigation menu
// reads: the game opens it for a pattern whose manual does not load, hidden,
// so the menu drops it at its next update.
class StandInHelpPanel : public IHelpPanel {
 public:
  explicit StandInHelpPanel(std::string panelName = "") : name(std::move(panelName)) {}

  void Update(ZelCanvas&) override { alpha = shown ? 1.0f : 0.0f; }
  void Draw(ZelCanvas&, const std::string&) override {}
  bool IsShown() const override { return shown; }
  float Alpha() const override { return alpha; }
  void ShowNow() override { shown = true, alpha = 1; }
  void HideNow() override { shown = false, alpha = 0; }
  Vector2 Position() const override { return position; }
  void SetPosition(const Vector2& at) override { position = at; }
  std::string ChosenPattern() const override { return chosen; }
  void ClearChosenPattern() override { chosen.clear(); }
  std::string Name() const override { return name; }
  bool HeaderHovered() const override { return headerHovered; }

  std::string name;
  std::string chosen;
  bool shown = false;
  float alpha = 0;
  Vector2 position;
  bool headerHovered = false;
};
