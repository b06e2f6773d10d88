/*
 * Shows short particle bursts in the dish, such as dust at contacts and bubbles at clicks. The
 * constructor builds one idle emitter for each effect name, and Emit finds one by name, sets its
 * velocity, position and intensity, and fires it. ClickBubble and EmitContactDust decide from the
 * cursor and the contact listener when a burst is due, and both go through Emit. The install
 * function registers the factory that creates the effects for a given canvas and particle manager.
 */
#include "bindings/DishParticleEffects.h"

#include <box2d/box2d.h>

#include <algorithm>
#include <cctype>
#include <cmath>

#include "app/files/Assets.h"
#include "app/Cursor.h"
#include "app/SharedObjects.h"
#include "body/physics/BodyTag.h"
#include "body/physics/ContactManager.h"
#include "body/dish/DishEngine.h"
#include "gui/ZelCanvas.h"
#include "render/particles/ParticleEmitters.h"
#include "render/sprites/SpritesFromSvg.h"
#include "render/particles/ZelParticleManager.h"

namespace {

// The first sprite of the drawing, or nullptr.
std::unique_ptr<ZelSprite> FirstSprite(const std::string& path) {
  auto sprites = SpritesFromSvg(LoadSvgAsset(path, 0.5f, 0.5f).get(), 1, "");
  if (sprites.empty()) return nullptr;
  return std::move(sprites.front());
}

std::string Lower(std::string text) {
  for (char& c : text) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  return text;
}

}  // namespace

std::optional<float> ContactDustIntensity(float speed) {
  // Dust starts above a speed of about 2.24, the root of 5. The negated test also turns away NaN.
  if (!(speed * speed > 5.0f)) return std::nullopt;
  // The natural logarithm passes the floor of 0.4 only above a speed of about 7.46. Speed 5 gives
  // log 1 = 0 and so 0.4, while speed 20 gives about 1.39.
  return std::max(0.4f, std::log(speed / 5.0f));
}

DishParticleEffects::DishParticleEffects(ZelCanvas& canvas, ZelParticleManager& particles, const SharedObjects& objects)
    : canvas_(canvas), particles_(particles), objects_(objects) {
  struct Row {
    const char* name;
    bool dust;
    const char* drawing;
    float intensity;
  };
  // Emit lowers the name it is given before the lookup, so names in this table must be in lower
  // case.
  const Row rows[] = {{"dust", true, "gfx/effects/dust.svg", 0.8f},
                      {"bubble", false, "gfx/effects/bubble.svg", 1.5f},
                      {"gib", true, "gfx/effects/dust.svg", 0.8f}};
  DrawLayer* main = canvas_.FindLayer("main");
  for (const Row& row : rows) {
    std::unique_ptr<ZelParticleEmitter> e;
    if (row.dust) {
      e = std::make_unique<EmitterDust>();
    } else {
      e = std::make_unique<EmitterBubbles>();
    }
    // The sprite is null when the drawing yields none, and it is destroyed at the end of this pass
    // of the loop.
    auto sprite = FirstSprite(row.drawing);
    e->Init(sprite.get(), main, 1, 100);
    e->active = false;  // emits only when asked
    // This intensity is only a starting value, as Emit configures the emitter again before each
    // burst.
    e->Configure(row.intensity);
    e->SetManager(&particles_);
    emitters_[row.name] = std::move(e);
  }
}

DishParticleEffects::~DishParticleEffects() = default;

ZelParticleEmitter* DishParticleEffects::Find(const std::string& name) const {
  auto it = emitters_.find(name);
  return it == emitters_.end() ? nullptr : it->second.get();
}

void DishParticleEffects::Emit(const std::string& name, const Vector2& position, b2Body* sourceBody, float intensity) {
  ZelParticleEmitter* e = Find(Lower(name));
  // Without its drawing an effect would only make invisible particles.
  if (e == nullptr || e->templateJson.is_null()) return;
  // The particles drift with a hundredth of the source body's velocity, or with a default vector
  // when there is no body.
  e->velocity = sourceBody != nullptr ? CopyVector2(sourceBody->GetLinearVelocity()).ScaledCopy(0.01f) : Vector2();
  e->position = position;
  e->Configure(intensity);
  e->Burst();
}

void DishParticleEffects::ClickBubble(DishEngine& dish) {
  const Cursor* cursor = objects_.cursor;
  // No bubble appears when the cursor is already marked as used or the dish stands still.
  if (cursor == nullptr || cursor->used > 0 || dish.Speed() <= 0.0f) return;
  if (!cursor->left.hit && !cursor->right.hit) return;
  const Vec2f mouse = canvas_.MouseOnLayer("main");
  Emit("bubble", {mouse.x, mouse.y}, nullptr, 0.5f);
}

void DishParticleEffects::EmitContactDust(DishEngine& dish) {
  // The timer is updated before any return, so it also advances on calls that raise no dust.
  dish.dustTimer.Update();
  if (dish.dustTimer.remaining > 0 || !dish.contactListener) return;
  const DrawLayer* main = canvas_.FindLayer("main");
  if (main == nullptr) return;
  const ContactListener& listener = *dish.contactListener;
  const ContactManager* manager = dish.physics ? dish.physics->contactManager.get() : nullptr;
  if (manager == nullptr) return;
  for (const ContactRecord& contact : listener.touching) {
    // Between steps (paused, or frames without a step) a body may have gone
    // with its fixtures: only a touch still going on may be read.
    if (!manager->IsLive(contact)) continue;
    if (contact.fixtureA == nullptr || contact.fixtureB == nullptr) continue;
    b2Body* a = contact.fixtureA->GetBody();
    b2Body* b = contact.fixtureB->GetBody();
    b2Body* moving = nullptr;
    // Dust needs at least one body of kind None, and the other one then counts as moving. If both
    // are None, this first test wins and a is taken.
    if (BodyKindOf(b) == BodyKind::None) {
      moving = a;
    } else if (BodyKindOf(a) == BodyKind::None) {
      moving = b;
    }
    if (moving == nullptr) continue;  // both owned (or no body): no dust
    const float speed = moving->GetLinearVelocity().Length();
    const std::optional<float> intensity = ContactDustIntensity(speed);
    if (!intensity) continue;
    const std::optional<Vector2> where = listener.GetContactPosition(contact);
    if (!where) continue;
    const Vec2f s = canvas_.LayerToScreen({where->x, where->y}, *main);
    const Vec2f lo = canvas_.offset;
    const Vec2f& size = canvas_.screenSize;
    // A margin of 50 around the screen keeps bursts just outside the edge. With offset 0 and width
    // 800, x must lie between -50 and 850.
    if (!(lo.x - 50 < s.x && s.x < lo.x + size.x + 50 && lo.y - 50 < s.y && s.y < lo.y + size.y + 50)) continue;
    Emit("dust", *where, moving, *intensity);
    // The loop goes on after the reset, so several contacts can raise dust in one call. The timer
    // is tested only at the top.
    dish.dustTimer.Reset();
  }
}

// The scale is set on the manager itself, so it is not limited to the emitters made here.
void DishParticleEffects::SetTimeScale(float scale) { particles_.timeScale = scale; }

void InstallDishParticleEffects(const SharedObjects& objects) {
  // The lambda holds objects by reference, so they must outlive the registered factory and the
  // effects it makes.
  SetDishPresentationFactory([&objects](ZelCanvas& canvas, ZelParticleManager& particles) {
    DishPresentation made;
    made.effects = std::make_unique<DishParticleEffects>(canvas, particles, objects);
    return made;
  });
}
