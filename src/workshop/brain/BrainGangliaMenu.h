#pragma once
#include <memory>
#include <vector>

#include "geometry/Vector2.h"
#include "geometry/Vector3.h"
#include "gui/GuiList.h"
#include "workshop/brain/BrainTool.h"

class ZelGuiShape;

// One hexagonal icon of the ganglia menu: a ganglion's, or the add icon.
class GanglionIcon {
 public:
  GanglionIcon();
  ~GanglionIcon();
  // Both shapes at the position (whole pixels), added to the list.
  void Init(Ganglion* owner, const Vector2& position, GuiList& list);
  bool Hovered() const;
  bool Pressed() const;

  Ganglion* ganglion = nullptr;  // none for the add icon
  std::unique_ptr<ZelGuiShape> frame;
  std::unique_ptr<ZelGuiShape> button;
  Vector2 offset;  // eases to (0, 0) after a swap or a copy
  Vector2 place;   // the icon's centre on "brainhud"
};

// The ring of ganglion icons around the grid: click one to show its
// ganglion, drag one onto another to swap them or onto the add icon to copy
// it, right-click to destroy; the add icon makes a new ganglion.
class BrainGangliaMenu final : public BrainTool {
 public:
  static constexpr int kMaxIcons = 15;
  // How far the ring's icons reach above and below the grid's centre,
  // unscaled: the farthest icons' centres plus the half of a button that
  // takes clicks. The brain view fits this between the window's bars.
  static float RingReach();

  explicit BrainGangliaMenu(CircuitWindow& window);
  ~BrainGangliaMenu() override;
  void Deactivate() override;
  void Setup() override;
  void Update(ZelCanvas& canvas) override;
  void Draw(ZelCanvas& canvas) override;

  void BuildIcons();
  void ClearIcons();
  void RefreshIcons(bool animate);
  // The icon of a ganglion under the mouse, or none (the move tool's drop).
  const GanglionIcon* HoveredGanglionIcon() const;
  GanglionIcon* AddIcon() const;
  GanglionIcon* IconOf(const Ganglion* ganglion) const;

  std::vector<std::unique_ptr<GanglionIcon>> icons;
  GuiList guiList;
  GanglionIcon* draggedIcon = nullptr;
  GanglionIcon* dropIcon = nullptr;
  bool dragStarted = false;

 private:
  // The icons no longer stand for the brain's ganglia, in order.
  bool IconsStale() const;
  void Drop(Brain& brain);
  // Handles presses on icons; true when the icons were rebuilt.
  bool HandlePresses(Brain& brain);
};
