#pragma once
#include <cstddef>
#include <cstdint>

#include "script/ScriptRunLimits.h"

// A level's limits, in one table. A level script may come from the
// player's folder: whatever it does, a run ends within its budget, the
// level keeps no more than its allowance, and its lines are few. Work
// whose cost is the script machine's (a line printed, text touched) costs
// what ScriptCosts says.
//
// The fields are what one run of a level program (setinfo, initialize,
// update or one event) may use, and what the level may keep; past them the
// run stops and the level goes on. Each level holds its own, so a tool or
// test that wants a shorter leash sets it on the levels it makes, before
// InitFromScript.
struct LevelBudget {
  // Statements the run may execute.
  int64_t statements = 1000000;
  // Bytes of text and array slots the run may make.
  int64_t build = ScriptRunLimits().buildBudget;
  // Bytes the level may keep between runs, for as long as it is played:
  // what its scripts hold (globals, tables, arrays, names) and what its
  // calls make the game keep (flags, unlocks, timers, texts, layers,
  // beacons, undo steps, sub-scripts). The shipped levels keep well under
  // a megabyte.
  int64_t kept = int64_t{128} << 20;

  // Wall time one update, or one event with the events it raises, may take
  // before it is stopped for that frame: the statement budget keeps a run
  // short on every machine, this backs it on a slow one.
  static constexpr int64_t kMostRunMs = 1000;

  // ---- what a level call pays, in statements, before its work ----------
  // A file it reads (a creature, a room, a sub-script), and a room's or
  // sub-script's text, built or compiled, by its bytes.
  static constexpr int64_t kStatementsPerFileRead = 100;
  static constexpr int64_t kTextBytesPerStatement = 4;
  // Work units (ScriptCosts::kUnitsPerStatement a statement) for each
  // character of a text the game lays out to show (an objective, a message):
  // laying out a character costs far more than copying it.
  static constexpr int64_t kLayoutUnitsPerCharacter = 64;
  // A window opened (a file chooser, the contestant chooser), live play
  // started or ended, a layer of art or a beacon made: fixed work of about
  // a millisecond or more.
  static constexpr int64_t kStatementsPerModal = 5000;
  static constexpr int64_t kStatementsPerLiveToggle = 5000;
  // An egg hatched builds its creature from its document: milliseconds on
  // a slow machine, so a loop of them held frames past a second.
  static constexpr int64_t kStatementsPerHatch = 10000;
  // Live play started or ended in one run: each builds or keeps the
  // player's creature from its document, tens of milliseconds on a slow
  // machine, so a loop of them held frames past a second.
  static constexpr int kMostLiveTogglesPerRun = 8;
  static constexpr int64_t kStatementsPerLayer = 1000;
  static constexpr int64_t kStatementsPerBeacon = 1000;
  // The player creature's document written as JSON, by its parts, and
  // work units for each byte written: a byte of JSON written from the
  // document's tree costs far more than a byte copied.
  static constexpr int64_t kStatementsPerPlayerJson = 1000;
  static constexpr int64_t kJsonUnitsPerByte = 16;
  // A window's mode changed (window_set_focus): its panels laid out again,
  // a tooltip relayed and a sound restarted.
  static constexpr int64_t kStatementsPerFocus = 1000;

