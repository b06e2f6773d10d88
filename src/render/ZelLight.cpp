/*
 * Creates, animates, draws and stores the glows. A light takes its defaults first, then a light
 * script may change its parameters, and the first Update derives the pulse timer, the colour and
 * the id from that state. Later changes to "r", "g", "b" or "pulsetimer" therefore do not alter
 * the drawn glow, while "alpha", "scale" and "pulsemag" are read again at each on-screen draw.
 * Lights share the image frames kept by the AppState. The JSON stores the script hash and a few
 * fields but no parameters, so loading runs the script again.
 */
#include "render/ZelLight.h"

#include <algorithm>
#include <cmath>
#include <nlohmann/json.hpp>

#include "app/AppState.h"
#include "app/files/Assets.h"
#include "app/Log.h"
#include "geometry/Angles.h"
#include "platform/ConsolePrint.h"
#include "platform/data/Json.h"
#include "platform/data/Numbers.h"
#include "platform/Random.h"
#include "platform/gfx/Image.h"
#include "render/DrawLayer.h"
#include "render/DrawPrimitives.h"
#include "render/LayerCanvas.h"
#include "render/LightScripts.h"

namespace {
struct LightFrames {
  static constexpr SharedSlot kSlot = SharedSlot::kLightImage;
  std::vector<std::unique_ptr<Image>> frames;
};
}  // namespace

// Empty until LoadLightImage succeeds; Draw copes with missing frames.
std::vector<std::unique_ptr<Image>>& lightImage() { return appState->Owned<LightFrames>().frames; }

namespace {

// An offset to 4 decimals. Light files have always kept the sign of a small
// negative offset that rounds to zero (-0.0).
float Round4(float v) {
  const float r = SnapToDecimals(4, v);
  return r == 0 && v < 0 ? -0.0f : r;
}

// An integer member, truncated and kept within int64.
int64_t Integer(const nlohmann::ordered_json& o, const char* key, int64_t fallback) {
  const double d = Json::GetNumber(o, key, static_cast<double>(fallback));
  // NaN is caught first because clamp would let it through, and casting it to an integer is
  // undefined.
  if (std::isnan(d)) return 0;
  return static_cast<int64_t>(std::clamp(std::trunc(d), -9.2e18, 9.2e18));
}

// Truncates, so 0.5 gives 127. The channel must lie within 0 to 1, or it would spill into its
// neighbour when ToJson packs the bytes.
int ChannelByte(float c) { return static_cast<int>(c * 255.0f); }

}  // namespace

ZelLight& ZelLight::SetDefaults() {
  params["alpha"] = 1;
  params["r"] = 1;
  params["g"] = 1;
  params["b"] = 1;
  params["scale"] = 1;
  params["pulsemag"] = 0.1f;
  params["pulsetimer"] = 3000;
  return *this;
}

float ZelLight::Param(const std::string& name, float fallback) const {
  auto it = params.find(name);
  return it == params.end() ? fallback : it->second;
}

ZelColor ZelLight::ParamColour() const {
  return ZelColor(std::clamp(Param("r"), 0.0f, 1.0f), std::clamp(Param("g"), 0.0f, 1.0f),
                  std::clamp(Param("b"), 0.0f, 1.0f), 1);
}

void ZelLight::Update() {
  if (!pulseTimer) {
    const float ms = Param("pulsetimer");
    // A non-finite interval becomes 0, and the clamp keeps the others within int32, where the cast
    // is defined.
    pulseTimer = NewTimer(std::isfinite(ms) ? static_cast<int32_t>(std::clamp(ms, -2e9f, 2e9f)) : 0, true);
    // Without this, lights made together with the same interval would pulse in step.
    pulseTimer->RandomizeRemaining(0);
  }
  if (!colour) colour = ParamColour();
  // Zero means no id yet, so a light loaded without one gets a random id at its next Update.
  if (id == 0) id = static_cast<int>(100000.0f + 899999.0f * GameRandom::Next());
}

