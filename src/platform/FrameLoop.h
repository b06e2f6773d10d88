#pragma once
#include "platform/IApplication.h"
#include "platform/LoopCore.h"

// The real frame loop over GLFW: a 1024x768 window titled "dendrell" with
// an OpenGL ES 2.0 context (entry points through libepoxy) and vertical
// sync. Keyboard, mouse, wheel and typed characters go to GameInput(); time
// comes from GameClock(). Iconifying suspends the game and restoring it
// resumes; losing the focus changes nothing, regaining it resumes a
// suspended game. The window's close request and SIGTERM both reach
// OnClose. No desktop event reaches OnBack.
namespace FrameLoop {

// Window size at start.
constexpr int kStartWidth = 1024;
constexpr int kStartHeight = 768;

// Opens the window and drives the application until its OnClose returns;
// then closes the window and returns 0. When no window or context can be
// made (no display, say), ends the process through the fatal path with a
// message that says so.
int Run(IApplication& app, SoundHooks sound = {});

}  // namespace FrameLoop
