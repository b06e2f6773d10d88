#pragma once
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "app/time/Timer.h"
#include "gui/widgets/ZelGuiShape.h"

class ZelGuiTooltip;

// A bar holding a row or column of items (elements given by the owner),
// each with a highlighted button and an optional tooltip. It lays the items
// out along one of its sides, keeps one selected item and a set of marked
// items drawn highlighted, reports a selection change per frame, can cycle
// the selection with the wheel, shows the hovered item's tooltip, and marks
// the cursor GUI busy while the mouse is over it.
//
// Sides: 0 a row growing right from the left edge; 3 a row growing left from
// the right edge; 1 a column growing upward; 2 and 4 a column growing
// downward; 5 (and others) horizontal anchor mode of that value; 6 the
// screen centre.
class ZelGuiMenubar : public ZelGuiShape {
 public:
  ZelGuiMenubar();
  ~ZelGuiMenubar() override;

  // Position, size, a rectangle with its own silent button; joins the list.
  ZelGuiMenubar* Init(int x, int y, int w, int h, GuiList* list = nullptr);
  // Tooltip, a highlighted button with the default sounds, placement; the
  // item (not owned) joins `items`.
  ZelGuiElement* AddItem(ZelGuiElement* item, int side, const std::string& title, const std::string& text);
  void PlaceItem(ZelGuiElement* item, int side);
  // The item's tooltip refilled (made when missing); none when both texts are empty.
  ZelGuiTooltip* SetItemTooltip(ZelGuiElement* item, int side, const std::string& title, const std::string& text);
  ZelGuiTooltip* FindTooltipFor(const ZelGuiElement* item) const;
  GuiList& GetSideList(int side);
  // Width (rows) or height (columns) from the side's last item.
  void FitSizeToItems(int side);
  // The side-0 row's items placed again as PlaceItem places them, but with
  // `gap` between neighbours (negative: they overlap); the spacing stays
  // before the first, and the width is fitted.
  void SpaceRow(float gap);
  ZelGuiElement* GetItem(int index) const;
  ZelGuiElement* GetFirstItem() const;
  ZelGuiElement* GetLastItem() const;
  ZelGuiTooltip* GetFirstTooltip() const;
  ZelGuiTooltip* GetLastTooltip() const;
  // True when the selection changed (and selectionChanged is raised).
  bool Select(ZelGuiElement* item);
  bool SelectIndex(int index);
  // Index of the selected item in `items`, -1 for none.
  int GetSelectedIndex() const;
  // One step forward (delta > 0) or back (< 0), no wrap-around; restarts the
  // tooltip timer after a change.
  virtual bool CycleSelection(int delta);
  void MarkItem(ZelGuiElement* item);
  void UnmarkItem(ZelGuiElement* item);
  // Empties the item lists (tooltips stay); clears the selection.
  void ClearItems();
  // Every item in the order added.
  const GuiList& Items() const { return items_; }
  // The items' tooltips, owned by the bar.
  const GuiList& Tooltips() const { return tooltips_; }
  ZelGuiElement* GetSelected() const { return selected_; }
  // The item whose tooltip shows, or none.
  ZelGuiElement* HoveredItem() const { return hoveredItem_; }
  // The selection changed, or the wheel cycled it, during this frame.
  bool SelectionChanged() const { return selectionChanged_; }
  bool CycledByWheel() const { return cycledByWheel_; }
  // Forgets this frame's selection change and wheel cycle.
  void ClearFrameFlags();
  const GuiList& MarkedItems() const { return markedItems_; }

  // What the bar carries from frame to frame besides its items: taken and
  // put back whole by a replay that starts each run from the same state.
  struct Carried {
    ZelGuiElement* selected = nullptr;
    ZelGuiElement* hovered = nullptr;
    std::optional<Timer> tooltipTimer;
  };
  Carried GetCarried() const { return {selected_, hoveredItem_, tooltipTimer_}; }
  // Puts them back with the frame's flags cleared.
  void PutBack(const Carried& carried);

  void Update(ZelCanvas& canvas) override;
  void Draw(DrawLayer& layer) override;
  void DrawItems(DrawLayer& layer);
  void DrawTooltips(DrawLayer& layer);

  ZelColor selectionColour{1.0f, 0.25f, 0.13f, 0.7f};  // selected and marked items
  int highlightShape = 0;                              // 0 rectangle, 1 ellipse
  int tooltipWidth = 260;                              // width of the items' tooltips
  std::optional<Vector2> itemSize;                     // when set, every placed item gets it
  int spacing = 4;                                     // gap between items and at the edges
  bool wheelCycles = false;
  bool growItemHitAreas = true;  // item hit margin = spacing / 2
  bool selectOnPress = false;
  bool keepSelectedTooltip = false;
  bool claimBusy = true;  // hovered bar marks the cursor busy
  float dimAlpha = 0;     // > 0: other items get a dim highlight
  Vector3 dimColour{0, 0, 0};
  bool drawTooltips = true;

 protected:
  // The selection set without raising the change (a bar building its items).
  void SetSelectedQuietly(ZelGuiElement* item) { selected_ = item; }
  void SetHoveredItem(ZelGuiElement* item) { hoveredItem_ = item; }
  // The selected item's tooltip shows again for the whole delay.
  void RestartTooltipDelay();
  // The tooltip list emptied; the tooltips stay with their owner.
  void ForgetTooltips() { tooltips_.clear(); }

 private:
  void DrawItemHighlight(DrawLayer& layer, ZelGuiElement* item, float r, float g, float b, float a);
  GuiList tooltips_;       // the items' tooltips (owned by the bar)
  GuiList rowRightItems_;  // side 0
  GuiList rowLeftItems_;   // side 3
  GuiList columnItems_;    // sides 1, 2, 4
  GuiList items_;          // every item in the order added
  ZelGuiElement* selected_ = nullptr;
  bool selectionChanged_ = false;         // during this frame
  bool cycledByWheel_ = false;            // during this frame
  std::optional<Timer> tooltipTimer_;     // "showtooltip", made on the first update
  ZelGuiElement* hoveredItem_ = nullptr;  // item whose tooltip is shown
  GuiList markedItems_;                   // always drawn highlighted
  std::vector<std::unique_ptr<ZelGuiTooltip>> ownedTooltips_;
};
