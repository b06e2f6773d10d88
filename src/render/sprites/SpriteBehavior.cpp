/*
 * Creates behaviours by name and reads and fills their named parameters. A table pairs each name
 * with a function that builds the class; the sprite loader looks up the sprite's names one by one
 * and hands each behaviour made to AddBehavior.
 */
#include "render/sprites/SpriteBehavior.h"

#include <cmath>
#include <functional>
#include <utility>

#include "platform/Random.h"
#include "render/sprites/SpriteBehaviors.h"
#include "render/sprites/ZelSprite.h"

// A random whole degree, so sprites with the same behaviour do not swing in step.
SpriteBehavior::SpriteBehavior() : phase(std::floor(GameRandom::Range(0, 360))) {}
SpriteBehavior::~SpriteBehavior() = default;

float SpriteBehavior::Param(const std::string& key) const {
  auto it = params.find(key);
  // A stored 0 and a missing key look alike here; HasParam tells them apart.
  return it == params.end() ? 0.0f : it->second;
}

// try_emplace leaves an existing value alone, so one set before attaching wins over the default.
void SpriteBehavior::DefaultParam(const std::string& key, float value) { params.try_emplace(key, value); }

namespace {
template <class T>
std::unique_ptr<SpriteBehavior> Make() {
  return std::make_unique<T>();
}
// In the order the names are matched.
const std::pair<const char*, std::unique_ptr<SpriteBehavior> (*)()> kBehaviors[] = {
    {"growfrom", Make<SpriteBehaviorGrowFrom>},     {"shrinkto", Make<SpriteBehaviorShrinkTo>},
    {"heartbeat", Make<SpriteBehaviorHeartbeat>},   {"kelpdrift", Make<SpriteBehaviorKelpdrift>},
    {"bubble", Make<SpriteBehaviorBubble>},         {"bubblewiggle", Make<SpriteBehaviorBubblewiggle>},
    {"ephemeral", Make<SpriteBehaviorEphemeral>},   {"tint", Make<SpriteBehaviorTint>},
    {"scale", Make<SpriteBehaviorScale>},           {"delay", Make<SpriteBehaviorDelay>},
    {"faedrift", Make<SpriteBehaviorFaedrift>},     {"faecircle", Make<SpriteBehaviorFaecircle>},
    {"pointdrift", Make<SpriteBehaviorPointdrift>}, {"burrcreatures", Make<SpriteBehaviorBurrcreatures>},
    {"smoothburr", Make<SpriteBehaviorSmoothburr>}, {"lightdrift", Make<SpriteBehaviorLightdrift>},
    {"spinrandom", Make<SpriteBehaviorSpin>},       {"spinleft", Make<SpriteBehaviorSpin>},
    {"spinright", Make<SpriteBehaviorSpin>},
};
}  // namespace

std::unique_ptr<SpriteBehavior> SpriteBehaviorFromName(const std::string& name) {
  for (const auto& [key, make] : kBehaviors) {
    if (name == key) {
      auto b = make();
      // Needed beyond labelling: the three spin names share one class, which picks its direction
      // by this field.
      b->name = name;
      return b;
    }
  }
  return nullptr;
}

void LoadBehaviorsFromJson(ZelSprite& sprite) {
  for (const std::string& name : sprite.BehaviorNames()) {
    if (auto b = SpriteBehaviorFromName(name)) sprite.AddBehavior(std::move(b));
  }
}
