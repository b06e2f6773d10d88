#pragma once

#include "app/AppState.h"
#include "app/SharedObjects.h"
#include "world/WorldObjects.h"

// What a level and its script read of the game's live objects, each read
// when used: the game's shared objects (the cursor its script asks after,
// the clock's frame rate, the settings its dot reads), the game being
// played (none for the world map's levels), the world map the main menu
// shows (a won level unlocks its dots) and the shared pulses (the tutorial
// pointer breathes with them).
struct LevelReads {
  const SharedObjects& objects;
  LevelHost* const& host = World().levelHost;
  MapWindow* const& worldMap = World().worldMap;
  PulseReads pulses = {};
};