void ZelLight::Tick() {
  // Must come first, since it makes the timer that the next line dereferences.
  Update();
  pulseTimer->Update();
}

Vector2 ZelLight::GetRotatedOffset(float angle, float factor) const {
  return RotateVectorDegrees(offset, angle).MultiplyScalar(factor);
}

void ZelLight::Draw(DrawLayer* layer, const Vector2& position, float angle, float size) {
  Update();
  const Vector2 turned = GetRotatedOffset(angle, size);
  this->position = Vector2(position.x + turned.x, position.y + turned.y);
  if (layer == nullptr) return;
  layer->PushMatrix();
  // The matrix now carries the turned offset, so the drawing below uses the parameter, the owner's
  // point. The member of the same name already includes the offset and would add it twice.
  layer->Translate(turned.x, turned.y);
  const float s = Param("scale");
  const bool onScreen = layer->canvas == nullptr || layer->canvas->IsOnScreen(*layer, {position.x, position.y}, 50 * s);
  if (onScreen) {
    const float pm = Param("pulsemag");
    // Over one timer round the size swings between 1 - 2 * pm and 1: with pm 0.1 it goes from 0.8
    // to 1.0 and never exceeds the full size.
    const float k = std::sin(pulseTimer->Progress() * 360.0f * kDegToRad) * pm + (1 - pm);
    const float d = s * size * k;
    if (showRing) {
      layer->SetColor(0.1f, 0.1f, 0.11f, 0.8f);
      DrawRing(*layer, position.x, position.y, 5 * d, 10 * d, 0, 360);
    } else if (showDisc) {
      layer->SetColor(0.1f, 0.1f, 0.1f, 0.8f);
      layer->DrawOval(position.x - 7 * d, position.y - 7 * d, 14 * d, 14 * d);
    }
    showRing = false;
    showDisc = false;
    const float a = Param("alpha");
    layer->SetColor(1, 1, 1);
    layer->SetBlendMode(BlendMode::Additive);
    const float weights[3] = {colour->GetR(), colour->GetG(), colour->GetB()};
    const std::vector<std::unique_ptr<Image>>& frames = lightImage();
    for (float factor : {1.0f, 0.7f}) {  // the glow, then a brighter core
      layer->PushMatrix();
      layer->TranslateRotateScale(position.x, position.y, 0, d * factor, d * factor);
      for (size_t i = 0; i < 3; ++i) {
        // Each frame gets a third of the alpha times its colour channel: alpha 1 with an opaque
        // colour (1, 0.5, 0) gives about 0.33, 0.17 and 0.
        layer->SetAlpha(a / 3 * weights[i] * colour->alpha);
        if (i < frames.size() && frames[i]) layer->DrawImage(frames[i].get());
      }
      layer->PopMatrix();
    }
    layer->SetBlendMode(BlendMode::Alpha);
  }
  // Stands outside the on-screen branch so that the push above is undone for skipped lights too.
  layer->PopMatrix();
}

nlohmann::ordered_json ZelLight::ToJson() const {
  nlohmann::ordered_json o = nlohmann::ordered_json::object();
  if (id > 0) o["id"] = id;
  o["h"] = scriptHash;
  o["x"] = Round4(offset.x);
  o["y"] = Round4(offset.y);
  if (colour) {
    const ZelColor own = ParamColour();
    // Only a colour that differs from the parameters is written, since the script restores the
    // rest. For example, (1, 0.5, 0) is stored as 0xFF7F00; alpha is not stored.
    if (colour->GetR() != own.GetR() || colour->GetG() != own.GetG() || colour->GetB() != own.GetB()) {
      o["hex"] = (ChannelByte(colour->GetR()) << 16) | (ChannelByte(colour->GetG()) << 8) | ChannelByte(colour->GetB());
    }
  }
  // Only false is written, because LightsFromJson reads a missing "bulb" as true.
  if (!bulb) o["bulb"] = false;
  return o;
}

