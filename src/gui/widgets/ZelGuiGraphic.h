#pragma once
#include <memory>
#include <string>

#include "gui/GuiList.h"
#include "gui/widgets/ZelGuiElement.h"

class GraphicSprite;

// A PNG picture in the GUI layout: an image sprite sized to the image times
// a scale and drawn about its centre, turned by `rotation`, with an
// optional one-frame colour flash over it. Images come through the sprites' asset loader.
class ZelGuiGraphic : public ZelGuiElement {
 public:
  ZelGuiGraphic();
  ~ZelGuiGraphic() override;

  // Position, scale and image; joins the list when one is given.
  ZelGuiGraphic* Init(const std::string& imagePath, float x, float y, float newScale, GuiList* list = nullptr);
  // Loads <path without extension>.png unless that is the current path; an
  // empty path keeps the current image.
  void SetImage(const std::string& imagePath);
  void SetScale(float s);
  // A sprite made elsewhere; size follows its image.
  void SetSprite(std::unique_ptr<GraphicSprite> newSprite);
  // size = image size x scale, the width also x stretchX (0 x 0 without an
  // image).
  void RefreshSize();

  void Update(ZelCanvas& canvas) override;
  void Draw(DrawLayer& layer) override;

  float scale = 1;                        // size and sprite scale
  float stretchX = 1;                     // the width's own factor on top of the scale
  float rotation = 0;                     // degrees about the centre; the layout box stays upright
  std::string path;                       // the image path as loaded (".png")
  std::unique_ptr<GraphicSprite> sprite;  // the image sprite
  float appliedScale = 1;                 // scale the size was last computed with
  ZelColor flashColour{0, 0, 0, 0};       // drawn over the element for one drawing
};

// The text before the last "." unless a "/" follows it.
std::string StripGuiExtension(const std::string& path);
