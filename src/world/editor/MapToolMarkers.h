#pragma once
#include <memory>

#include "app/files/Assets.h"
#include "world/editor/MapTool.h"

class ZelGuiLabel;
class ZelGuiTextBox;

// Named points for level scripts ("start" among them): a left click on a
// cell puts a marker named by the box on the cell's site, or copies the name
// of the marker already there; a right click deletes it. Every marker is
// drawn, whichever tool is current.
class MapToolMarkers final : public MapTool {
 public:
  MapToolMarkers();
  ~MapToolMarkers() override;

  void Init(MapEditWindow& owner) override;
  void Update(bool active) override;
  void Draw(bool active) override;
  bool OwnsKeyboard() const override { return focused; }

  ZelGuiLabel* label = nullptr;
  ZelGuiTextBox* nameBox = nullptr;
  bool focused = false;  // the name box has the keyboard

 private:
  void SetFocus(bool on);
  std::unique_ptr<ZelGuiLabel> ownedLabel_;
  std::unique_ptr<ZelGuiTextBox> ownedBox_;
  ImageRef icon_;
};
