/*
 * Forwards each asset request to the cached and packed loaders, storing the slider drawings and
 * button sounds in the AppState. state_ refers to the caller's pointer, so each load follows
 * whichever AppState it names at that moment.
 */
#include "app/services/AssetsServices.h"

#include "app/files/Assets.h"
#include "app/files/PackedAssets.h"
#include "app/sound/SoundAsset.h"
#include "app/services/NullServices.h"

void AssetsServices::ResetCaches() { ResetAssetCaches(); }

void AssetsServices::LoadLightImage() { DataFileThere(kLightImage); }

void AssetsServices::LoadSliderDrawings() {
  state_->sliderEmptySvg = LoadSvgAsset(kSliderEmpty, 0.5f, 0.5f);
  state_->sliderFillSvg = LoadSvgAsset(kSliderFill, 0.5f, 0.5f);
  state_->sliderEndSvg = LoadSvgAsset(kSliderEnd, 0.5f, 0.5f);
}

void AssetsServices::LoadMungedTexts(const std::string& file, const std::string& index, bool svg) {
  ::LoadMungedTexts(svg ? kPackedSvgKind : kPackedTextKind, file, index);
}

void AssetsServices::LoadMungedImages(const std::string& file, const std::string& index) {
  ::LoadMungedImages(file, index);
}

void AssetsServices::LoadButtonSounds() {
  state_->buttonHoverSound = LoadSoundAsset(kButtonHover);
  state_->buttonSelectSound = LoadSoundAsset(kButtonSelect);
}

// The leading :: reaches the free function; without it the name would find this method and call
// itself without end.
void AssetsServices::ClearSvgCache() { ::ClearSvgCache(); }

void AssetsServices::ClearTextCache() { UncacheAsset(""); }

void AssetsServices::ClearImageCache() { ::ClearImageCache(); }
