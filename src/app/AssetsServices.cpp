/*
 * Hands the shell's asset requests on to the free loading and clearing functions, and keeps the
 * slider drawings and button sounds it loads in variables for later use.
 */
#include "app/AssetsServices.h"

#include "app/Assets.h"
#include "app/Globals.h"
#include "app/PackedAssets.h"
#include "app/SoundAsset.h"
#include "app/NullServices.h"

void AssetsServices::ResetCaches() { ResetAssetCaches(); }

void AssetsServices::LoadLightImage() { DataFileThere(kLightImage); }

void AssetsServices::LoadSliderDrawings() {
  sliderEmptySvg = LoadSvgAsset(kSliderEmpty, 0.5f, 0.5f);
  sliderFillSvg = LoadSvgAsset(kSliderFill, 0.5f, 0.5f);
  sliderEndSvg = LoadSvgAsset(kSliderEnd, 0.5f, 0.5f);
}

void AssetsServices::LoadMungedTexts(const std::string& file, const std::string& index, bool svg) {
  ::LoadMungedTexts(svg ? kPackedSvgKind : kPackedTextKind, file, index);
}

void AssetsServices::LoadMungedImages(const std::string& file, const std::string& index) {
  ::LoadMungedImages(file, index);
}

void AssetsServices::LoadButtonSounds() {
  buttonHoverSound = LoadSoundAsset(kButtonHover);
  buttonSelectSound = LoadSoundAsset(kButtonSelect);
}

// The leading :: reaches the free function; without it the method would call itself without end.
void AssetsServices::ClearSvgCache() { ::ClearSvgCache(); }

// An empty path makes UncacheAsset drop every cached text.
void AssetsServices::ClearTextCache() { UncacheAsset(""); }

void AssetsServices::ClearImageCache() { ::ClearImageCache(); }
