/*
 * Draws a palette item with a sprite looked up by graphic name, setting its colour, position,
 * rotation and scale anew before every draw.
 */
#include "workshop/brain/CellPaletteItem.h"

#include "brain/BrainDraw.h"
#include "render/DrawLayer.h"
#include "render/sprites/ZelSprite.h"

CellPaletteItem::CellPaletteItem(const std::string& graphicName, const std::string& name)
    : graphic(graphicName), cellName(name) {
  size = {52, 52};
}

void CellPaletteItem::Draw(DrawLayer& layer) {
  ZelSprite* sprite = GetCellGraphic(graphic);
  // A graphic that can't be found leaves the item undrawn.
  if (!sprite) return;
  const Vector2 topLeft = GetTopLeft();
  sprite->color = ZelColor(0.5f, 0.45f, 0.15f, GetAlpha());
  sprite->SetPosition(topLeft.x + size.x / 2, topLeft.y + size.y / 2);
  sprite->SetRotation(0);
  sprite->SetScale(1.5f);
  sprite->Draw(&layer);
}
