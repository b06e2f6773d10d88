#pragma once
#include <memory>
#include <string>

#include "body/BodyKeys.h"
#include "geometry/Vector2.h"

class Biobit;
class Brain;
class CircuitWindow;
class Cursor;
class Ganglion;
class GraphicSprite;
class HexTile;
struct InputButton;
class ZelCanvas;
class ZelGuiGraphic;
class ZelGuiTooltip;

// A tool's tab beside the ganglion: a button with an icon and a tooltip on
// the brain view.
class BrainTab {
 public:
  BrainTab();
  ~BrainTab();

  // The x of every tab on the brain view: beside the grid's right corner.
  static float ColumnX();

  // The tab body at (0, y) (y its centre line) with the icon centred on it.
  void Create(const std::string& iconName, float y);
  // A tooltip 180 wide: title, text and, unless empty, a key hint line.
  void SetTooltip(const std::string& title, const std::string& text, const std::string& hint);
  // Places the tab beside the grid, shows its state and its tooltip; while
  // hovered the brain under it ignores the mouse (the cursor is marked used).
  void Update(ZelCanvas& canvas, bool hasBrain, Cursor& cursor);
  void Draw(ZelCanvas& canvas);
  bool Clicked() const;
  bool Hovered() const;

  std::unique_ptr<ZelGuiGraphic> graphic;  // the tab body
  bool selected = false;                   // its tool is the current tool
  std::unique_ptr<ZelGuiGraphic> icon;
  std::unique_ptr<ZelGuiTooltip> tooltip;
};

// The base of the twelve brain tools. Each tool decides in its Update
// whether it takes the mouse (becomes the circuit window's current tool).
class BrainTool {
 public:
  explicit BrainTool(CircuitWindow& window);
  virtual ~BrainTool();
  BrainTool(const BrainTool&) = delete;
  BrainTool& operator=(const BrainTool&) = delete;

  // Drops any gesture in progress.
  virtual void Deactivate() = 0;
  // Name, tab, images and sounds.
  virtual void Setup() = 0;
  virtual void Update(ZelCanvas& canvas) = 0;
  // The tab, if any.
  virtual void Draw(ZelCanvas& canvas);

  std::unique_ptr<BrainTab> tab;  // none for tools without a tab
  std::string name;               // set by Setup

 protected:
  CircuitWindow& Window() const { return window_; }
  void SetCurrent(BrainTool* tool);
  bool IsCurrent() const;
  Biobit* GetHoveredBiobit() const;
  HexTile* GetHoveredTile() const;
  Brain* GetBrain() const;
  Ganglion* GetGanglion() const;
  // The level lets the player edit the brain ("edit_brain").
  bool EditAllowed() const;
  // A click on the tab makes the tool current; the tab shows whether it is.
  void RunTabProtocol(ZelCanvas& canvas);
  // A tab or a tile is under the mouse.
  bool PointerWanted() const;
  // The pointer image on "hud": its top-left corner at `at` (whole pixels),
  // or centred there; scale and shade as given.
  static void DrawPointer(ZelCanvas& canvas, GraphicSprite& image, Vector2 at, bool centred, float scale, float shade);
  // The mouse on the screen and on "brainhud".
  Vector2 Mouse() const;
  Vector2 MouseOnBrain() const;
  // The buttons of the cursor the circuit window reads.
  bool LeftPressed() const;
  bool LeftReleased() const;
  bool LeftHeld() const;
  bool RightPressed() const;

 private:
  bool Button(bool InputButton::*flag, bool right) const;

  CircuitWindow& window_;
};

// Keys as the tools read them.
bool KeyHit(int code);
// KeyHeld comes from the body layer's keys.
