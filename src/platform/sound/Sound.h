#pragma once
#include <memory>

#include "platform/sound/SoundSystem.h"

// The game's one sound module, chosen at start-up.
namespace Sound {

// The OpenAL backend on the named device (default device for nullptr); when
// no device opens, the null backend, and one line on standard output says
// the game runs without sound (said once per run).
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

}  // namespace Sound
