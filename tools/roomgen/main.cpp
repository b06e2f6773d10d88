// roomgen WIDTH HEIGHT SEED [--marker NAME X Y]... [--stamp NAME]...
//         [--tile NAME TILESET X Y]... [--current X,Y,W,X,Y,W...]...
//         [--indent N]
//
// Generates a room of WIDTH x HEIGHT cells (6 to 256) from the shared random
// generator seeded with SEED and writes it as room JSON on standard output.
// Markers, tiles and currents are in world units (50 per cell); a current is its
// points as x, y, width triples. Exit code 2 for a usage error.
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <sstream>
#include <string>
#include <vector>

#include "platform/data/Json.h"
#include "platform/Random.h"
#include "world/rooms/RoomGenerator.h"

namespace {

int Usage() {
  std::fputs(
      "usage: roomgen WIDTH HEIGHT SEED [--marker NAME X Y]... [--stamp NAME]...\n"
      "               [--tile NAME TILESET X Y]... [--current X,Y,W,X,Y,W...]...\n"
      "               [--indent N]\n",
      stderr);
  return 2;
}

bool ParseLong(const char* text, long long low, long long high, long long& out) {
  char* end = nullptr;
  out = std::strtoll(text, &end, 10);
  return end != text && *end == '\0' && out >= low && out <= high;
}

bool ParseFloat(const std::string& text, float& out) {
  char* end = nullptr;
  out = std::strtof(text.c_str(), &end);
  return !text.empty() && end == text.c_str() + text.size();
}

bool ParseCurrent(const std::string& text, RoomWaterCurrent& current) {
  std::vector<float> numbers;
  std::stringstream in(text);
  std::string item;
  while (std::getline(in, item, ',')) {
    float v = 0;
    if (!ParseFloat(item, v)) return false;
    numbers.push_back(v);
  }
  if (numbers.empty() || numbers.size() % 3 != 0) return false;
  for (size_t i = 0; i < numbers.size(); i += 3) {
    current.points.push_back(std::make_unique<WaterCurrentPoint>());
    current.points.back()->Set(Vector2(numbers[i], numbers[i + 1]), numbers[i + 2]);
  }
  return true;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc < 4) return Usage();
  long long width = 0, height = 0, seed = 0, indent = -1;
  if (!ParseLong(argv[1], 6, RoomGenerator::kMaxSideCells, width) ||
      !ParseLong(argv[2], 6, RoomGenerator::kMaxSideCells, height) || !ParseLong(argv[3], 0, 4294967295LL, seed))
    return Usage();

  std::vector<RoomMarker> markers;
  std::vector<std::string> stamps;
  struct TileSpec {
    std::string name, tileset;
    Vector2 position;
  };
  std::vector<TileSpec> tiles;
  std::vector<std::unique_ptr<RoomWaterCurrent>> currents;
  for (int i = 4; i < argc; ++i) {
    std::string arg = argv[i];
    if (arg == "--marker" && i + 3 < argc) {
      float x = 0, y = 0;
      if (!ParseFloat(argv[i + 2], x) || !ParseFloat(argv[i + 3], y)) return Usage();
      markers.push_back(RoomMarker().Init(argv[i + 1], Vector2(x, y)));
      i += 3;
    } else if (arg == "--tile" && i + 4 < argc) {
      float x = 0, y = 0;
      if (!ParseFloat(argv[i + 3], x) || !ParseFloat(argv[i + 4], y)) return Usage();
      tiles.push_back({argv[i + 1], argv[i + 2], Vector2(x, y)});
      i += 4;
    } else if (arg == "--stamp" && i + 1 < argc) {
      stamps.push_back(argv[++i]);
    } else if (arg == "--current" && i + 1 < argc) {
      auto current = RoomWaterCurrent::New();
      if (!ParseCurrent(argv[++i], *current)) return Usage();
      currents.push_back(std::move(current));
    } else if (arg == "--indent" && i + 1 < argc) {
      if (!ParseLong(argv[++i], 0, 8, indent)) return Usage();
    } else {
      return Usage();
    }
  }

  // The generator logs through the game print on standard output; the room
  // is the product there, so the log goes to standard error.
  std::fflush(stdout);
  int product = dup(1);
  if (product < 0 || dup2(2, 1) < 0) return 2;

  GameRandom::SetSeed(static_cast<uint32_t>(seed));
  auto room = RoomGenerator::Generate(Vector2(static_cast<float>(width), static_cast<float>(height)));
  for (const RoomMarker& marker : markers) room->markers[marker.name] = marker;
  room->stamps = stamps;
  // After the room, so that their ids follow from the seed too.
  for (const TileSpec& tile : tiles) room->tiles.push_back(RoomTile::Create(tile.name, tile.tileset, tile.position));
  for (auto& current : currents) room->currents.push_back(std::move(current));
  std::string text = Json::Serialize(room->ToJson(), static_cast<int>(indent)) + "\n";

  std::fflush(stdout);
  FILE* out = fdopen(product, "w");
  if (!out) return 2;
  bool ok = std::fwrite(text.data(), 1, text.size(), out) == text.size();
  ok = std::fclose(out) == 0 && ok;
  return ok ? 0 : 1;
}
