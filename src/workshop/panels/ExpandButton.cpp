/*
 * Builds a one-item menubar whose icon and tooltip title show whether the traces are tall. Clicks
 * and the key are only reported here; the owner acts on them and passes the new state back through
 * SetExpanded.
 */
#include "workshop/panels/ExpandButton.h"

#include "gui/widgets/ZelGuiButton.h"
#include "gui/widgets/ZelGuiGraphic.h"
#include "gui/widgets/ZelGuiLabel.h"
#include "gui/widgets/ZelGuiTooltip.h"
#include "app/Key.h"

ExpandButton::ExpandButton() = default;
ExpandButton::~ExpandButton() = default;

std::unique_ptr<ExpandButton> ExpandButton::Create(ZelGuiElement* parent, GuiList* guiList) {
  auto made = std::make_unique<ExpandButton>();
  made->Build(guiList);
  made->SetParent(parent, -1, -1, 0);
  return made;
}

void ExpandButton::Build(GuiList* guiList) {
  Init(6, 2, 26, 26, guiList);
  spacing = 0;
  colour = ZelColor(0, 0, 0, 0);
  iconShape = Make<ZelGuiShape>();
  iconShape->Init(0, 0, 26, 26, 0);
  iconShape->colour = ZelColor(0, 0, 0, 0);
  icon = Make<ZelGuiGraphic>();
  icon->Init("gfx/brain/graph_expand.png", 0, 0, 1.0f);
  iconShape->SetIcon(icon);
  AddItem(iconShape, 0, "Expand trace", "( Backtick ` )");
  // The tooltip comes into being with AddItem, so it is looked up afterwards.
  if (ZelGuiTooltip* tip = FindTooltipFor(iconShape)) tip->AddText("Scroll on the graph to zoom.");
  // Runs last, because it writes to the icon and tooltip made above.
  SetExpanded(false);
}

// Changes the display only and may be repeated with the same state; a missing icon or tooltip is
// skipped.
void ExpandButton::SetExpanded(bool tall) {
  expanded = tall;
  if (icon) icon->SetImage(tall ? "gfx/brain/graph_contract.png" : "gfx/brain/graph_expand.png");
  if (ZelGuiTooltip* tip = FindTooltipFor(iconShape); tip && tip->GetFirstLine())
    tip->GetFirstLine()->SetText(tall ? "Shrink trace" : "Expand trace");
}

bool ExpandButton::BacktickHit() { return Key::Hit("", kBacktick) > 0; }

bool ExpandButton::Clicked() const { return iconShape && iconShape->Button() && iconShape->Button()->pointer.clicked; }
