#pragma once
#include <functional>
#include <memory>
#include <string>

#include "platform/sound/SoundSystem.h"

// The game's one sound module, chosen at start-up.
namespace Sound {

// The OpenAL backend on the named device (default device for nullptr); when
// no device opens, the null backend, and one line (Report) says the game
// runs without sound (said once per run).
std::unique_ptr<SoundSystem> OpenBackend(const char* deviceName = nullptr);

// Opens the backend as above and makes it the current module; the channel
// settings of the module it replaces (volumes set before the device was
// opened) carry over.
SoundSystem& Start(const char* deviceName = nullptr);

// Makes the given module current (tests install a null backend).
void Install(std::unique_ptr<SoundSystem> system);

// The current module; a null backend when none was started.
SoundSystem& Get();

// Closes the current module (before the process ends).
void Shutdown();

// Where the module's notices go (the game print); without a sink they go
// to standard output.
void SetLogSink(std::function<void(const std::string&)> sink);
bool HasLogSink();
// Hands a notice to the sink.
void Report(const std::string& message);

}  // namespace Sound
