#pragma once
#include <string>

#include "app/sound/LineController.h"
#include "app/services/ShellServices.h"

// The game's voice lines: the line controller with its subtitle drawn by
// the toolkit (ZelSubtitleView) on the game canvas of the current mode.
class ShellVoiceLines : public IVoiceLines {
 public:
  // The controller reads the clock and the settings of `objects`.
  explicit ShellVoiceLines(const SharedObjects& objects) : controller(objects) {}
  // The controller with a ZelSubtitleView.
  void Build() override;
  void LoadLineSet(const std::string& set) override;
  // Queues the passage without interrupting and holds it back one second.
  bool QueuePassage(const std::string& name) override;
  void PlaceSubtitle(float height) override { controller.PlaceSubtitle(height); }
  // Canvases other than ModeCanvasOverZel pass as none: no subtitle layout.
  void Update(IModeCanvas& canvas) override;
  void Draw(IModeCanvas& canvas) override;
  void ForgetQueued() override { controller.ForgetQueued(); }
  LineController* Controller() override { return &controller; }

  LineController controller;
};
