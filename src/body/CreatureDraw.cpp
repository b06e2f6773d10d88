#include <cmath>
#include <utility>

#include "app/AppState.h"
#include "body/limbs/Branch.h"
#include "body/Creature.h"
#include "brain/Brain.h"
#include "brain/BrainDraw.h"
#include "geometry/Angles.h"
#include "render/DrawLayer.h"
#include "render/DrawPrimitives.h"
#include "render/sprites/ZelSprite.h"

namespace {

// The brain's own flat miniature.
void DrawFlatGanglion(DrawLayer* layer, Ganglion& ganglion, const Vector2& position, float angle, float scale) {
  DrawGanglion(layer, &ganglion, position, angle, scale, true);
}

struct OverlayDrawer {
  static constexpr SharedSlot kSlot = SharedSlot::kGanglionOverlay;
  GanglionOverlayDrawer draw = DrawFlatGanglion;
};

GanglionOverlayDrawer& InstalledOverlay() { return appState->Owned<OverlayDrawer>().draw; }

constexpr float kOverlayScalePerSize = 0.03f;

// The heading marker at size 1: the chevron's tip this far ahead of the
// core's centre (clear of its rim), arms this long, opened this many degrees
// to each side, in the white of the editors' markers.
constexpr float kMarkerReach = 30.0f;
constexpr float kMarkerArm = 9.0f;
constexpr float kMarkerSpread = 40.0f;
constexpr float kMarkerThickness = 3.0f;
constexpr float kMarkerAlpha = 0.5f;

}  // namespace

void SetGanglionOverlayDrawer(GanglionOverlayDrawer drawer) {
  InstalledOverlay() = drawer ? std::move(drawer) : GanglionOverlayDrawer(DrawFlatGanglion);
}

void Creature::UpdateBranchFrames() {
  const size_t count = branches.size();
  for (size_t i = 0; i < count; ++i) {
    // As in the step's walk: the next but one's fields, the next one's body.
    if (i + 2 < count) branches[i + 2]->PrefetchStepFields();
    if (i + 1 < count) branches[i + 1]->PrefetchBody();
    branches[i]->UpdateFrame();
  }
}

void Creature::Draw(DrawLayer* layer) {
  // Last to first: the base branch lands on top.
  for (auto it = branches.rbegin(); it != branches.rend(); ++it) (*it)->Draw(layer);
  for (ICreatureMuscle* muscle : muscles) {
    for (int unit = 0; unit < muscle->UnitCount(); ++unit) {
      ZelSprite* line = muscle->UnitLineSprite(unit);
      if (line == nullptr) continue;
      line->SetScale(size);
      line->Draw(layer, true);
    }
  }
}

void Creature::DrawLights(DrawLayer* layer) {
  for (Branch* branch : branches) branch->DrawLights(layer);
}

void Creature::DrawBrainOverlay(DrawLayer* layer) {
  if (!IsAlive() || captured || !brain) return;
  Ganglion* ganglion = brain->CurrentGanglion();
  if (ganglion == nullptr) return;
  InstalledOverlay()(layer, *ganglion, GetPosition(), -GetAngle(), size * kOverlayScalePerSize);
}

void Creature::DrawMarker(DrawLayer* layer) {
  if (layer == nullptr || markerHidden || destroyed_ || branches.empty()) return;
  const Vector2 at = GetPosition();
  const float heading = GetAngle() * kDegToRad;
  const Vector2 tip(at.x + std::cos(heading) * kMarkerReach * size, at.y + std::sin(heading) * kMarkerReach * size);
  const float r = layer->ColorR(), g = layer->ColorG(), b = layer->ColorB(), alpha = layer->Alpha();
  layer->SetColor(1, 1, 1, kMarkerAlpha);
  for (float side : {-1.0f, 1.0f}) {
    // Each arm runs back from the tip, turned off the heading to its side.
    const float back = heading + (180.0f + side * kMarkerSpread) * kDegToRad;
    DrawThickSegment(*layer, true, tip.x, tip.y, tip.x + std::cos(back) * kMarkerArm * size,
                     tip.y + std::sin(back) * kMarkerArm * size, kMarkerThickness * size);
  }
  layer->SetColor(r, g, b, alpha);
}
