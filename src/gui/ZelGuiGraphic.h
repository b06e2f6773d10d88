#pragma once
#include <string>

#include "gui/GuiList.h"
#include "gui/ZelGuiElement.h"

class Image;

// A PNG picture in the GUI layout, sized to the image times a scale and
// drawn about its centre, with an optional one-frame colour flash over it.
class ZelGuiGraphic : public ZelGuiElement {
 public:
  ZelGuiGraphic();

  // Position, scale and image; joins the list when one is given.
  ZelGuiGraphic* Init(const std::string& imagePath, float x, float y, float newScale, GuiList* list = nullptr);
  // Loads <path without extension>.png unless that is the current path; an
  // empty path keeps the current image.
  void SetImage(const std::string& imagePath);
  void SetScale(float s);
  // A picture handed in (not owned); size follows it.
  void SetSprite(const Image* newImage);
  // size = image size x scale.
  void RefreshSize();

  void Update(ZelCanvas& canvas) override;
  void Draw(DrawLayer& layer) override;

  float scale = 1;                  // size and drawing scale
  std::string path;                 // the image path as loaded (".png")
  const Image* image = nullptr;     // the picture (owned by the picture loader)
  float appliedScale = 1;           // scale the size was last computed with
  ZelColor flashColour{0, 0, 0, 0};  // drawn over the element for one drawing
};
