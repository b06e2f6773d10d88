#include "app/services/AssetsServices.h"

#include "app/files/Assets.h"
#include "app/AppState.h"
#include "app/files/PackedAssets.h"
#include "app/sound/SoundAsset.h"
#include "app/services/NullServices.h"

void AssetsServices::ResetCaches() { ResetAssetCaches(); }

void AssetsServices::LoadLightImage() { DataFileThere(kLightImage); }

void AssetsServices::LoadSliderDrawings() {
  appState->sliderEmptySvg = LoadSvgAsset(kSliderEmpty, 0.5f, 0.5f);
  appState->sliderFillSvg = LoadSvgAsset(kSliderFill, 0.5f, 0.5f);
  appState->sliderEndSvg = LoadSvgAsset(kSliderEnd, 0.5f, 0.5f);
}

void AssetsServices::LoadMungedTexts(const std::string& file, const std::string& index, bool svg) {
  ::LoadMungedTexts(svg ? kPackedSvgKind : kPackedTextKind, file, index);
}

void AssetsServices::LoadMungedImages(const std::string& file, const std::string& index) {
  ::LoadMungedImages(file, index);
}

void AssetsServices::LoadButtonSounds() {
  appState->buttonHoverSound = LoadSoundAsset(kButtonHover);
  appState->buttonSelectSound = LoadSoundAsset(kButtonSelect);
}

void AssetsServices::ClearSvgCache() { ::ClearSvgCache(); }

void AssetsServices::ClearTextCache() { UncacheAsset(""); }

void AssetsServices::ClearImageCache() { ::ClearImageCache(); }
