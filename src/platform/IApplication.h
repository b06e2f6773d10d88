#pragma once

// The application the frame loop drives: the eight handlers, all called on
// the game thread. Only one application object may exist at a time in one
// platform state.
class IApplication {
 public:
  // Ends the process through the fatal path with "App has already been
  // created" when another application object exists.
  IApplication();
  virtual ~IApplication();
  IApplication(const IApplication&) = delete;
  IApplication& operator=(const IApplication&) = delete;

  // The window size changed; the new size is in Device::Width/Height.
  virtual void OnResize() {}
  // Once, before the first update, with the window already open.
  virtual void OnCreate() {}
  // The game was suspended (the window iconified); sound is paused after it.
  virtual void OnSuspend() {}
  // The game resumed; sound was resumed before it.
  virtual void OnResume() {}
  // One fixed-rate step of the game.
  virtual void OnUpdate() {}
  // Draws one frame.
  virtual void OnRender() {}
  // The window's close request or SIGTERM. When it returns, the loop ends.
  virtual void OnClose() {}
  // The platform's back key. A desktop has none, so only tests call it.
  virtual void OnBack() {}
  // True while the application still loads in its first updates; a loop
  // that allows it runs those updates without waiting for their time.
  virtual bool Starting() const { return false; }
};
