#pragma once
#include <memory>
#include <string>

#include "gui/GuiList.h"
#include "gui/widgets/ZelGuiElement.h"

class GIF;
class GIFPlayer;

// A GIF animation in the GUI layout, sized to the GIF's screen and played
// centred on itself while it is drawn. It loads at Init or at its first
// visible drawing; a file that fails to load is not tried again.
class ZelGuiGif : public ZelGuiElement {
 public:
  ZelGuiGif();
  ~ZelGuiGif() override;

  // Position and path; with loadNow the GIF loads at once. Joins the list.
  ZelGuiGif* Init(const std::string& newPath, float x, float y, bool loadNow, GuiList* list = nullptr);
  // Loads the path (the element's own for an empty one) and makes the
  // player; a failure clears `path`. Logs "loading gif : '<path>".
  bool LoadGif(const std::string& otherPath = "");

  void Draw(DrawLayer& layer) override;

  std::string path;                   // data path of the GIF
  std::unique_ptr<GIF> gif;           // the parsed file
  std::unique_ptr<GIFPlayer> player;  // plays it
  float speed = 1;                    // playback speed factor
};
