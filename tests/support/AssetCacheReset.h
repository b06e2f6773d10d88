#pragma once
#include "app/files/Assets.h"

// Empties the text, image and SVG caches, so that a test that changes the
// data root or the graphics backend loads everything afresh.
inline void EmptyAssetCaches() {
  UncacheAsset("");
  ClearImageCache();
  ClearSvgCache();
}
