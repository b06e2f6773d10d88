#pragma once
#include <cstddef>
#include <cstdint>
#include <functional>
#include <map>
#include <optional>
#include <set>
#include <string>
#include <vector>

#include "geometry/Vector2.h"
#include "script/vm/VMInterfaces.h"
#include "script/memory/VMRef.h"
#include "script/vm/VMScope.h"
#include "world/levels/LevelBudget.h"
#include "world/levels/LevelReads.h"
#include "world/levels/SaidOnce.h"

class Level;
class Tileset;

// A level's script: four programs compiled from one level.mc, each with one
// entry call appended (setinfo, initialize, update, event), and the native
// object registerlevel() hands them. Its variables are texts; its calls are
// dispatched to the core, world-map, scene and game functions in that order.
class LevelScriptInterface final : public VMNativeObject {
 public:
  // Its variables and functions reach the game through these.
  explicit LevelScriptInterface(LevelReads reads) : reads_(reads) {}

  // Reads and compiles the level script of that name (relative to
  // "levels/", its extension replaced by ".mc"). A script that cannot be
  // read or compiled is logged and leaves every program none.
  LevelScriptInterface& Load(Level* owner, const std::string& scriptName);

  Ref<VMValue> Get(VMScope& scope, const std::string& name) override;
  Ref<VMValue> Call(VMScope& scope, const std::string& name, const VMArgs& arguments) override;
  void Set(VMScope& scope, const std::string& name, const Ref<VMValue>& value) override;

  // runscript, print and rand; none for any other name.
  Ref<VMValue> CallCore(const std::string& name, const VMArgs& arguments);
  void RunSubscript(const VMArgs& arguments);
  // A name with a folder stays relative to "levels/" unless always; else it
  // is taken in the running sub-script's folder, or the level's own.
  std::string ResolveScriptPath(const std::string& name, bool always) const;
  // IsLevelPathName; a refused name is logged once per level (an update
  // asks for the same file every frame), `what` saying what it named.
  bool CheckPathName(const std::string& name, const std::string& what);
  // Lets go of the programs and the sub-scripts (their variables hold this).
  void Dispose();

  std::string name;
  Level* level = nullptr;
  std::string source;
  Ref<VMScope> setinfoProgram;
  Ref<VMScope> initializeProgram;
  Ref<VMScope> updateProgram;
  Ref<VMScope> eventProgram;
  std::string eventName;
  Tileset* tileset = nullptr;
  std::vector<std::string> subscriptFolders;
  std::map<std::string, Ref<VMScope>> subscriptCache;        // by file and entry; none: it does not compile
  int syntaxLinesLeft = LevelBudget::kMostSyntaxErrorLines;  // that its compiles may still print
  Vector2 parallax{1.0f, 1.0f};
  std::vector<std::string> roomStamps;
  float parallaxZoom = 1.0f;

  // What the level functions read of the game for this script.
  const LevelReads& Reads() const { return reads_; }

  // Creature names level.add_creature found no file for: asked again, they
  // are refused at once, unread and unsaid (LevelBudget: only so many).
  std::set<std::string> missingCreatures;

  // Rooms load_room built (LevelBudget: only so many), layers of art
  // add_layer made and beacons add_beacon raised.
  int roomsLoaded = 0;
  int layersAdded = 0;
  int beaconsAdded = 0;
  size_t markersAdded = 0;  // new names add_marker gave the room

  // Each run of the level's programs starts with its allowance of file
  // reads (LevelBudget) afresh.
  void StartRun();
  // A file a level function reads (by `read`) within the run's allowance
  // of reads, paid for and counted, missing when it reads "": none, unread,
  // once the run's reads are spent (said once per level).
  std::optional<std::string> PaidRead(const std::function<std::string()>& read);
  // A level file (a room, a sub-script) read within the run's allowance and
  // paid for, also by the bytes of its text, before it is built or
  // compiled; none when the run may read no more. A missing file reads "".
  std::optional<std::string> ReadPaidLevelFile(const std::string& path);
  // Logs the line once per level, with " (not logged again)".
  void SayRefusalOnce(const std::string& line) const;
  // Counts what the call makes the game keep for the level (Level::Keep);
  // past the level's allowance the call is refused, said once per call.
  bool Keep(const std::string& call, int64_t bytes);
  // The same for what one slot of the level keeps (Level::KeepInSlot).
  bool KeepInSlot(const std::string& call, const std::string& slot, int64_t bytes);
  // A text the call lays out to show: refused, said once per call, when
  // longer than the level may show; paid for by its characters otherwise.
  bool TakeShownText(const std::string& call, const std::string& text);
  // Whether the run may start or end live play once more (paid for when it
  // may); false, said once, past the most a run may.
  bool TakeLiveToggle();
  // A file a call names (a picture, a set of voice lines, a tileset): a
  // name new to the call reads or looks for its file, and a missing one
  // says so each time, so a level may name only so many for each call in
  // its life, each at most LevelBudget::kMostTextBytes long; past that the
  // call is refused, said once.
  // A named file found missing is refused by TakeFileName from then on,
  // unsaid: a loop asking for it again said it each time.
  bool TakeFileName(const std::string& call, const std::string& file);
  void FileMissing(const std::string& call, const std::string& file);

