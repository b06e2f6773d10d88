#pragma once
#include <array>
#include <memory>
#include <string>
#include <vector>

#include "app/AppState.h"
#include "app/SharedObjects.h"
#include "app/time/Timer.h"
#include "geometry/Vector2.h"
#include "gui/GuiList.h"

class DrawLayer;
class ZelCanvas;
class ZelGuiGraphic;
class ZelGuiShape;

// What the title animation reads, each read when used: the settings of
// the shared objects (trans_pride's colours) and the shared pulses (its
// clouds and creature sway).
struct MainMenuAnimReads {
  MainMenuAnimReads(const SharedObjects& objects, PulseReads pulses = {}) : objects(objects), pulses(pulses) {}
  const SharedObjects& objects;
  PulseReads pulses;
};

// The animated picture behind the title screen: an island at sunset under
// drifting clouds, with the logo (an egg on it, a creature on the egg) and
// the title image below it. Built from GUI images placed by the anchored
// layout and moved every update by the pulse timers and a slow swing timer
// of its own. The main menu hangs its "play" button on the logo, counts a
// click on the logo as "play", and hides the title or the logo in some
// states. With the "trans_pride" setting the egg, clouds and sunset get
// extra colour.
class MainMenuAnim {
 public:
  static constexpr const char* kFolder = "gfx/unsheeted/islandanim/";
  static constexpr int kCloudCount = 5;
  // The shades' width at scale 1. Their pictures are the same along each
  // row, so the files hold a narrow strip (quick to load) that is widened
  // to this.
  static constexpr float kShadeWidth = 2560;

  explicit MainMenuAnim(MainMenuAnimReads reads);
  ~MainMenuAnim();
  MainMenuAnim(const MainMenuAnim&) = delete;
  MainMenuAnim& operator=(const MainMenuAnim&) = delete;

  // Creates and places every element, in drawing order.
  void Build();
  // The animation of this update, then the elements' layout and fades.
  void Update(ZelCanvas& canvas);
  // Every element in list order, then the "trans_pride" extras.
  void Draw(DrawLayer& layer);

  // The island's scale for a screen width: 0.92 of the width over the
  // island's own width, or 1 when the island picture is missing (width 0).
  float IslandScaleFor(float screenWidth) const;
  // The shades are the water under the band and are drawn at their own
  // size, which covers windows up to 2560 x 1440; a larger window scales
  // them up just enough to reach its sides and bottom.
  void CoverWithShades(const Vector2& screen);

  // The logo ("logo_quillon.png", clickable) and the title image below it;
  // the menu shows and hides them.
  ZelGuiGraphic* Logo() const { return logo_; }
  ZelGuiGraphic* Title() const { return title_; }
  // The egg on the logo and the creature on the egg.
  ZelGuiGraphic* Egg() const { return egg_; }
  ZelGuiGraphic* Creature() const { return creature_; }
  // Every element, in drawing order.
  const GuiList& Elements() const { return elements_; }
  ZelGuiGraphic* Island() const { return island_; }
  // The island picture's own width, and the scales Build and the update
  // chose for the island (with the sunset and clouds) and for the logo
  // (with the egg, the creature and the title).
  float IslandWidth() const { return islandWidth_; }
  float IslandScale() const { return islandScale_; }
  float LogoScale() const { return logoScale_; }
  // 50 s, repeating: the logo's swing.
  const Timer& SwingTimer() const { return swingTimer_; }
  Timer& SwingTimer() { return swingTimer_; }

 private:
  ZelGuiGraphic* Picture(const std::string& name, float x, float y, float scale, bool join);
  bool PrideOn() const;
  std::vector<std::unique_ptr<ZelGuiGraphic>> owned_;
  std::unique_ptr<ZelGuiShape> ownedBand_;
  ZelGuiGraphic* logo_ = nullptr;      // "logo_quillon.png"; clickable
  ZelGuiGraphic* title_ = nullptr;     // "title.png", below the logo
  float bandFraction_ = 0.2f;          // the top band's share of the screen height
  GuiList elements_;                   // every element, in drawing order
  ZelGuiShape* band_ = nullptr;        // the coloured band along the top
  ZelGuiGraphic* island_ = nullptr;    // "island.png"
  float islandWidth_ = 0;              // the island picture's own width
  float islandWidthFraction_ = 0.92f;  // share of the screen width the island spans
  float islandScale_ = 1;              // scale of the island, the sunset and the clouds
  ZelGuiGraphic* shadeTop_ = nullptr;
  ZelGuiGraphic* shadeBottom_ = nullptr;
  ZelGuiGraphic* sunset_ = nullptr;
  std::array<ZelGuiGraphic*, kCloudCount> clouds_{};
  ZelGuiGraphic* islandShadow_ = nullptr;
  Timer swingTimer_;                   // 50 s, repeating: the logo's swing
  float logoScale_ = 1;                // scale of the logo, egg, creature and title
  ZelGuiGraphic* egg_ = nullptr;       // "logo_egg.png", on the logo
  ZelGuiGraphic* creature_ = nullptr;  // "logo_creature.png", on the egg
  MainMenuAnimReads reads_;
};
