// Any text as the document an egg holds: the egg is made in a headless live
// dish with the shipped "game" tileset and hatched at once, the hatchling
// (if any) lives a few steps. Nothing may crash, leak or end the game.
#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>

#include "../tools/creaturecheck/HeadlessDish.h"
#include "WorldFuzzSetup.h"
#include "platform/Random.h"
#include "script/memory/GcObject.h"
#include "world/items/ItemTypes.h"
#include "world/rooms/Room.h"
#include "world/rooms/RoomBuilder.h"
#include "world/rooms/RoomGenerator.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  static std::unique_ptr<RoomGenerator> description = [] {
    UseShippedWorld();
    GameRandom::SetSeed(1);
    return RoomGenerator::Generate({8, 8});
  }();
  const std::string text(reinterpret_cast<const char*>(data), size);
  {
    HeadlessDish headless;
    std::unique_ptr<Room> room = BuildRoom(*description, headless.dish, true);
    if (ItemEgg* egg = ItemEgg::FromJsonText(headless.dish, {200, 200}, text, false)) egg->Hatch();
    headless.Run(5);
    headless.dish.Clear();
    headless.Run(1);
  }
  VMHeap::Collect();
  return 0;
}
