/*
 * Supplies the main menu with its world map. A maker kept in the application state builds the map
 * when one is installed; otherwise a small map with a line of text and an editor button is used.
 * The choice is made at each MakeWorldMap call, so a maker has to be installed before the menu
 * asks for its map.
 */
#include "gui/title/MainMenuWorldMap.h"

#include "app/AppState.h"
#include "app/FontNames.h"
#include "app/Options.h"
#include "app/SharedObjects.h"
#include "gui/title/MainMenuWindow.h"
#include "gui/widgets/ZelGuiButton.h"
#include "gui/widgets/ZelGuiLabel.h"
#include "gui/widgets/ZelGuiShape.h"

namespace {

// A world map without levels, until the levels code has one: a line saying so and the
// Room Editor button.
class NullWorldMap : public IWorldMap {
 public:
  explicit NullWorldMap(MainMenuWindow& menu) : menu_(menu) {}
  bool Loaded() const override { return loaded_; }
  int OpenLayers() const override { return 1; }
  void UpdateLoading() override {
    // Guards against a second call, which would initialise the widgets and put them on the list
    // again.
    if (loaded_) return;
    note_.Init("( the world map of levels comes later )", FontName::kRegular, 0, 0, &list_);
    note_.centred = true;
    note_.alignment = 2;
    note_.SetAnchor(6, 6, 0);
    editor_.Init(0, 60, 240, 40, 0, &list_);
    editor_.centred = true;
    editor_.SetAnchor(6, 6, 0);
    editor_.AddButton(true);
    editor_.button->InitDefaultSounds();
    editor_.colour = ZelColor(1, 1, 1, 0.15f);
    editor_.SetLabel(editor_.Make<ZelGuiLabel>()->Init("ROOM EDITOR", FontName::kPixel, 0, 0));
    loaded_ = true;
  }
  void Update(ZelCanvas& canvas) override {
    // Read again on each update, so a changed setting shows at once; without settings the button
    // is hidden.
    editor_.shown = Shared().options && Shared().options->GetBool("enable_map_editor");
    UpdateGuiList(canvas, list_);
    if (editor_.shown && editor_.button->clicked) menu_.OpenMapEditor();
  }
  void Draw(ZelCanvas& canvas) override { DrawGuiList("hud", canvas, list_); }
  void StartZoomAt() override {}
  void ZoomOut() override {}

 private:
  MainMenuWindow& menu_;
  bool loaded_ = false;
  GuiList list_;
  ZelGuiLabel note_;
  ZelGuiShape editor_;
};

struct InstalledWorldMapMaker {
  static constexpr SharedSlot kSlot = SharedSlot::kWorldMapMaker;
  WorldMapMaker make;
};

// The maker lives in the application state, so appState must exist before any of the functions
// below is called.
WorldMapMaker& Maker() { return appState->Owned<InstalledWorldMapMaker>().make; }

}  // namespace

void SetWorldMapMaker(WorldMapMaker maker) { Maker() = std::move(maker); }

bool HasWorldMapMaker() { return static_cast<bool>(Maker()); }

std::unique_ptr<IWorldMap> MakeWorldMap(MainMenuWindow& menu) {
  // An empty function counts as no maker.
  if (Maker()) return Maker()(menu);
  return std::make_unique<NullWorldMap>(menu);
}