void LoadLightImage(const std::string& folder) {
  std::vector<std::unique_ptr<Image>>& frames = lightImage();
  // Cleared before loading, so a failed load leaves no frames rather than old ones.
  frames.clear();
  // The strip comes through the image cache; the frames share its texture,
  // so they stay drawable after the cache is cleared.
  const ImageRef strip = LoadImageAsset(folder + "light.png");
  if (!strip) return;
  // Whole pixels only: a strip 200 wide gives frames of 66 and leaves its last 2 columns unused.
  const int frameWidth = strip->Width() / 3;
  if (frameWidth < 1) {
    Log("ERROR: the light image '" + folder + "light.png' is narrower than its three frames");
    return;
  }
  for (int i = 0; i < 3; ++i) {
    frames.push_back(strip->SubImage(i * frameWidth, 0, frameWidth, strip->Height(), 0.5f, 0.5f));
  }
}

std::unique_ptr<ZelLight> NewLight(int64_t hash) {
  auto light = std::make_unique<ZelLight>();
  light->SetDefaults();
  LightScripts& scripts = GetLightScripts();
  scripts.EnsureCaches();
  // A hash with no cached script leaves the defaults.
  if (scripts.HasScript(hash)) scripts.ApplyToLight(*light, hash);
  // Has to follow the script; an earlier Update would fix the timer and colour from the defaults.
  light->Update();
  return light;
}

std::unique_ptr<ZelLight> NewLightFromScript(const std::string& name) {
  auto light = std::make_unique<ZelLight>();
  light->SetDefaults();
  GetLightScripts().ApplyByName(name, *light);
  light->Update();
  return light;
}

nlohmann::ordered_json LightsToJson(const std::vector<std::unique_ptr<ZelLight>>& lights) {
  nlohmann::ordered_json array = nlohmann::ordered_json::array();
  for (const auto& light : lights) array.push_back(light->ToJson());
  return array;
}

std::vector<std::unique_ptr<ZelLight>> LightsFromJson(const nlohmann::ordered_json& array) {
  std::vector<std::unique_ptr<ZelLight>> lights;
  if (!array.is_array()) return lights;
  LightScripts& scripts = GetLightScripts();
  for (const auto& entry : array) {
    const int64_t h = Integer(entry, "h", 0);
    auto light = std::make_unique<ZelLight>();
    light->SetDefaults();
    scripts.EnsureCaches();
    if (!scripts.HasScript(h)) {
      ConsolePrint("ERROR: could not find cached light script with hash " + std::to_string(h));
      continue;
    }
    scripts.ApplyToLight(*light, h);
    light->Update();
    // The stored fields are set after Update so that they replace its random id and the script's
    // colour.
    light->id = static_cast<int>(std::clamp<int64_t>(Integer(entry, "id", 0), INT32_MIN, INT32_MAX));
    light->offset = {static_cast<float>(Json::GetNumber(entry, "x", 0)),
                     static_cast<float>(Json::GetNumber(entry, "y", 0))};
    light->bulb = Json::GetBool(entry, "bulb", true);
    if (Json::Find(entry, "rgb") != nullptr)
      light->colour = ZelColor().SetHex(static_cast<int>(Integer(entry, "rgb", 0)));
    // Read after "rgb", so "hex" wins when an entry has both; ToJson writes only "hex".
    if (Json::Find(entry, "hex") != nullptr)
      light->colour = ZelColor().SetHex(static_cast<int>(Integer(entry, "hex", 0)));
    lights.push_back(std::move(light));
  }
  return lights;
}

// Turns from the x axis towards the y axis: 90 degrees takes (1, 0) to (0, 1), apart from float
// rounding.
Vector2 RotateVectorDegrees(const Vector2& v, float degrees) {
  const float a = degrees * kDegToRad;
  const float c = std::cos(a), s = std::sin(a);
  return {v.x * c - v.y * s, v.y * c + v.x * s};
}
