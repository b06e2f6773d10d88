#pragma once
#include <memory>

class ILimbTarget;
class SVG;

// Adds a limb drawing's branches, joints, muscle templates, organs and
// lights to the limb (in its dish's world, with its filter), at the scale.
// 0 when the drawing gave the limb a root (a branch without parent), -1
// (reported) when it has none; the limb's branches are then left as they were
// ordered.
int BuildLimbFromSvg(ILimbTarget& limb, const SVG& drawing, float scale);
// The same for a shared drawing (the game's loaded ones), read once per
// drawing and scale (ReadSharedLimbDrawing).
int BuildLimbFromSvg(ILimbTarget& limb, const std::shared_ptr<const SVG>& drawing, float scale);
