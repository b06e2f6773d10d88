#pragma once

class Cursor;
class Dendrell;
class Options;
class PlayMode;
class PrintLogger;
class TimeKeeper;

// The game's one-of-a-kind live objects that code in any layer may reach,
// by name: the list is closed. Each is set by the code that makes it and
// cleared by the object itself when it goes (or by its owner); a pointer is
// null while there is none. The layers above the application reach their
// own such objects through their owners, not through this list.
struct SharedObjects {
  Dendrell* app = nullptr;           // the application, from its OnCreate until it goes
  PlayMode* gameWindow = nullptr;    // the last play mode the application started
  Cursor* cursor = nullptr;          // the mouse as the game reads it (Cursor::Create)
  TimeKeeper* timeKeeper = nullptr;  // the game's clock (CreateTimeKeeper)
  Options* options = nullptr;        // the settings (CreateOptions)
  PrintLogger* logger = nullptr;     // the game print's file and console logger
};

// The game's shared objects. Read here by the composition root (main, the
// application, the wiring), by the objects that name and unname themselves,
// and by the per-frame doors every widget or sprite reads through (the GUI's
// input and frame, the sprite clock, the clock and log functions);
// everything else is handed them by whoever makes it and keeps a
// `const SharedObjects&`, so that each read sees the object of the moment.
SharedObjects& Shared();
