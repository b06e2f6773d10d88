#pragma once
#include <array>
#include <map>
#include <string>
#include <utility>

#include "platform/gfx/GfxTypes.h"

class DrawLayer;
class ZelCanvas;
class ZelGuiElement;

// Prints where elements stand, so that a driver of real input (the
// end-to-end runs) clicks where the layout puts them rather than at numbers
// of its own: "layout: PREFIX 'NAME' X Y W H", a rectangle in window pixels.
// A line comes once the element has stood still for a few frames, fully
// shown (its button takes clicks from then on), at a rectangle other than
// the one printed last; a hidden element prints again once shown. Only
// while DriverLinesOn: a player's log has no use for them.
class LayoutPrint {
 public:
  explicit LayoutPrint(std::string prefix) : prefix_(std::move(prefix)) {}

  // Called each frame for each element watched.
  void Note(const std::string& name, ZelGuiElement& element, ZelCanvas& canvas);
  // The same for a box of a layer (corners in the layer's units).
  void NoteBox(const std::string& name, const DrawLayer& layer, Vec2f topLeft, Vec2f bottomRight, ZelCanvas& canvas);

 private:
  using Rect = std::array<int, 4>;
  void Stands(const std::string& name, const Rect& rect);

  // Frames a rectangle stays the same before it is printed: an easing
  // camera or a sliding menu prints where it comes to rest, not each step.
  static constexpr int kStillFrames = 5;
  struct Seen {
    Rect last{};     // the rectangle of the frame before
    int still = 0;   // frames it has stayed so
    Rect printed{};  // the rectangle printed last
    bool hasPrinted = false;
  };
  std::string prefix_;
  std::map<std::string, Seen> seen_;
};
