#pragma once
#include <string>

#include "app/services/GuiServices.h"
#include "geometry/Vector2.h"
#include "gui/modals/DraggablePanel.h"
#include "gui/GuiList.h"

class ZelCanvas;
class ZelGuiElement;

// A floating help panel of the workshop: the pattern book, a pattern opened
// from it, the controls cheatsheet or a GIF popout.
class IHelpPanel {
 public:
  virtual ~IHelpPanel() = default;

  virtual void Update(ZelCanvas& canvas) = 0;
  // On the named layer.
  virtual void Draw(ZelCanvas& canvas, const std::string& layerName) = 0;
  // Whether it is meant to be shown (it may still be fading).
  virtual bool IsShown() const = 0;
  // Its alpha with its parents'.
  virtual float Alpha() const = 0;
  virtual void ShowNow() = 0;
  virtual void HideNow() = 0;
  virtual Vector2 Position() const = 0;
  virtual void SetPosition(const Vector2& at) = 0;
  // The pattern book: the name of the pattern the player chose in it, ""
  // when none; the navigation menu clears it once opened.
  virtual std::string ChosenPattern() const { return ""; }
  virtual void ClearChosenPattern() {}
  // A GIF popout: the GIF it shows, and whether the pointer is over its
  // header button.
  virtual std::string Name() const { return ""; }
  virtual bool HeaderHovered() const { return false; }
  // Keeps the panel, buttons and all, inside the area, in its smaller form
  // where it has one and the full one is too tall.
  virtual void FitInto(const PanelBox&) {}
  // Its box on screen as laid out now.
  virtual PanelBox Extent() { return PanelBox{Position(), Position()}; }
};

// The box of the level's objective text, placed after a menu.
class IObjectiveBox {
 public:
  virtual ~IObjectiveBox() = default;
  // The element the navigation menu places after another.
  virtual ZelGuiElement* Element() = 0;
  // An empty text hides the box.
  virtual void SetText(const std::string& text) = 0;
  // Keeps the box left of screen x `right`, its text wrapped when too long.
  virtual void FitLeftOf(float right) { (void)right; }
};

// The creature file window: saves and loads of the player creature.
class IFileModal : public IModal {
 public:
  // Prepares the window for the folder and returns the modal to activate.
  // Load-only hides saving; `last` asks for the last list page.
  virtual IModal* Open(const std::string& folder, const std::string& name, bool loadOnly, const std::string& extension,
                       bool last) = 0;
  // After Open: SAVE on the switch, for the save key.
  virtual void TurnToSave() {}
};
