/*
 * Passes the shell's voice-line calls on to one LineController, which gets its subtitle view in
 * Build and sees a canvas only when that is a game canvas.
 */
#include "gui/ShellVoiceLines.h"

#include <memory>

#include "app/sound/LineSet.h"
#include "gui/ModeCanvasOverZel.h"
#include "gui/ZelSubtitleView.h"

void ShellVoiceLines::Build() { controller.Build(std::make_unique<ZelSubtitleView>()); }

// The leading :: picks the free function; without it the method would call itself without end.
void ShellVoiceLines::LoadLineSet(const std::string& set) { ::LoadLineSet(set); }

bool ShellVoiceLines::QueuePassage(const std::string& name) {
  LineRef line = FindLine(name, "passage");
  if (!line) return false;
  line->LoadSound();
  controller.Enqueue(line, false);
  // Written after Enqueue, so these values stand whatever queueing did to the timer.
  Timer& wait = controller.lineTimer;
  wait.duration = 1000;
  wait.remaining = 1000;
  wait.done = false;
  return true;
}

void ShellVoiceLines::Update(IModeCanvas& canvas) { controller.Update(ZelCanvasOf(canvas) ? &canvas : nullptr); }

void ShellVoiceLines::Draw(IModeCanvas& canvas) { controller.Draw(ZelCanvasOf(canvas) ? &canvas : nullptr); }
