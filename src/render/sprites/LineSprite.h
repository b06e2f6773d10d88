#pragma once
#include <memory>
#include <optional>

#include "render/sprites/ZelSprite.h"

// A segment between two points in layer units, thick or tapered. Lines take
// no scale or flip from the draw matrix; their thickness follows the scale.
class LineSprite : public ZelSprite {
 public:
  LineSprite() : ZelSprite(SpriteKind::Line) {}
  static std::unique_ptr<LineSprite> New(const Vector2& start, const Vector2& end, float thickness);

  // Copies the given points (a missing one keeps the old one) and sets the size.
  void SetEnds(std::optional<Vector2> newStart, std::optional<Vector2> newEnd);
  // size = the extent of the segment.
  void UpdateSize();
  // The mean of start and end (kept in `midpoint`).
  const Vector2& GetMidpoint();

  bool IsOnScreen(DrawLayer& layer, bool local) override;
  void DrawSelf(DrawLayer& layer) override;
  void WriteJson(nlohmann::ordered_json& object) const override;

  float thickness = 0;
  Vector2 start, end;
  int lineType = 0;  // 0 thick line, 1 tapered (textured) line; others draw nothing
  Vector2 scratch;   // scratch point
  Vector2 midpoint;  // set by GetMidpoint
};

// A line from "x1", "y1", "x2", "y2", "thick" and "linetype".
std::unique_ptr<LineSprite> LineSpriteFromJson(const nlohmann::ordered_json& object);
