#pragma once
#include <map>
#include <memory>
#include <optional>
#include <string>

#include "body/dish/DishPresentation.h"
#include "geometry/Vector2.h"

struct SharedObjects;
class ZelCanvas;
class ZelParticleEmitter;
class ZelParticleManager;
class b2Body;

// The dish's particle effects over the mode's particle manager: the named
// on-demand emitters "dust", "bubble" and "gib" (all in the canvas layer
// "main"), the bubble where the player clicks, dust where fast bodies hit,
// and the manager's time scale following the dish's speed. Ambience is
// left to the default.
class DishParticleEffects : public IDishEffects {
 public:
  // Makes the three emitters and registers them with the manager; both
  // the canvas and the manager must outlive the effects. The click bubble
  // follows the cursor of `objects`, the one of the moment.
  DishParticleEffects(ZelCanvas& canvas, ZelParticleManager& particles, const SharedObjects& objects);
  ~DishParticleEffects() override;

  // The named emitter (compared in lower case) placed at `position`,
  // drifting with the body's velocity x 0.01 (none without a body),
  // configured with the intensity and burst once. Unknown names, and
  // effects whose drawing is missing, do nothing.
  void Emit(const std::string& name, const Vector2& position, b2Body* sourceBody, float intensity) override;
  // The emitter of that (lower-case) name, or nullptr.
  ZelParticleEmitter* Find(const std::string& name) const;

  void ClickBubble(DishEngine& dish) override;
  void EmitContactDust(DishEngine& dish) override;
  void SetTimeScale(float scale) override;

 private:
  ZelCanvas& canvas_;
  ZelParticleManager& particles_;
  const SharedObjects& objects_;
  std::map<std::string, std::unique_ptr<ZelParticleEmitter>> emitters_;
};

// Makes every dish made over a canvas (DishEngine::Init) use these effects,
// over `objects`.
void InstallDishParticleEffects(const SharedObjects& objects);

// The dust a body moving at `speed` raises where it hits: ln(speed / 5),
// at least 0.4; none unless the squared speed exceeds 5.
std::optional<float> ContactDustIntensity(float speed);
