#pragma once
#include <map>
#include <memory>
#include <string>

#include "geometry/ZelColor.h"

class Canvas;

// What the application shell asks of the GUI toolkit: a game mode's canvas
// with its named draw layers, modal dialogs, and the bitmap fonts. The GUI
// layer implements these over its own canvas and dialogs; the shell's
// null objects (services/NullServices.h) serve without it.

// The canvas of one game mode, seen from the shell: named, prioritised draw
// layers that are drawn into during a frame and rendered in priority order.
// A canvas comes initialised: it holds "main" (0) and the screen-space "hud"
// (50).
class IModeCanvas {
 public:
  virtual ~IModeCanvas() = default;

  // Adds a layer; a name in use is reported by the canvas and the existing
  // layer is left as it was.
  virtual void AddLayer(const std::string& name, int priority, bool persistent, float scale) = 0;
  // Whether a layer of that name exists.
  virtual bool HasLayer(const std::string& name) const = 0;
  // Makes the layer ignore the canvas camera.
  virtual void SetScreenSpace(const std::string& name) = 0;
  // Drawing units to pixels of the layer.
  virtual void SetLayerScale(const std::string& name, float scale) = 0;
  // The target layer takes the source layer's view, matrix included, so
  // the two draw in the same coordinates.
  virtual void CopyView(const std::string& target, const std::string& source) = 0;

  // Screen-space shift of the whole canvas.
  virtual void SetOffset(float x, float y) = 0;
  // Viewport, scissor and projection for a screen of that size.
  virtual void Resize(int width, int height) = 0;
  // Recomputes the projection and every layer's view.
  virtual void UpdateProjection() = 0;
  // Start of a frame: the draw lists of layers that are not persistent are
  // cleared and every layer's draw colour goes back to opaque white.
  virtual void BeginFrame() = 0;

  // A filled rectangle in the layer's units, in the colour given.
  virtual void FillRect(const std::string& layer, const ZelColor& colour, float x, float y, float width,
                        float height) = 0;
  // One line of text in the default font, left-aligned at (x, y).
  virtual void DrawText(const std::string& layer, const std::string& text, float x, float y,
                        const ZelColor& colour) = 0;

  // Renders every layer in ascending priority.
  virtual void RenderLayers() = 0;

  // The platform canvas the layers render into (screenshots point it at an
  // off-screen image); none for canvases that do not draw.
  virtual Canvas* DrawingCanvas() { return nullptr; }
};

// A modal dialog: while it is open it takes the update and draws on
// "hudmodal". Closing stores a result table.
class IModal {
 public:
  virtual ~IModal() = default;

  bool open = false;                          // the dialog is showing
  std::map<std::string, std::string> result;  // what the dialog answered; cleared when it opens

  // Once per update while open.
  virtual void Update(IModeCanvas& canvas) = 0;
  // Makes the dialog's root element visible, if it has one.
  virtual void ShowRoot() {}
  // Runs when the dialog is activated.
  virtual void OnOpen() {}
  // Draws the dialog while open.
  virtual void Draw(IModeCanvas& canvas) = 0;
  // Not open any more; the result stored.
  virtual void Close(std::map<std::string, std::string> answer) {
    open = false;
    result = std::move(answer);
  }
};

// The yes/no question every mode keeps ready.
class IConfirmModal : public IModal {
 public:
  // Sets the question and remembers the key the answer will be stored under.
  virtual void Ask(const std::string& question, const std::string& key) = 0;
  // When the result holds the key: clears it and tells whether the answer
  // was "yes". Otherwise false.
  virtual bool TakeAnswer(const std::string& key) = 0;
};

// The GUI toolkit's makers and the font table.
class IGuiServices {
 public:
  virtual ~IGuiServices() = default;
  // A new canvas of the device's size, initialised ("NEW ZELCANVAS").
  virtual std::unique_ptr<IModeCanvas> MakeCanvas() = 0;
  // A new confirmation dialog, built.
  virtual std::unique_ptr<IConfirmModal> MakeConfirmModal() = 0;
  // Loads the bitmap font of that name from fontFolder (the font table
  // keeps it).
  virtual void LoadFont(const std::string& name) = 0;
};
