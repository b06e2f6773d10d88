#include "gui/title/MainMenuWorldMap.h"

#include "app/AppState.h"
#include "platform/Fatal.h"

namespace {

struct InstalledWorldMapMaker {
  static constexpr SharedSlot kSlot = SharedSlot::kWorldMapMaker;
  WorldMapMaker make;
};

WorldMapMaker& Maker() { return appState->Owned<InstalledWorldMapMaker>().make; }

}  // namespace

void SetWorldMapMaker(WorldMapMaker maker) { Maker() = std::move(maker); }

bool HasWorldMapMaker() { return static_cast<bool>(Maker()); }

std::unique_ptr<IWorldMap> MakeWorldMap(MainMenuWindow& menu) {
  if (!Maker()) Fatal("ERROR: no world map is installed");
  return Maker()(menu);
}
