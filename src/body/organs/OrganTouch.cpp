/*
 * Passes touches on to the soma and shows them as a glow on the last branch. The touch callbacks
 * only set a counter; Act counts it down, stimulating as it goes, and UpdateGraphics reads it to
 * choose between glowing and fading.
 */
#include "body/organs/OrganTouch.h"

#include <cmath>
#include <nlohmann/json.hpp>

#include "app/files/Assets.h"
#include "body/limbs/Branch.h"
#include "render/sprites/PolySprite.h"
#include "render/sprites/SpritesFromSvg.h"

OrganTouch::OrganTouch() {
  hasCell = true;
  touchSensing = true;
  somaScript = "soma_sensory.mc";
}

// The flag is applied at this moment only, so it must be set before the branch is added; later
// changes leave the fixtures as they are.
void OrganTouch::OnBranchAdded(Branch* branch) {
  if (!intangible || branch->body == nullptr) return;
  for (b2Fixture* f = branch->body->GetFixtureList(); f != nullptr; f = f->GetNext()) {
    if (!f->IsSensor()) f->SetSensor(true);
  }
}

void OrganTouch::CreateEffects() {
  touchedColour = ZelColor::NewHex(0xFFC203);
  idleColour = ZelColor(0.5f, 0.5f, 0.5f, 0.0f);
  SvgRef drawing = LoadSvgAsset("gfx/effects/touched.svg", 0.5f, 0.5f);
  // Two copies of the drawing, at scales 0.65 and 1.65.
  for (int k = 0; k < 2; ++k) {
    for (auto& sprite : SpritesFromSvg(drawing.get(), 0.65f + static_cast<float>(k), "")) {
      sprite->alwaysDraw = true;
      sprite->color = idleColour;
      sprites.Add(std::move(sprite));
    }
  }
}

void OrganTouch::LoadJson(const nlohmann::ordered_json& record) {
  const auto found = record.find("intangible");
  // The type check comes first because get<bool> throws on other types; a number 1 therefore reads
  // as false.
  intangible = found != record.end() && found->is_boolean() && found->get<bool>();
}

void OrganTouch::SaveJson(nlohmann::ordered_json& record) const {
  if (intangible) record["intangible"] = true;
}

// A single touch stimulates twice, as the counter goes 2, 1, 0; a touch that repeats before then
// keeps the stimulation unbroken.
void OrganTouch::Act() {
  if (touchCounter <= 0) return;
  --touchCounter;
  Stimulate();
}

void OrganTouch::UpdateGraphics(DrawLayer*) {
  Branch* last = branches.empty() ? nullptr : branches.back();
  bool alive = last != nullptr && last->IsAlive();
  float factor = OrganFrameFactor(dish);
  for (size_t j = 0; j < sprites.size(); ++j) {
    ZelSprite& sprite = *sprites[j];
    // Also covers an organ without branches: the continue keeps the null pointer from the position
    // calls below.
    if (!alive) {
      sprite.color.alpha = 0.0f;
      continue;
    }
    bool touched = touchCounter != 0;
    sprite.color.Approach(touched ? touchedColour : idleColour, touched ? 0.3f : 0.05f, factor);
    if (j >= 2) {
      float& a = sprite.color.alpha;
      if (touched) {
        a = std::fabs(a - 1.0f) < 0.0001f ? 1.0f : a - (a - 1.0f) * 0.4f * factor;
      } else {
        a = std::fabs(a) < 0.0001f ? 0.0f : a - a * 0.05f * factor;
      }
    }
    sprite.SetPositionFromVector(last->GetPosition());
    sprite.SetRotation(-last->GetAngleDegrees());
  }
}
