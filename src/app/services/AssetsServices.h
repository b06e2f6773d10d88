#pragma once
#include <string>

#include "app/AppState.h"
#include "app/services/ShellServices.h"

// The application's asset service over the cached loaders and the packed
// assets: what start-up loads, and the caches the developer key F4 clears.
class AssetsServices : public IAssetServices {
 public:
  // Loads into the AppState that `state` names when a load runs (the one
  // in force by default).
  explicit AssetsServices(AppState* const& state = appState) : state_(state) {}

  static constexpr const char* kLightImage = "gfx/unsheeted/light/light.png";
  static constexpr const char* kSliderEmpty = "gfx/menus/slider_empty.svg";
  static constexpr const char* kSliderFill = "gfx/menus/slider_fill.svg";
  static constexpr const char* kSliderEnd = "gfx/menus/slider_end.svg";
  static constexpr const char* kButtonHover = "sfx/ui/click_hover.ogg";
  static constexpr const char* kButtonSelect = "sfx/ui/click_select.ogg";

  // ResetAssetCaches.
  void ResetCaches() override;
  // The light image belongs to the lights (SceneAssetsServices loads it);
  // here its file is only looked for.
  void LoadLightImage() override;
  // sliderEmptySvg, sliderFillSvg and sliderEndSvg through the SVG cache,
  // handle at the centre.
  void LoadSliderDrawings() override;
  // The text pack of the SVG kind (svg) or the text kind.
  void LoadMungedTexts(const std::string& file, const std::string& index, bool svg) override;
  void LoadMungedImages(const std::string& file, const std::string& index) override;
  // buttonHoverSound and buttonSelectSound through the sound cache.
  void LoadButtonSounds() override;
  void ClearSvgCache() override;
  // UncacheAsset with the empty path.
  void ClearTextCache() override;
  void ClearImageCache() override;

 private:
  AppState* const& state_;
};
