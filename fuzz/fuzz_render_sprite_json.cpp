// Feeds arbitrary bytes to the sprite JSON reader: a list or one sprite, its
// behaviours attached by name, a few ticks of updates and draws into a layer,
// then written back and read again. Images are looked for in a data folder
// that does not exist, so every one loads as missing.
#include <cstddef>
#include <cstdint>
#include <memory>
#include <string_view>

#include "app/files/Assets.h"
#include "app/time/MilliClock.h"
#include "app/time/TimeKeeper.h"
#include "app/SharedObjects.h"
#include "platform/files/Files.h"
#include "platform/data/Json.h"
#include "platform/Random.h"
#include "render/DrawLayer.h"
#include "render/sprites/SpriteBehavior.h"
#include "render/sprites/SpriteJson.h"

namespace {
struct StepClock : MilliClock {
  int64_t now = 1000;
  int64_t NowMs() const override { return now; }
};

void Exercise(std::vector<std::unique_ptr<ZelSprite>>& sprites, StepClock& clock, DrawLayer& layer) {
  for (auto& s : sprites) LoadBehaviorsFromJson(*s);
  for (int tick = 0; tick < 3; ++tick) {
    clock.now += 33;
    Shared().timeKeeper->Tick();
    layer.Reset();
    for (auto& s : sprites) s->Draw(&layer);
  }
}
}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  static StepClock clock;
  static TimeKeeper keeper(clock);
  if (!Shared().timeKeeper) {
    Shared().timeKeeper = &keeper;
    Files::SetDataRoot("/nonexistent/dendrell-fuzz-data/");
  }
  // Each input starts from empty caches, so the names it makes up do not pile up.
  ClearImageCache();
  GameRandom::SetSeed(1234);
  Json::ParseResult r = Json::Parse(std::string_view(reinterpret_cast<const char*>(data), size));
  if (!r.Ok()) return 0;
  const nlohmann::ordered_json doc(r.value);
  std::vector<std::unique_ptr<ZelSprite>> sprites;
  if (doc.is_array()) {
    sprites = SpritesFromJson(doc);
  } else if (auto one = SpriteFromJson(doc)) {
    sprites.push_back(std::move(one));
  }
  DrawLayer layer;
  Exercise(sprites, clock, layer);
  const nlohmann::ordered_json written = SpritesToJson(sprites);
  auto again = SpritesFromJson(written);
  Exercise(again, clock, layer);
  (void)Json::Serialize(nlohmann::json(SpritesToJson(again)));
  return 0;
}
