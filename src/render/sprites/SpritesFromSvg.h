#pragma once
#include <memory>
#include <string>
#include <vector>

#include "render/sprites/PolySprite.h"

class SVG;

// One poly sprite per object of the drawing's triangulated layers (all
// layers in name order when `layerName` is empty, else only that one), its
// vertices times `scale`, coloured with the object's fill and named after
// its layer. Circle elements are reported, not drawn. No drawing, no sprites.
std::vector<std::unique_ptr<PolySprite>> SpritesFromSvg(const SVG* drawing, float scale, const std::string& layerName);
