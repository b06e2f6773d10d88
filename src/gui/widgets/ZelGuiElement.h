#pragma once
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "geometry/Vector2.h"
#include "geometry/ZelColor.h"

class DrawLayer;
class ZelCanvas;
class ZelGuiButton;

// Anchor modes of SetParent and SetAnchor that the panels name.
namespace AnchorMode {
constexpr int kNone = -1;   // the position alone
constexpr int kBefore = 0;  // before the parent's start
constexpr int kAfter = 3;   // past the parent's end
}  // namespace AnchorMode

// How an element eases between shown and hidden.
struct ZelGuiFade {
  int transition = 0;            // 0 fade, 1 slide
  float speed = 0.4f;            // share of the remaining fade per frame factor; >= 1 jumps
  std::optional<Vector2> slide;  // displacement of a sliding element at alpha 0
};

// What an element takes from its parent.
struct ZelGuiInherit {
  bool fromParent = true;  // visibility and alpha combine with the parent's
  bool offset = false;     // copy the parent's non-zero offset
  bool onTop = true;       // become on-top with the parent
};

// The border drawn around an element.
struct ZelGuiBorder {
  ZelColor colour{0.2f, 0.2f, 0.2f, 1};
  int width = 0;       // 0: no border
  bool filled = true;  // filled behind, else an outline
  int shape = 0;       // 0 rectangle, 1 ellipse
};

// The base of every widget: a rectangle laid out each frame relative to a
// parent (or the screen) by per-axis anchors, with an alpha that eases toward
// shown or hidden, an optional border, an optional button that makes it
// clickable, an optional drag, and the name of the canvas layer it is drawn
// on. Owners poll its state and its button's flags; it never calls back.
//
// Ownership: an element may own elements it made (Adopt); parents, list
// entries and children set by owners are plain pointers that the owner keeps
// alive.
class ZelGuiElement {
 public:
  ZelGuiElement();
  virtual ~ZelGuiElement();
  ZelGuiElement(const ZelGuiElement&) = delete;
  ZelGuiElement& operator=(const ZelGuiElement&) = delete;

  // --- Setup ---
  // Parent (nullptr allowed), anchor modes and margin. Mode 6 is the screen
  // centre: factor 0.5 and mode 5 on that axis. Copies the parent's
  // transition and fade snap when inheriting. A parent that is the element
  // or one of its descendants ends the game ("ERROR: I'M MY OWN GRANDPA").
  void SetParent(ZelGuiElement* newParent, int modeX, int modeY, int newMargin);
  // The anchors alone (6 handled as in SetParent).
  void SetAnchor(int modeX, int modeY, int newMargin);
  void SetAnchorModeX(int mode);
  void SetAnchorModeY(int mode);
  // Per-axis factors of the anchor arithmetic (mode 6 sets 0.5 itself).
  void SetAnchorFactor(float x, float y) { anchorFactor_ = {x, y}; }
  void SetAnchorFactorY(float y) { anchorFactor_.y = y; }
  void SetMargin(int newMargin) { margin_ = newMargin; }
  const Vector2& GetAnchorMode() const { return anchorMode_; }
  const Vector2& GetAnchorFactor() const { return anchorFactor_; }
  int GetMargin() const { return margin_; }
  // Margin 0 and mode 6 on both axes: the position is an offset from the
  // screen centre.
  void CentreOnScreen() { SetAnchor(6, 6, 0); }
  // Vertical mode 5: the screen's height.
  void AnchorYToScreen();
  void SetPosition(float x, float y) { position = {x, y}; }
  void SetPositionVector(const Vector2& v) { position = v; }
  // A new button with the default sounds, its highlight flag as given.
  void AddButton(bool highlight);
  // Attaches a button made elsewhere (its missing sounds stay missing).
  void SetButton(std::unique_ptr<ZelGuiButton> newButton);
  void ShowNow();
  // Hidden at once; the button's flags are cleared.
  void HideNow();
  // The target visibility; Update eases the alpha toward it.
  bool IsShown() const { return shown_; }
  void SetShown(bool show) { shown_ = show; }
  // The element's own alpha, before the parent's is combined in.
  float OwnAlpha() const { return alpha_; }
  // The fade jumps to `value` (0..1).
  void SetAlpha(float value) { alpha_ = value; }
  // Layout parent (not owned), or none.
  ZelGuiElement* Parent() const { return parent_; }
  // The parent alone: anchors, margin and the inherited fade stay as they
  // are. Ends the game on a loop as SetParent does.
  void SetParentOnly(ZelGuiElement* newParent);
  // The attached button, or none.
  ZelGuiButton* Button() const { return button_.get(); }
  // A deferral to the top-label list that no draw of the list took up is
  // dropped (for a replay that starts each run from the same state).
  void ForgetTopDeferral() { deferPending_ = false; }

