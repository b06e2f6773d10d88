#pragma once

// Start here: every service and piece of state the game shares, and where
// each lives. Each list below is closed; adding to one means naming the new
// entry there.
//
// - SharedObjects (app/SharedObjects.h, `Shared()`): the one-of-a-kind live
//   objects any layer may use: the application, the play mode, the cursor,
//   the clock, the settings, the logger. The composition root reads them and
//   hands them down; a class receives them in its constructor.
// - SharedSlot (app/SharedSlot.h): state a module keeps for the whole game,
//   one slot per module, named only by that module's own accessor.
// - AppState (app/AppState.h, `appState`): the values the whole game reads
//   (framerate, accents, button sounds, pulses), and the store of the slots.
// - ShellServices (app/services/ShellServices.h): the interfaces the
//   application calls at start-up and each frame, implemented above it.
//
// Below and above these: PlatformState (platform/PlatformState.h) holds what
// the platform's modules share (backends, roots, clock, input, their sinks),
// and sharing/GameWiring.h sets every upward hook and sink in one place and
// checks them before the game starts.
#include "app/AppState.h"
#include "app/SharedObjects.h"
#include "app/SharedSlot.h"
#include "app/services/ShellServices.h"
