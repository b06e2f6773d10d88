#pragma once
#include <memory>

#include "world/editor/MapTool.h"

class RoomWaterCurrent;
class WaterCurrentPoint;
class ZelGuiLabel;

// Water currents as paths of round points: a click on open water starts a
// current or extends the one whose end is selected, and the drag that
// follows sets the new point's width; a press inside a point moves it, on
// its rim resizes it; a right click deletes a point and ends the selection.
class MapToolCurrents final : public MapTool {
 public:
  // Narrower points make a degenerate section.
  static constexpr float kMinWidth = 4.0f;
  static constexpr float kNewWidth = 24.0f;

  MapToolCurrents();
  ~MapToolCurrents() override;

  void Init(MapEditWindow& owner) override;
  void Update(bool active) override;
  void Draw(bool active) override;
  void RoomChanged() override;
  RoomWaterCurrent* FindCurrentOfPoint(const WaterCurrentPoint* point) const;
  bool IsTailSelected() const;

  ZelGuiLabel* label = nullptr;
  WaterCurrentPoint* lastPoint = nullptr;
  WaterCurrentPoint* hoveredPoint = nullptr;
  WaterCurrentPoint* movedPoint = nullptr;
  WaterCurrentPoint* resizedPoint = nullptr;
  float minimumRim = 4.0f;
  float rimFactor = 0.85f;

 private:
  void Edit();
  void AddPoint(const Vector2& p);
  void DeletePoint(WaterCurrentPoint* point);
  void Recompute(WaterCurrentPoint* point);
  std::unique_ptr<ZelGuiLabel> ownedLabel_;
  bool newPoint_ = false;  // the resized point was added by this drag
};