  // Keeps an element alive as long as this one; returns it.
  template <class T>
  T* Adopt(std::unique_ptr<T> child) {
    T* raw = child.get();
    adopted_.push_back(std::move(child));
    return raw;
  }
  template <class T>
  T* Make() {
    return Adopt(std::make_unique<T>());
  }

  // --- Per frame (virtual, in the order subclasses rely on) ---
  virtual bool IsVisible() const;
  virtual float GetAlpha() const;
  // Button, drag, fade, offset and on-top inheritance.
  virtual void Update(ZelCanvas& canvas);
  // The element's own drawing; called by DrawAll only.
  virtual void Draw(DrawLayer& layer) = 0;
  // Border, button highlight, Draw, inside the layer's transform.
  virtual void DrawAll(DrawLayer& layer);

  // --- Layout ---
  // Runs the layout and keeps it in screenPosition.
  Vector2 ComputeScreenPosition();
  // screenPosition freshly computed, less half the size when centred.
  Vector2 GetTopLeft();
  // Where the last layout put the element (before centring).
  const Vector2& LastScreenPosition() const { return screenPosition_; }
  // Alpha this close to 0 or 1 snaps there; inherited from the parent.
  float GetFadeSnap() const { return fadeSnap_; }
  // A draggable element's drag is under way.
  bool IsDragged() const { return grabOffset_.has_value(); }
  // The layer's draw colour and alpha for the element (tint blended in).
  void ApplyColor(DrawLayer& layer);
  // The colour with the tint blended in by the tint's alpha.
  ZelColor TintedColour() const;
  void DrawButtonHighlight(DrawLayer& layer);

  Vector2 size;                   // width, height in layer units
  Vector2 position;               // added last in the layout
  bool centred = false;           // position names the centre
  ZelColor colour;                // draw colour
  std::string layerName = "hud";  // canvas layer drawn and hit-tested on
  Vector2 offset;                 // one-frame displacement, cleared after DrawAll
  ZelColor tint{1, 1, 1, 0};      // blended into colour by its alpha
  bool draggable = false;         // dragged by its button
  bool onTop = false;             // drawn from the top-label list
  ZelGuiFade fade;                // how shown and hidden are eased
  ZelGuiInherit inherit;          // what the element takes from its parent
  ZelGuiBorder border;            // drawn around the element
  std::string tag;                // free text for widgets
  bool flag = false;              // free flag for widgets

 protected:
  // Draw colour for a border, a body or a highlight: rgb and alpha as given.
  static void SetLayerColour(DrawLayer& layer, const ZelColor& c, float alphaValue);
  // On-top deferral shared by labels and graphics: true when the element is
  // queued now and must not draw (atFront: where it joins the list).
  bool DeferToTop(bool atFront);

 private:
  void DrawBorder(DrawLayer& layer);
  bool IsAncestorOrSelf(const ZelGuiElement* candidate) const;
  // The layout at `depth` parents above the element asked first; the depth
  // stops a parent loop longer than the parent check looks.
  Vector2 ComputeScreenPositionAt(int depth);
  Vector2 TopLeftAt(int depth);
  std::vector<std::unique_ptr<ZelGuiElement>> adopted_;
  ZelGuiElement* parent_ = nullptr;       // layout parent (not owned)
  std::unique_ptr<ZelGuiButton> button_;  // attached button, or none
  bool shown_ = true;                     // target visibility
  float alpha_ = 1;                       // current alpha 0..1
  bool deferPending_ = false;             // queued on the top-label list this frame
  int margin_ = 0;                        // gap to the parent's edge (modes 0, 1, 3, 4)
  Vector2 anchorFactor_{1, 1};            // per-axis factor of the anchor arithmetic
  Vector2 anchorMode_{1, 1};              // per-axis anchor mode (-1, 0 .. 5)
  float fadeSnap_ = 0.01f;                // alpha snaps to 0 or 1 this close
  Vector2 screenPosition_;                // last layout result
  std::optional<Vector2> grabOffset_;     // top-left minus mouse when the drag began
};

// Anchor modes compared by value.
inline bool AnchorIs(float mode, int value) { return mode == static_cast<float>(value); }
