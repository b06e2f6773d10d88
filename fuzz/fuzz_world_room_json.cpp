// Feeds arbitrary bytes to the room reader, then writes and reads the room
// twice more: the first write normalises (lower-cased markers, only currents
// that make sections, sites on whole units), so the last two readings must
// agree on everything they hold; their cell order may differ.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <map>
#include <string>
#include <tuple>
#include <vector>

#include "geometry/VoronoiPolygon.h"
#include "platform/Numbers.h"
#include "world/RoomGenerator.h"

namespace {

using Flags = std::tuple<bool, bool, bool, bool>;

void Check(bool ok) {
  if (!ok) std::abort();
}

std::map<std::pair<int, int>, Flags> FlagsBySite(const RoomGenerator& room) {
  std::map<std::pair<int, int>, Flags> out;
  for (const VoronoiPolygon* c : room.cells)
    out[{WholeUnits(c->site.x), WholeUnits(c->site.y)}] = {c->fill, c->back, c->fore, c->border};
  return out;
}

bool SameVector(const Vector2& a, const Vector2& b) { return a.x == b.x && a.y == b.y; }

void CheckAgree(const RoomGenerator& a, const RoomGenerator& b) {
  Check(a.markers.size() == b.markers.size());
  for (auto ia = a.markers.begin(), ib = b.markers.begin(); ia != a.markers.end(); ++ia, ++ib)
    Check(ia->first == ib->first && SameVector(ia->second.position, ib->second.position));
  Check(a.stamps == b.stamps);
  Check(a.tiles.size() == b.tiles.size());
  for (size_t i = 0; i < a.tiles.size(); ++i)
    Check(a.tiles[i]->tileName == b.tiles[i]->tileName && a.tiles[i]->tilesetName == b.tiles[i]->tilesetName &&
          SameVector(a.tiles[i]->position, b.tiles[i]->position));
  Check(a.creatures.size() == b.creatures.size());
  for (size_t i = 0; i < a.creatures.size(); ++i)
    Check(a.creatures[i]->name == b.creatures[i]->name && a.creatures[i]->egg == b.creatures[i]->egg &&
          SameVector(a.creatures[i]->position, b.creatures[i]->position));
  Check(a.currents.size() == b.currents.size());
  for (size_t i = 0; i < a.currents.size(); ++i) {
    Check(a.currents[i]->points.size() == b.currents[i]->points.size());
    for (size_t k = 0; k < a.currents[i]->points.size(); ++k)
      Check(SameVector(a.currents[i]->points[k]->position, b.currents[i]->points[k]->position) &&
            a.currents[i]->points[k]->width == b.currents[i]->points[k]->width);
  }
  // Every cell of the later reading carries the flags of its site in the earlier one.
  auto earlier = FlagsBySite(a);
  for (const auto& [site, flags] : FlagsBySite(b)) {
    auto found = earlier.find(site);
    Check(found != earlier.end() && found->second == flags);
  }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  auto first = RoomGenerator::FromJsonText(std::string(reinterpret_cast<const char*>(data), size));
  if (!first) return 0;
  auto second = RoomGenerator::FromJsonText(first->ToJsonText());
  Check(second != nullptr);
  auto third = RoomGenerator::FromJsonText(second->ToJsonText());
  Check(third != nullptr);
  CheckAgree(*second, *third);
  return 0;
}
