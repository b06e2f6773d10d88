#pragma once
// The text of the largest room file the room reader takes whole: the most
// cells a side and in all (jittered sites, a third of them rock), the most
// currents, each of the most points, zigzagging across the room, and, where
// named, the most tiles, creatures and stamps (all of the one kind named,
// spread over the room).
#include <cstdint>
#include <string>

#include "world/rooms/RoomGenerator.h"

inline std::string RoomTextAtCaps(const std::string& tileSet = "", const std::string& tile = "",
                                  const std::string& creature = "", const std::string& stamp = "") {
  const int side = RoomGenerator::kMaxSideCells, grid = 64;  // grid x grid sites
  static_assert(64 * 64 == RoomGenerator::kMaxSites);
  const int spacing = side * 50 / grid;
  std::string polygon = "[";
  uint32_t jitter = 1;
  for (int i = 0; i < RoomGenerator::kMaxSites; ++i) {
    jitter = jitter * 1103515245u + 12345u;
    const int x = (i % grid) * spacing + 20 + static_cast<int>((jitter >> 16) % static_cast<uint32_t>(spacing - 40));
    const int y = (i / grid) * spacing + 20 + static_cast<int>((jitter >> 8) % static_cast<uint32_t>(spacing - 40));
    polygon += (i ? ",{\"x\":" : "{\"x\":") + std::to_string(x) + ",\"y\":" + std::to_string(y) +
               (i % 3 == 0 ? ",\"fill\":true}" : "}");
  }
  polygon += "]";
  std::string currents = "[";
  for (int c = 0; c < RoomGenerator::kMaxCurrents; ++c) {
    currents += c ? ",[" : "[";
    for (int p = 0; p < RoomWaterCurrent::kMaxPoints; ++p)
      currents += (p ? "," : "") + std::to_string(25 + p * 50) + "," + std::to_string(100 + c * 200 + (p % 2) * 60) +
                  "," + std::to_string(30 + p % 3 * 10);
    currents += "]";
  }
  currents += "]";
  auto spread = [&](int count, const std::string& object) {
    std::string list = "[";
    for (int i = 0; i < count; ++i)
      list += (i ? ",{" : "{") + object + "\"x\":" + std::to_string(30 + i * 97 % (side * 50 - 60)) +
              ",\"y\":" + std::to_string(30 + i * 61 % (side * 50 - 60)) + "}";
    return list + "]";
  };
  const std::string tiles =
      tile.empty() ? "[]" : spread(RoomGenerator::kMaxTiles, "\"set\":\"" + tileSet + "\",\"tile\":\"" + tile + "\",");
  const std::string creatures =
      creature.empty() ? "[]" : spread(RoomGenerator::kMaxCreatures, "\"name\":\"" + creature + "\",");
  std::string stamps = "[";
  for (int i = 0; !stamp.empty() && i < RoomGenerator::kMaxStamps; ++i) stamps += (i ? ",\"" : "\"") + stamp + "\"";
  stamps += "]";
  return "[{\"wid\":" + std::to_string(side) + ",\"het\":" + std::to_string(side) +
         ",\"enclosed\":true,\"polygon\":" + polygon + ",\"currents\":" + currents + ",\"tiles\":" + tiles +
         ",\"creature\":" + creatures + ",\"stamp\":" + stamps + "}]";
}