  // ---- what a level may have -------------------------------------------
  // Files (creatures, rooms) the level's functions may read in one run of
  // its programs, and how many of those may turn out missing: past either
  // the run reads no more. A run needs no more reads than a level's dish
  // holds creatures and rooms; a name that is new each time is missing
  // each time.
  static constexpr int kMostFileReadsPerRun = 256;
  static constexpr int kMostMissedFileReadsPerRun = 8;
  // Rooms load_room may build in the level's life. A room built later
  // takes the dish's room but leaves the earlier one's bodies and items in
  // the dish: a level that loads rooms in a loop would fill memory.
  static constexpr int kMostRoomLoads = 4;
  // Creatures and eggs a level may have in its dish.
  static constexpr size_t kMostCreatures = 200;
  // Creature names add_creature found no file for, remembered to be
  // refused unread.
  static constexpr size_t kMostMissingCreatures = 256;
  // Room stamp names a level may record.
  static constexpr size_t kMostRoomStamps = 1000;
  // Sub-scripts may run sub-scripts this deep, no deeper, and a level
  // compiles and keeps at most so many (by file and entry).
  static constexpr int kMaxSubscriptDepth = 16;
  static constexpr size_t kMostSubscripts = 64;
  // What a compiled sub-script keeps, counted against the level's
  // allowance, for each byte of its text: what the compiler makes of a
  // byte, measured on long texts.
  static constexpr int64_t kCompiledBytesPerTextByte = 160;
  // Named timers and flags a level may have: each new one takes a search
  // of the ones there are, so a loop of new names slows every call after.
  // The shipped levels have a few of each.
  static constexpr size_t kMostTimers = 1024;
  static constexpr size_t kMostFlags = 4096;
  // Layers of art and beacons a level may add in its life: each is drawn
  // and updated every frame.
  static constexpr int kMostLayers = 64;
  static constexpr int kMostBeacons = 64;
  // Undo steps a level may ask the workshop to keep, and what each keeps.
  static constexpr int kMostUndoSteps = 200;
  static constexpr int64_t kUndoStepBytes = 64 << 10;
  // The longest text a level call shows or keeps (an objective, a shown
  // text, a message, a name): the longest shipped one is under 300 bytes.
  static constexpr size_t kMostTextBytes = 4096;
  // Levels a win may unlock (unlock_on_win, next_level), each once: the
  // shipped levels name one or two.
  static constexpr size_t kMostUnlocks = 1024;
  // Markers add_marker may add in a level's life, as many as a room's file
  // may hold: each is said, kept and searched by name.
  static constexpr size_t kMostMarkers = 4096;
  // Files (pictures, sets of voice lines, tilesets) each call may name in
  // a level's life: a new name is looked for, and a missing one is said,
  // each time. The shipped levels name a few.
  static constexpr size_t kMostFileNamesPerCall = 64;
  // The longest beacon name: each lookup compares names.
  static constexpr size_t kMostBeaconNameBytes = 256;
  // The longest entry name runscript calls in a sub-script.
  static constexpr size_t kMostEntryNameBytes = 64;
  // Events one event may raise in a chain.
  static constexpr int kMostChainedEvents = 32;
  // Distinct refusals (sub-scripts, names of files) and distinct faults of
  // an entry logged before the rest go unsaid.
  static constexpr size_t kMostRefusalsSaid = 64;
  static constexpr size_t kMostFaultsSaid = 64;
  // What the game keeps for one of a level's entries in a list or map (a
  // flag, an unlock, a timer, a variable) besides its text.
  static constexpr int64_t kEntryBytes = 64;
  // What one layer sprite or one beacon keeps, about.
  static constexpr int64_t kSpriteBytes = 1024;
  static constexpr int64_t kBeaconBytes = 16 << 10;

  // The most any file of the player's levels folder may hold (a room, a
  // map). A room holding every cap RoomGenerator has is well under it; a
  // larger file is refused unread, so parsing it never takes the memory.
  static constexpr size_t kMostLevelFileBytes = size_t{8} << 20;
  // The largest level script or sub-script file: the game's own are under
  // 10 kB. Compiling takes time and memory by the text (about 200 bytes a
  // byte, and a level is compiled once for each of its four entries), so a
  // larger file is refused before it is read.
  static constexpr size_t kMostScriptFileBytes = size_t{64} << 10;
  // Syntax-error lines the compiles of a level's files (its own, its
  // sub-scripts') print in its life: a stranger's text may hold millions.
  static constexpr int kMostSyntaxErrorLines = 20;
};
