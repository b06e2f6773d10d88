#pragma once
#include <cstdint>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include <nlohmann/json_fwd.hpp>

#include "app/time/Timer.h"
#include "geometry/Vector2.h"
#include "geometry/ZelColor.h"

class DrawLayer;
class Image;

// A soft coloured glow attached to something in the world. A light script
// fills its named parameters; it pulses in size on a repeating timer and is
// drawn additively from the three-frame glow image, one frame per colour
// channel. Its owner keeps, ticks, draws and drops it.
class ZelLight {
 public:
  ZelLight() = default;

  // "alpha", "r", "g", "b", "scale" 1, "pulsemag" 0.1, "pulsetimer" 3000 ms.
  ZelLight& SetDefaults();
  // Lazy set-up: the pulse timer at a random phase, the colour from the
  // parameters, a random id.
  void Update();
  // Update, then the pulse timer counts down by the frame time.
  void Tick();
  // Draws the glow at the position (offset turned by the angle, degrees,
  // and scaled by size). Without a layer it only updates.
  void Draw(DrawLayer* layer, const Vector2& position, float angle, float size);
  // The offset turned by the angle (degrees) and multiplied by the factor.
  Vector2 GetRotatedOffset(float angle, float factor) const;
  void SetScale(float s) { params["scale"] = s; }
  void Expire() { expired = true; }
  // {"id"?, "h", "x", "y", "hex"?, "bulb"?}.
  nlohmann::ordered_json ToJson() const;
  // A parameter, or the fallback when unset.
  float Param(const std::string& name, float fallback = 0) const;

  std::map<std::string, float> params;  // the light's parameters by name
  int64_t scriptHash = 0;               // hash of the applied light script, 0 when none
  std::optional<Timer> pulseTimer;      // made on the first update
  std::optional<ZelColor> colour;       // made on the first update, or from JSON
  int id = 0;                           // random 100000..999998 from the first update
  Vector2 offset;                       // relative to the owner's point
  Vector2 position;                     // where it was last drawn: the owner's point plus the turned offset
  bool bulb = false;                    // kept for the owners, stored in the JSON
  bool expired = false;                 // the owner drops the light at its next update
  bool showDisc = false;                // dark disc under the light, next on-screen draw only
  bool showRing = false;                // dark ring around the light, next on-screen draw only

 private:
  // The colour the parameters give (channels clamped, alpha 1).
  ZelColor ParamColour() const;
};

// The shared glow frames (red, green, blue weights), loaded at start-up and
// kept by the current AppState.
std::vector<std::unique_ptr<Image>>& lightImage();
// Loads lightImage from folder + "light.png" (three equal frames, centred handles).
void LoadLightImage(const std::string& folder);

// A light with the cached light script of that hash applied (defaults when
// no such script is cached), updated once.
std::unique_ptr<ZelLight> NewLight(int64_t hash);
// A light with the named light script applied, updated once.
std::unique_ptr<ZelLight> NewLightFromScript(const std::string& name);
// The lights' JSON objects in list order.
nlohmann::ordered_json LightsToJson(const std::vector<std::unique_ptr<ZelLight>>& lights);
// Lights from a JSON array; an entry whose script is not cached is reported
// and skipped.
std::vector<std::unique_ptr<ZelLight>> LightsFromJson(const nlohmann::ordered_json& array);
// A new vector: v turned by the angle in degrees.
Vector2 RotateVectorDegrees(const Vector2& v, float degrees);
