/*
 * Draws a segment whose ends are relative to the sprite's position, and converts it to and from
 * JSON. SetEnds keeps size in step with the ends; the screen test and the drawing read these
 * fields, and the drawn width is worked out anew at each draw.
 */
#include "render/sprites/LineSprite.h"

#include <algorithm>
#include <cmath>

#include "platform/data/Json.h"
#include "platform/data/Numbers.h"
#include "render/DrawLayer.h"

std::unique_ptr<LineSprite> LineSprite::New(const Vector2& start, const Vector2& end, float thickness) {
  auto line = std::make_unique<LineSprite>();
  line->thickness = thickness;
  line->SetEnds(start, end);
  return line;
}

void LineSprite::SetEnds(std::optional<Vector2> newStart, std::optional<Vector2> newEnd) {
  if (newStart) start = *newStart;
  if (newEnd) end = *newEnd;
  UpdateSize();
}

// Code that writes start or end directly has to call this, or the screen test goes on using the
// old extent.
void LineSprite::UpdateSize() { size = {std::fabs(start.x - end.x), std::fabs(start.y - end.y)}; }

const Vector2& LineSprite::GetMidpoint() {
  midpoint = {(start.x + end.x) * 0.5f, (start.y + end.y) * 0.5f};
  return midpoint;
}

bool LineSprite::IsOnScreen(DrawLayer& layer, bool local) {
  Vector2 point = local ? Vector2{0, 0} : Vector2{x + framing.offset.x, y + framing.offset.y};
  const Vector2& mid = GetMidpoint();
  point.x += mid.x;
  point.y += mid.y;
  // The longer side serves as the margin, with 50 as the least: an extent of 30 by 10 passes 50,
  // one of 120 by 10 passes 120.
  return PointOnScreen(layer, point, std::max({size.x, size.y, 50.0f}));
}

void LineSprite::DrawSelf(DrawLayer& layer) {
  float w = scale * thickness;
  ApplyTint(layer);
  if (IsHighlighted()) {
    // Added before the test below, so a highlighted line of zero thickness is drawn 2 wide instead
    // of through DrawLine.
    w += 2;
    for (auto& child : Children()) child->Highlight();
    if (!Children().empty()) layer.SetColor(1, 1, 1);
  }
  if (w > 0) {
    if (lineType == 0)
      layer.DrawThickLine(start.x, start.y, end.x, end.y, w);
    else if (lineType == 1)
      layer.DrawTexturedLine(start.x, start.y, end.x, end.y, w);
  } else {
    // Without a positive width lineType plays no part.
    layer.DrawLine(start.x, start.y, end.x, end.y);
  }
  TakeHighlight();
}

void LineSprite::WriteJson(nlohmann::ordered_json& object) const {
  object["x1"] = JsonDecimal(4, start.x);
  object["y1"] = JsonDecimal(4, start.y);
  object["x2"] = JsonDecimal(4, end.x);
  object["y2"] = JsonDecimal(4, end.y);
  object["thick"] = JsonDecimal(4, thickness);
  object["linetype"] = lineType;
}

std::unique_ptr<LineSprite> LineSpriteFromJson(const nlohmann::ordered_json& object) {
  auto line = std::make_unique<LineSprite>();
  const float thick = Json::GetFloat(object, "thick", 0);
  const Vector2 end{Json::GetFloat(object, "x2", 0), Json::GetFloat(object, "y2", 0)};
  const Vector2 start{Json::GetFloat(object, "x1", 0), Json::GetFloat(object, "y1", 0)};
  line->thickness = thick;
  line->SetEnds(start, end);
  line->lineType = Json::GetInt(object, "linetype", 0);
  return line;
}
