#pragma once
#include <memory>
#include <string>

#include "app/services/GuiServices.h"
#include "app/time/Timer.h"

struct ShellServices;

// One screen of the game with its own canvas: the main menu, the play mode
// or the map editor. Every mode gets the same named draw layers, a
// confirmation dialog and at most one active dialog, a loading phase run one
// step per update, 300 ms fades from and to black, and an orderly end: a
// mode that sets `ending` fades to black, runs End and makes itself
// inactive. The application chooses which mode is current; a mode never
// chooses its successor.
class GameMode {
 public:
  static constexpr int32_t kFadeMs = 300;

  GameMode();
  virtual ~GameMode();
  GameMode(const GameMode&) = delete;
  GameMode& operator=(const GameMode&) = delete;

  std::unique_ptr<IModeCanvas> canvas;          // made by Start
  Timer fadeToBlack;                            // runs while the mode fades out before ending
  Timer fadeFromBlack;                          // runs while the mode fades in
  std::unique_ptr<IConfirmModal> confirmModal;  // the mode's yes/no question (made by Start)
  bool active = true;                           // false once ended or set aside by the application
  IModal* activeModal = nullptr;                // the open dialog, if any (not owned)
  bool pauseUnderModal = true;                  // an open dialog stops the mode's own Update
  bool ending = false;                          // set by the mode to request its end
  bool loaded = false;                          // the loading phase is over
  int loadingStep = 0;                          // step counter of the subclasses' loading
  float subtitleHeight = 0.78f;                 // screen fraction the voice lines' subtitle is centred at

  // The screen size changed: the canvas follows (whole pixels).
  virtual void OnResize(float width, float height);
  // Builds the mode's content, once, at the end of Start.
  virtual void Build() = 0;
  // The mode's own work per update.
  virtual void Update() = 0;
  // Clean-up after the fade to black.
  virtual void End() = 0;
  // One loading step; this one is done at once.
  virtual void UpdateLoading() { loaded = true; }
  // Draws the mode into its layers.
  virtual void Render() = 0;

  // Prepares the new mode over the application's services (kept for the
  // mode's life): input cleared, canvas and layers made, fades stopped,
  // confirmation dialog made; then Build.
  void Start(const ShellServices& services);
  // One update: the dialog or the mode's Update, the fades, the end.
  void Tick();
  // One frame: views, cleared layers, Render, dialog, fades, subtitles, and
  // the layers rendered in priority order.
  void RenderFrame();
  // The fade overlays, as black rectangles over the screen.
  void DrawFades(const std::string& layer);
  // Opens a dialog as the active one (replacing any other, which stays open).
  void ActivateModal(IModal* modal);

 protected:
  // The services the mode was started over.
  const ShellServices& Services() const { return *services_; }

 private:
  const ShellServices* services_ = nullptr;
};

// A layer every mode's canvas holds beyond "main" and "hud".
struct ModeLayer {
  const char* name;
  int priority;
  bool persistent;
  float scale;
  bool screenSpace;
};

// The scale of the world's layers (the room, its creatures and items): a
// layer of world art drawn at another scale would not line up with them.
constexpr float kWorldLayerScale = 20.0f;

// The layers Start adds, in the order it adds them ("main" gets the world
// scale after "main_back").
extern const ModeLayer kModeLayers[16];
