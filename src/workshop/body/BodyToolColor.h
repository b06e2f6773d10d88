#pragma once
#include <array>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "geometry/ZelColor.h"
#include "gui/GuiList.h"
#include "workshop/body/BodyTool.h"

class ICreaturePhotophore;
class ZelGuiElement;
class ZelGuiMenubar;
class ZelLight;

// Paints the creature's branches from a palette of eleven swatches and
// places bioluminescent lights on them. Its menu ("Paintbrush",
// "Bioluminescence") shows in the Decoration category; lights placed one
// after another gather into one photophore until a click on water or on a
// light of another photophore.
class BodyToolColor final : public BodyTool {
 public:
  static constexpr int kSwatches = 11;
  static constexpr int kWhite = 10;  // drawn in the creature's animated body paint

  explicit BodyToolColor(BodyWindow& window);
  ~BodyToolColor() override;

  void Deactivate() override { open = false; }
  void Setup() override;
  void Update(ZelCanvas& canvas) override;
  void Draw(ZelCanvas& canvas) override;
  void DrawActive(ZelCanvas& canvas, int x, int y, bool mirrored) override;

  void BuildPalette();
  void BuildMenu();
  void UpdateMenu();
  void Paint(ZelCanvas& canvas);
  void PlaceLight(ZelCanvas& canvas);
  void UpdatePhotophores();
  // The first photophore of the creature that drives the light becomes current.
  void SelectPhotophoreOf(const ZelLight* light);
  // The current photophore while the creature still has it; none otherwise.
  ICreaturePhotophore* CurrentPhotophore() const;
  // The brush radius for a size index: ((i + 1) / 3)^2 x 10.
  static float BrushRadiusFor(int sizeIndex);
  // "smallblue", "medblue" or "bigblue".
  static const char* LightScriptFor(int sizeIndex);

  ZelGuiMenubar* paintMenu = nullptr;
  std::array<ZelColor, kSwatches> palette;
  GuiList guiList;
  std::map<std::string, ZelGuiElement*> menuItems;  // "paint", "lights"
  ZelGuiMenubar* swatchMenu = nullptr;
  ZelGuiMenubar* sizeMenu = nullptr;
  bool open = false;
  int mode = 0;  // 0 paint, 1 lights
  int colorIndex = 0;
  int paintSizeIndex = 1;
  int lightSizeIndex = 1;
  float brushRadius = 10.0f;
  ICreaturePhotophore* currentPhotophore = nullptr;

 private:
  void ClickModeItem(const std::string& tag, int itemMode);
  std::vector<std::unique_ptr<ZelGuiElement>> elements_;
};
