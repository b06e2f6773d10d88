#pragma once
#include <sys/types.h>

#include <cstddef>
#include <cstdint>
#include <functional>
#include <memory>
#include <string>

#include "platform/Clock.h"
#include "platform/InputState.h"
#include "platform/gfx/RecordingBackend.h"
#include "platform/http/HttpClient.h"
#include "platform/sound/SoundSystem.h"

class DrawRecorder;
class GfxBackend;
class IApplication;
class LoopCore;

// What the platform layer's modules share for the whole game: the installed
// backends and fakes, the roots, the clock, the input, the random seed and
// the hooks. The game owns one for its run; a test, tool or benchmark that
// installs something owns its own the same way, so nothing it installed
// outlives it. While no one owns one, the current state holds the starting
// values below. The modules' free functions (Gfx::Install, GameClock(),
// Files::SetDataRoot, ...) act on the current state.
class PlatformState {
 public:
  // Becomes current; when it goes, the one it replaced is current again.
  PlatformState();
  ~PlatformState();
  PlatformState(const PlatformState&) = delete;
  PlatformState& operator=(const PlatformState&) = delete;

  // The current state: the newest one alive, else the starting values.
  // Inline: the brain's step reads the random seed through it.
  static PlatformState& Current() { return current_ ? *current_ : Starting(); }

  // --- Files: the read-only game data and the player's user data.
  struct FileRoots {
    std::string dataRoot = "./data/";
    std::string userRoot = "./internal/";
  } files;
  // The system call every temporary file's write goes through, the
  // recorder's and SaveAtomic's (tests swap it to fail).
  ssize_t (*writeFunction)(int fd, const void* data, size_t size);

  // --- The shared random generator's seed.
  uint32_t randomSeed = 1234;

  // --- Time: an installed clock (not owned), else the system clock.
  struct Clocks {
    IClock* installed = nullptr;
    SystemClock system;
  } clock;

  // --- The keyboard and mouse as the game reads them.
  InputState input;

  // --- Graphics: the installed backend (not owned) and its recorder; the
  // null backend stands in while none is.
  struct Graphics {
    GfxBackend* backend = nullptr;
    DrawRecorder* recorder = nullptr;
    RecordingBackend nullBackend{RecordingBackend::Mode::Null};
    int deviceWidth = 1024;
    int deviceHeight = 768;
    std::function<void(const std::string&)> logSink;
  } gfx;

  // --- The folder picker's report sink and the hook after each request.
  struct FolderPickerHooks {
    std::function<void(const std::string&)> logSink;
    std::function<void()> afterHook;
  } folderPicker;

  // --- Called by Fatal before the process exits.
  std::function<void(const std::string&)> fatalHook;

  // --- The console (standard output) of the game thread: what it took and
  // the most it takes (ConsoleWriteLine). Larger than the run log's cap,
  // so lines past that still reach the console for a while.
  struct Console {
    int64_t capBytes = int64_t{64} << 20;  // tests set a smaller cap
    int64_t written = 0;
    bool full = false;  // the cap was reached, and that was said
  } console;

  // --- The application alive (at most one) and the frame loop's core
  // that the Device functions talk to.
  const IApplication* application = nullptr;
  LoopCore* loopCore = nullptr;

  // --- HTTP and sound, last so that they go first: the sound device
  // closes, then the HTTP client ends its transfers.
  std::unique_ptr<HttpClient> http;
  bool toldSilent = false;                               // the no-device notice was printed
  std::function<void(const std::string&)> soundLogSink;  // where the sound module's notices go
  std::unique_ptr<SoundSystem> sound;

 private:
  struct Unowned {};
  explicit PlatformState(Unowned);
  // Makes the starting state current the first time it is asked for.
  static PlatformState& Starting();
  // Never freed: code that runs at exit, after the game's state went, may
  // still read it (images held elsewhere releasing their textures). Constant
  // initialised, so a module reached during another file's start-up finds it.
  static inline PlatformState* current_ = nullptr;

  PlatformState* replaced_ = nullptr;
  bool installed_ = false;
};
