/*
 * Holds what is built into a dish besides its bodies, and draws it from two lists: sprites on
 * persistent layers through DrawStatic, the other sprites and then the lights through Draw.
 * Finished sprites, lights and currents are marked first and erased later, in a draw or in Update.
 * Currents are destroyed through the dish, so a dish that is set must outlive the room.
 */
#include "world/rooms/Room.h"

#include <algorithm>

#include "app/Log.h"
#include "geometry/IndexedPolygon.h"
#include "render/LayerCanvas.h"
#include "body/dish/DishEngine.h"
#include "platform/data/Numbers.h"
#include "render/DrawLayer.h"

namespace {
// Draws the sprites of the list and drops those marked removed.
void DrawSpriteList(std::vector<std::unique_ptr<ZelSprite>>& sprites) {
  std::erase_if(sprites, [](const std::unique_ptr<ZelSprite>& s) { return s->IsRemoved(); });
  for (auto& sprite : sprites) sprite->Draw(nullptr, true);
}
}  // namespace

Room::Room() = default;

Room::~Room() {
  // Sensors belong to the dish's world; let go of them while it still stands.
  for (auto& current : waterCurrents) {
    if (dish != nullptr && !current->destroyed) current->Destroy(*dish);
  }
}

void Room::AddSprite(std::unique_ptr<ZelSprite> sprite, bool atStart) {
  if (!sprite) return;
  if (ErrorIf(sprite->layer == nullptr, "Attempting to add sprite to room without having set its layer!")) return;
  auto& list = sprite->layer->persistent ? staticSprites : dynamicSprites;
  if (atStart) {
    list.insert(list.begin(), std::move(sprite));
  } else {
    list.push_back(std::move(sprite));
  }
}

void Room::SortSprites() {
  std::stable_sort(dynamicSprites.begin(), dynamicSprites.end(),
                   [](const std::unique_ptr<ZelSprite>& a, const std::unique_ptr<ZelSprite>& b) {
                     // Whole numbers make near-equal heights a tie: 12.3401 and 12.3404 both
                     // become 12340. The stable sort then leaves such sprites in their order, so
                     // they do not swap places from one sort to the next.
                     return ToIntChecked(a->y * 1000.0f) < ToIntChecked(b->y * 1000.0f);
                   });
}

void Room::Draw() {
  DrawSpriteList(dynamicSprites);
  DrawLayer* main = services.canvas != nullptr ? services.canvas->FindLayer("main") : nullptr;
  for (RoomLight& held : lights) held.light->Draw(held.layer != nullptr ? held.layer : main, held.position, 0, 1);
}

void Room::DrawStatic() { DrawSpriteList(staticSprites); }

Vector2 Room::GetMarker(const std::string& name) const {
  auto found = markers.find(name);
  if (found == markers.end()) {
    Log("Failed to find marker '" + name + "'");
    return Vector2();
  }
  return found->second;
}

void Room::SetMarker(const std::string& name, const Vector2& position) { markers[name] = position; }

Vector2 Room::NearestOpenSite(const Vector2& point) const {
  // Half of 50 pixels a unit gives the middle in pixels: a 20 by 10 room starts from (500, 250).
  // The negative best means no site was seen yet; squared distances order the sites as well as
  // true ones, and a tie keeps the earlier site.
  Vector2 nearest = size.ScaledCopy(kCellPixels * 0.5f);
  float best = -1.0f;
  for (const Vector2& site : openSites) {
    const float dx = site.x - point.x, dy = site.y - point.y;
    const float d = dx * dx + dy * dy;
    if (best < 0.0f || d < best) {
      best = d;
      nearest = site;
    }
  }
  return nearest;
}

bool Room::InRock(const Vector2& point) const {
  return std::any_of(rockCells.begin(), rockCells.end(),
                     [&](const std::vector<Vector2>& cell) { return PointInConvexPolygon(point, cell); });
}

void Room::Clear() {
  EmptyContents();
  // The currents stay in the list until Update erases them, so the indexes and pointers CurrentAt
  // gives hold until then.
  for (auto& current : waterCurrents) {
    if (dish != nullptr) {
      current->Destroy(*dish);
    } else {
      current->destroyed = true;
    }
  }
}

void Room::Update() {
  // Ticking comes first, so a light that expires in this tick is dropped in the same update and
  // not drawn again.
  for (RoomLight& held : lights) held.light->Tick();
  std::erase_if(lights, [](const RoomLight& held) { return held.light->expired; });
  waterCurrents.erase(std::remove_if(waterCurrents.begin(), waterCurrents.end(),
                                     [](const std::unique_ptr<WaterCurrent>& c) { return c->destroyed; }),
                      waterCurrents.end());
}

// Leaves the currents, the size and the dish alone; Clear adds the currents.
void Room::EmptyContents() {
  staticSprites.clear();
  dynamicSprites.clear();
  lights.clear();
  markers.clear();
  openSites.clear();
  rockCells.clear();
}

IWaterCurrent* Room::CurrentAt(int index) {
  if (index < 0 || index >= CurrentCount()) return nullptr;
  return waterCurrents[static_cast<size_t>(index)].get();
}
