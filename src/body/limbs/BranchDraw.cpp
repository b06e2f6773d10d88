#include <algorithm>

#include "app/AppState.h"
#include "body/limbs/Branch.h"
#include "render/ZelLight.h"
#include "render/sprites/ZelSprite.h"

namespace {

// The body paint: pure white parts take these colours with the hue turned
// by the time and the depth, so bands of colour run from the core outwards.
const ZelColor kSpritePaint(0.6f, 0.2f, 0.6f);
const ZelColor kLightPaint(1.0f, 0.0f, 1.0f);
constexpr float kHueStepPerDepth = 0.05f;

bool IsWhite(const ZelColor& c) { return c.rgb.x == 1.0f && c.rgb.y == 1.0f && c.rgb.z == 1.0f; }

// How far the shared 12 s pulse has run, which turns the paint's hue.
float PaintPhase(const PulseTimers& pulses) {
  const Timer* pulse = pulses.pulseTimerMedium.get();
  return pulse ? pulse->Progress() : 0.0f;
}

// Paints a white colour for one draw; false (and unchanged) for any other.
bool Paint(ZelColor& c, const ZelColor& base, int depth, float phase) {
  if (!IsWhite(c)) return false;
  c.rgb = base.rgb;
  c.ShiftHsl(static_cast<float>(depth) * kHueStepPerDepth - phase, 0.0f, 0.0f);
  return true;
}

void Unpaint(ZelColor& c) { c.rgb = {1.0f, 1.0f, 1.0f}; }

}  // namespace

void Branch::UpdateFrame() {
  if (body != nullptr) {
    for (MuscleMark& mark : muscleMarks_) {
      if (mark.local) mark.world = BodyPointToWorld(body, *mark.local);
    }
  }
  for (const auto& light : lights) light->Tick();
  std::erase_if(lights, [](const std::shared_ptr<ZelLight>& light) { return light->expired; });
  // The creature keeps its branches in depth order, so the parent is
  // already up to date; a branch cut loose counts as a root again.
  depth_ = parent_ != nullptr ? parent_->depth_ + 1 : 0;
}

void Branch::Draw(DrawLayer* layer) {
  if (!invisible) {
    const float phase = PaintPhase(pulses_.Pulses());
    for (const auto& sprite : fixtureSprites_) {
      const bool painted = Paint(sprite->color, kSpritePaint, depth_, phase);
      sprite->Draw(layer, true);
      if (painted) Unpaint(sprite->color);
    }
  }
  if (organ != nullptr) organ->Draw(layer);
}

void Branch::DrawLights(DrawLayer* layer) {
  if (body == nullptr || lights.empty()) return;
  const float phase = PaintPhase(pulses_.Pulses());
  const Vector2 at = GetPosition();
  const float angle = GetAngleDegrees();
  for (const auto& light : lights) {
    light->Update();  // a light gets its colour on its first update
    // Only a painted light goes back to white: a coloured one keeps its colour.
    const bool painted = Paint(*light->colour, kLightPaint, depth_, phase);
    light->Draw(layer, at, angle, 1.0f);
    if (painted) Unpaint(*light->colour);
  }
}

std::vector<ZelSprite*> Branch::CollectSprites() const {
  std::vector<ZelSprite*> all;
  for (const auto* list : {&fixtureSprites_, &decorSprites}) {
    for (const auto& sprite : *list) {
      for (ZelSprite* s : sprite->SelfAndChildren()) all.push_back(s);
    }
  }
  return all;
}
