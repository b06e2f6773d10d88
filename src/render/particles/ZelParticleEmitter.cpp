/*
 * Produces particles, on a timer or on demand. Update counts down and fires bursts, a burst draws
 * a count and calls Emit for it, and Emit takes a pooled particle, fills it and passes it to the
 * manager. Live emitters are listed in the shared state, so that a dying manager or emitter can
 * clear the links between them.
 */
#include "render/particles/ZelParticleEmitter.h"

#include <algorithm>
#include <cmath>

#include "app/Log.h"
#include "platform/data/Numbers.h"
#include "platform/Random.h"
#include "render/sprites/GraphicSprite.h"
#include "render/sprites/SpriteClock.h"
#include "render/sprites/SpriteJson.h"
#include "render/particles/ZelParticle.h"
#include "render/particles/ZelParticleManager.h"
#include "render/sprites/ZelSprite.h"

namespace {
// Whether the pooled sprite shows the template's graphic and can be kept.
bool SpriteFitsTemplate(const ZelSprite* sprite, const nlohmann::ordered_json& templ) {
  if (sprite == nullptr || sprite->Kind() != SpriteKind::Graphic || !templ.is_object()) return false;
  auto gfx = templ.find("gfx");
  if (gfx == templ.end() || !gfx->is_string()) return false;
  const auto* graphic = dynamic_cast<const GraphicSprite*>(sprite);
  // Just the graphic path is compared, since Draw writes alpha, position, rotation and scale anew.
  return graphic != nullptr && graphic->graphicPath == gfx->get<std::string>();
}
}  // namespace

void ForgetParticleManager(ParticleState& state, ZelParticleManager* particleManager) {
  for (ZelParticleEmitter* e : state.emitters) {
    if (e->manager == particleManager) e->manager = nullptr;
  }
}

ZelParticleEmitter::ZelParticleEmitter() : shared_(Particles()) { shared_.emitters.push_back(this); }

// Uses the state captured at construction, so it leaves the same lists it joined even if another
// AppState is current by now.
ZelParticleEmitter::~ZelParticleEmitter() {
  ForgetParticleEmitter(shared_, this);
  std::erase(shared_.emitters, this);
}

void ZelParticleEmitter::Configure(float) {}

void ZelParticleEmitter::OnEmit(ZelParticle&) {}

void ZelParticleEmitter::Init(const ZelSprite* sprite, DrawLayer* drawLayer, int lifetimeMs, int intervalMs) {
  templateJson = sprite != nullptr ? sprite->ToJson() : nlohmann::ordered_json();
  interval = intervalMs;
  spawnTimer = intervalMs;
  layer = drawLayer;
  lifetime = lifetimeMs;
  variations = ZelParticleValueVariations();
  variations.Reset();
  // Comes last because a kind sets only some ranges and may change what was assigned above. It
  // can't move to the constructor, where the virtual call would reach the base version.
  Configure(1.0f);
}

void ZelParticleEmitter::SetTemplate(const ZelSprite* sprite, DrawLayer* drawLayer) {
  templateJson = sprite != nullptr ? sprite->ToJson() : nlohmann::ordered_json();
  layer = drawLayer;
}

void ZelParticleEmitter::SetManager(ZelParticleManager* particleManager) {
  if (shared_.defaultManager == nullptr) shared_.defaultManager = particleManager;
  manager = particleManager;
  if (manager != nullptr) manager->AddEmitter(this);
}

void ZelParticleEmitter::Update(float timeScale) {
  if (finished || !active) return;
  const double elapsed = static_cast<double>(SpriteClock::FrameMs()) * timeScale;
  spawnTimer = ToIntChecked(spawnTimer - elapsed);
  if (spawnTimer < 1) {
    // Adding the interval carries the overshoot over: with 5 ms left, 16 ms elapsed and an
    // interval of 100, the timer goes to -11 and then 89. One update fires at most one burst.
    spawnTimer += interval;
    BurstQuietly();
  }
  if (lifetime > 0) {
    lifetime = ToIntChecked(lifetime - elapsed);
    // Finishing at once keeps a lifetime that ran down to 0 from being taken for an endless one.
    // The burst above still happens in this last update.
    if (lifetime < 1) finished = true;
  }
}

int ZelParticleEmitter::DrawCount() {
  const int lo = ToIntChecked(countRange.x);
  const int hi = ToIntChecked(countRange.y);
  // Drawn even when both ends are equal, so a burst's count uses one random number whatever the
  // range. For (13, 19), 0.5 gives 16.
  const double u = GameRandom::Next();
  return ToIntChecked(std::floor(lo + u * (static_cast<double>(hi) - lo)));
}

void ZelParticleEmitter::BurstQuietly() {
  const int n = DrawCount();
  for (int i = 0; i < n; ++i) Emit();
}

std::vector<ZelParticle*> ZelParticleEmitter::Burst() {
  std::vector<ZelParticle*> made;
  const int n = DrawCount();
  // A negative count would turn into a huge size in the reserve below.
  if (n < 1) return made;
  made.reserve(static_cast<size_t>(n));
  for (int i = 0; i < n; ++i) {
    if (ZelParticle* p = Emit()) made.push_back(p);
  }
  return made;
}

ZelParticle* ZelParticleEmitter::Emit() {
  ZelParticle* p = AllocateParticle();
  if (!SpriteFitsTemplate(p->sprite.get(), templateJson)) p->sprite = SpriteFromJson(templateJson);
  if (p->sprite) p->sprite->layer = layer;
  // Has to precede Apply, which adds its random offset to this position.
  p->values.position = position;
  variations.Apply(p->values);
  OnEmit(*p);
  // Added after OnEmit, so the braking computed there works against the drawn velocity alone and
  // the emitter's own motion persists.
  p->values.velocity.AddVector(velocity);
  // The default is stored, so the emitter stays with it afterwards, though it isn't added to that
  // manager's emitter list.
  if (manager == nullptr) manager = shared_.defaultManager;
  if (manager == nullptr) {
    Log("ERROR: tried to emit particle at " + position.ToString(true) + " but manager is null!");
    // Nobody would ever free it: straight back to the pool.
    p->Free();
    return nullptr;
  }
  manager->AddParticle(p);
  return p;
}