 private:
  // Calls dispatched through Call.
  Ref<VMValue> Dispatch(const std::string& call, const VMArgs& arguments);
  // The log's lines and bytes when a call or a variable's read or write
  // began; ChargeLogSince charges what it logged since, less the lines and
  // bytes that calls inside it (a sub-script's) or level.print paid for.
  struct LogMark {
    int64_t lines, bytes, linesCharged, bytesCharged;
  };
  LogMark MarkLog() const;
  void ChargeLogSince(const LogMark& mark);
  // Reads a level variable.
  Ref<VMValue> GetVariable(VMScope& scope, const std::string& var);
  // Sets a level variable, the text given already paid for.
  void SetVariable(const std::string& var, const std::string& text, float number, const Ref<VMValue>& value);
  int64_t linesCharged_ = 0;  // lines and their bytes already paid for
  int64_t bytesCharged_ = 0;
  int fileReadsLeft_ = LevelBudget::kMostFileReadsPerRun;          // in this run
  int missedReadsLeft_ = LevelBudget::kMostMissedFileReadsPerRun;  // of those, reads that may find nothing
  int liveTogglesLeft_ = LevelBudget::kMostLiveTogglesPerRun;      // in this run

  LevelReads reads_;
  mutable SaidOnce refusalsSaid_{LevelBudget::kMostRefusalsSaid};
  std::map<std::string, std::set<std::string>> fileNames_;     // by call, the files it named
  std::map<std::string, std::set<std::string>> missingFiles_;  // by call, those of them found missing
  SaidOnce unsetReadsSaid_{LevelBudget::kMostRefusalsSaid};    // variables read before being set
};

// registerlevel(): the interface of the level whose program runs.
class LevelDelegate final : public IVMDelegate {
 public:
  // The game's one, made on first use and kept by appState.
  static LevelDelegate* GetInstance();
  Ref<VMValue> Invoke(VMScope& scope, const VMArgs& arguments) override;
  Ref<LevelScriptInterface> current;
};

// A text as a log line shows it: a long one is cut short.
std::string ShownInLog(const std::string& text);

// The path of a file of the levels folder: the user-data copy when there is
// one, else the game data's (relative) path. A user-data copy reached through
// a link that leads out of the user-data "levels/" is refused with an ERROR
// line and the game data's path given.
std::string LevelScriptPath(const std::string& name);
// The text at a path LevelScriptPath gave ("" when missing, or when the
// player's file is larger than LevelBudget::kMostLevelFileBytes: an ERROR
// line says so).
std::string LoadLevelText(const std::string& path);
// A file of the player's levels folder, held to LevelBudget::kMostLevelFileBytes.
std::string LoadOwnLevelFile(const std::string& path);
// A name from a script that becomes a path under "levels/": relative, no
// "..", no empty or unsafe part.
bool IsLevelPathName(const std::string& name);
// The same, a refused name logged.
bool CheckLevelPathName(const std::string& name, const std::string& what);

// The function groups after the core ones; each gives none for a name it
// does not handle.
Ref<VMValue> CallLevelMapBuiltin(LevelScriptInterface& script, const std::string& name, const VMArgs& arguments);
Ref<VMValue> CallLevelSceneBuiltin(LevelScriptInterface& script, const std::string& name, const VMArgs& arguments);
Ref<VMValue> CallLevelGameBuiltin(LevelScriptInterface& script, const std::string& name, const VMArgs& arguments);
