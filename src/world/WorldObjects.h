#pragma once

class LevelHost;
class MapWindow;

// The world's one-of-a-kind live objects that its levels reach, by name: the
// list is closed (the application's own are in app/SharedObjects.h, which
// cannot name these). Each is set by the object itself while it runs and
// cleared when it goes; none while there is none.
struct WorldObjects {
  LevelHost* levelHost = nullptr;  // the game being played (the game window, or a test's fake)
  MapWindow* worldMap = nullptr;   // the world map the main menu shows now
};

// The world's live objects: the one way to reach them.
WorldObjects& World();
