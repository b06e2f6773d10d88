#pragma once
#include <string>

#include "app/sound/SoundAsset.h"
#include "gui/GuiInput.h"
#include "geometry/ZelColor.h"

class DrawLayer;
class ZelCanvas;
class ZelGuiElement;

// What the mouse did to a button in the last update.
struct ButtonPointer {
  bool hover = false;          // mouse over the hit rectangle
  bool held = false;           // mouse button held over the button
  bool hit = false;            // pressed over the button this frame
  bool released = false;       // held ended this frame over the button
  bool clicked = false;        // released after a press that began inside
  bool pressedInside = false;  // a press began inside and the mouse stayed
};

// The owner's rectangle as the mouse meets it.
struct ButtonHitArea {
  float scale = 1;   // scaled about the centre
  float margin = 0;  // grown on every side
};

// The sounds a button plays.
struct ButtonSounds {
  SoundRef hover;  // when the mouse enters
  SoundRef press;  // on a press
  bool on = true;  // hover and press sounds played
  // A slot given the default sound before the start-up had loaded it (the
  // title, its options and the world map are built first) takes it once
  // loaded; a slot cleared with Clear* stays silent.
  bool hoverAwaitsDefault = false;
  bool pressAwaitsDefault = false;
  void ClearHover() {
    hover.reset();
    hoverAwaitsDefault = false;
  }
  void ClearPress() {
    press.reset();
    pressAwaitsDefault = false;
  }
};

// Makes an element clickable: hit-tests the mouse against its owner's
// rectangle on the owner's layer once per update and keeps per-frame flags
// that the owner's code polls; plays hover and press sounds; eases a
// highlight colour that tints the owner and can be drawn over it.
class ZelGuiButton {
 public:
  ZelGuiButton() = default;

  // Fills missing sounds with the default button sounds; returns the button.
  ZelGuiButton& InitDefaultSounds(ButtonSoundReads defaults = {});
  void SetDefaultSounds() { InitDefaultSounds(); }
  // Fills the slots still waiting for a default sound, once it is loaded.
  void TakeLoadedDefaults(ButtonSoundReads defaults = {});
  // Recomputes the flags; called by the owner's Update with its layer name.
  void Update(ZelCanvas& canvas, const std::string& layerName);
  // The highlight jumps to the press alpha and fades back.
  void FlashPress();
  // Every pointer flag false.
  void ClearState();
  // The highlight over the owner's rectangle.
  void DrawHighlight(DrawLayer& layer);

  ButtonSounds sounds;
  ZelGuiElement* owner = nullptr;  // the element it belongs to
  bool highlight = false;          // the highlight is eased and drawn
  bool enabled = true;             // a disabled button reports nothing
  bool respectBusy = true;         // ignores the mouse while the GUI is busy
  ButtonHitArea hitArea;
  ButtonPointer pointer;                     // as the last Update found it
  bool passive = false;                      // hover only, never presses
  bool leftButton = true;                    // reacts to the left mouse button
  bool rightButton = false;                  // reacts to the right mouse button
  ZelColor highlightColour{1, 1, 1, 0};      // its alpha is animated
  float highlightAlphas[2] = {0.25f, 1.0f};  // hovered, pressed
  int highlightShape = 0;                    // 0 rectangle, 1 ellipse
  bool noOverlay = false;                    // the owner's DrawAll leaves the highlight out

 private:
  void UpdateHighlight();
};
