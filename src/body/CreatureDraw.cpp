#include <utility>

#include "body/Branch.h"
#include "body/Creature.h"
#include "brain/Brain.h"
#include "render/ZelSprite.h"

namespace {

GanglionOverlayDrawer& InstalledOverlay() {
  static GanglionOverlayDrawer drawer;
  return drawer;
}

constexpr float kOverlayScalePerSize = 0.03f;

}  // namespace

void SetGanglionOverlayDrawer(GanglionOverlayDrawer drawer) { InstalledOverlay() = std::move(drawer); }

void Creature::UpdateBranchFrames() {
  for (Branch* branch : branches) branch->UpdateFrame();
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
  if (!IsAlive() || captured || !brain || !InstalledOverlay()) return;
  Ganglion* ganglion = brain->CurrentGanglion();
  if (ganglion == nullptr) return;
  InstalledOverlay()(layer, *ganglion, GetPosition(), -GetAngle(), size * kOverlayScalePerSize);
}
