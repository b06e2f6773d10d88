// Room files of any bytes, built with bodies into a headless live dish with
// the shipped tilesets and stamps, then stepped and cleared. Nothing may
// crash, trip a physics assertion, leak or end the game.
#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>

#include "../tools/creaturecheck/HeadlessDish.h"
#include "WorldFuzzSetup.h"
#include "platform/Random.h"
#include "script/memory/GcObject.h"
#include "world/rooms/Room.h"
#include "world/rooms/RoomBuilder.h"
#include "world/rooms/RoomGenerator.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  UseShippedWorld();
  GameRandom::SetSeed(1);
  auto description = RoomGenerator::FromJsonText(std::string(reinterpret_cast<const char*>(data), size));
  if (!description) return 0;
  {
    HeadlessDish headless;  // outlives the room, whose currents it holds
    std::unique_ptr<Room> room = BuildRoom(*description, headless.dish, true);
    headless.Run(10);
    headless.dish.Clear();
    headless.Run(1);
  }
  VMHeap::Collect();
  return 0;
}
