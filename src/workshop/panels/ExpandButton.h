#pragma once
#include "gui/GuiList.h"
#include "gui/widgets/ZelGuiMenubar.h"

class ZelGuiGraphic;

// The small button that switches the voltage traces between short and tall.
// It only shows the state; whoever owns the tall flag reads its item's
// button and the Backtick key, then calls SetExpanded on every button.
class ExpandButton : public ZelGuiMenubar {
 public:
  static constexpr int kBacktick = 192;

  ExpandButton();
  ~ExpandButton() override;

  // A built button parented to `parent` (no anchoring, margin 0); joins the
  // list when one is given.
  static std::unique_ptr<ExpandButton> Create(ZelGuiElement* parent, GuiList* guiList = nullptr);
  void Build(GuiList* guiList = nullptr);
  // Icon and tooltip title follow the state.
  void SetExpanded(bool tall);
  // The Backtick key was hit this frame.
  static bool BacktickHit();
  // The icon was clicked this frame.
  bool Clicked() const;

  ZelGuiShape* iconShape = nullptr;  // the single item (owned by the bar)
  ZelGuiGraphic* icon = nullptr;     // the picture on it
  bool expanded = false;
};
