#pragma once
#include <functional>
#include <string>

class GfxBackend;
class DrawRecorder;

// The one installed graphics backend, chosen at start-up (the OpenGL backend
// in the game, a recording backend in tests), the device size and the sink
// for the layer's own messages.
namespace Gfx {

// Installs a backend (not owned); nullptr goes back to the built-in null
// backend, which draws nothing and keeps nothing.
void Install(GfxBackend* backend);
GfxBackend& Backend();

// The installed backend's draw-list recorder, or nullptr. Read on every draw.
DrawRecorder* Recorder();

// The window's drawing size in pixels, kept up to date by the frame loop.
void SetDeviceSize(int width, int height);
int DeviceWidth();
int DeviceHeight();

// Where messages of the rendering layer go (a missing image, a shader that
// does not compile). The application points it at the game print; until
// then they go to the plain console print.
void SetLogSink(std::function<void(const std::string&)> sink);
bool HasLogSink();
void Report(const std::string& message);

}  // namespace Gfx
