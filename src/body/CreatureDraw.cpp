#include <utility>

#include "app/AppState.h"
#include "body/limbs/Branch.h"
#include "body/Creature.h"
#include "brain/Brain.h"
#include "brain/BrainDraw.h"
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
