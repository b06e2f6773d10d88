/*
 * Draws the dish into its canvas and connects it to the installed maker of effects and camera.
 * Render paints back to front: background, room, items, creatures and, while the key is held,
 * debug forces. The background goes into layers that keep their content, so it is drawn once and a
 * flag skips it until ClearLayers empties them.
 */
#include <utility>

#include "app/AppState.h"
#include "body/BodyKeys.h"
#include "body/limbs/Branch.h"
#include "body/dish/DishEngine.h"
#include "gui/ZelCanvas.h"
#include "render/DrawLayer.h"
#include "render/sprites/LineSprite.h"
#include "render/ZelLight.h"
#include "render/sprites/ZelSprite.h"

namespace {

struct PresentationFactory {
  static constexpr SharedSlot kSlot = SharedSlot::kDishPresentation;
  DishPresentationFactory make;
};

DishPresentationFactory& InstalledFactory() { return appState->Owned<PresentationFactory>().make; }

}  // namespace

void SetDishPresentationFactory(DishPresentationFactory factory) { InstalledFactory() = std::move(factory); }

bool HasDishPresentationFactory() { return static_cast<bool>(InstalledFactory()); }

DishEngine& DishEngine::Init(ZelCanvas& modeCanvas, ZelParticleManager& modeParticles) {
  canvas = &modeCanvas;
  particles = &modeParticles;
  DishPresentation made;
  if (InstalledFactory()) made = InstalledFactory()(modeCanvas, modeParticles);
  return Init(std::move(made.effects), std::move(made.camera));
}

void DishEngine::Render() {
  if (canvas == nullptr) return;
  DrawLayer* main = canvas->FindLayer("main");
  DrawBackground();
  if (room_ != nullptr) room_->Draw();
  DrawItems(main);
  // Separate passes, so no creature's body is drawn after another's lights, nor lights after a
  // brain overlay.
  for (const auto& creature : creatures) creature->Draw(main);
  for (const auto& creature : creatures) creature->DrawLights(main);
  for (const auto& creature : creatures) creature->DrawBrainOverlay(main);
  if (KeyHeld(kKeyDebugForces)) DrawDebugForces(main);
}

void DishEngine::DrawItems(DrawLayer* main) {
  for (const auto& item : items) {
    for (const auto& sprite : item->sprites) sprite->Draw(nullptr, true);
    // Lights take their place and angle from the body, so an item without one shows only its
    // sprites.
    if (item->body == nullptr) continue;
    const Vector2 at = CopyVector2(item->body->GetPosition());
    const float degrees = item->body->GetAngle() / BranchAngles::kDegToRad;
    for (const auto& light : item->lights) light->Draw(main, at, degrees, 1.0f);
  }
}

void DishEngine::DrawDebugForces(DrawLayer* main) {
  LineSprite line;
  line.thickness = 0.6f;
  // RunOneStep empties this list first, so the arrows belong to the latest step.
  for (const DebugForce& force : physics->debugForces) {
    line.SetEnds(CopyVector2(force.start), CopyVector2(force.end));
    line.color = force.kind == 0 ? ZelColor(0, 0, 1) : ZelColor(1, 0, 0);
    line.Draw(main, true);
  }
}

void DishEngine::DrawBackground() {
  // Returning without a canvas leaves the flag unset, so a later call can still draw.
  if (backgroundBuilt_ || canvas == nullptr) return;
  const std::vector<DrawLayer*>& layers = canvas->LayerOrder();
  for (DrawLayer* layer : layers) {
    layer->PushMatrix();
    // The background is laid out without the layers' current transforms; the pops below bring
    // those back, one for each push.
    layer->ResetMatrix();
  }
  if (DrawLayer* back = canvas->FindLayer("bgcolor")) {
    SetDrawColor(*back, backgroundColor);
    const Vec2f size = canvas->screenSize;
    // One quad over the whole screen, its corners given in order around the edge.
    back->BeginPrimitives(4);
    back->AddVertex(0, 0, 0, 0);
    back->AddVertex(size.x, 0, 1, 0);
    back->AddVertex(size.x, size.y, 1, 1);
    back->AddVertex(0, size.y, 0, 1);
  }
  if (room_ != nullptr) room_->DrawStatic();
  for (DrawLayer* layer : layers) layer->PopMatrix();
  backgroundBuilt_ = true;
}

void DishEngine::ClearLayers() {
  if (canvas != nullptr) {
    for (DrawLayer* layer : canvas->LayerOrder()) {
      if (layer->persistent) layer->Reset();
    }
  }
  // Makes the next Render fill the emptied layers again.
  backgroundBuilt_ = false;
}
