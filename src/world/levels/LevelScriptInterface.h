#pragma once
#include <cstddef>
#include <cstdint>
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
  // Sub-scripts may run sub-scripts this deep, no deeper.
  static constexpr int kMaxSubscriptDepth = 16;
  // Sub-scripts (by file and entry) a level compiles and keeps in its life.
  static constexpr size_t kMostSubscripts = 64;
  // Distinct refusals (sub-scripts, names of files) logged before the rest
  // go unsaid.
  static constexpr size_t kMostRefusalsSaid = 64;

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
  // are refused at once, unread and unsaid. Only so many are kept.
  static constexpr size_t kMostMissingCreatures = 256;
  std::set<std::string> missingCreatures;

  // Rooms load_room may build in the level's life. A room built later
  // takes the dish's room but leaves the earlier one's bodies and items in
  // the dish: a level that loads rooms in a loop would fill memory.
  static constexpr int kMostRoomLoads = 4;
  int roomsLoaded = 0;

  // Each run of the level's programs starts with its allowance of file
  // reads (LevelBudget) afresh.
  void StartRun();
  // Whether a level function may read a file in this run, which it then
  // pays for; once the run's reads are spent, no, said once per level.
  bool TakeFileRead();
  // Counts a read against the run's allowance; `found` false for a file
  // missing or empty.
  void CountFileRead(bool found);
  // A level file (a room, a sub-script) read within the run's allowance and
  // paid for, also by the bytes of its text, before it is built or
  // compiled; none when the run may read no more. A missing file reads "".
  std::optional<std::string> ReadPaidLevelFile(const std::string& path);
  // Logs the line once per level, with " (not logged again)".
  void SayRefusalOnce(const std::string& line);

 private:
  // Calls dispatched through Call; lines and their bytes already paid for
  // by a call.
  Ref<VMValue> Dispatch(const std::string& call, const VMArgs& arguments);
  int64_t linesCharged_ = 0;
  int64_t bytesCharged_ = 0;
  int fileReadsLeft_ = LevelBudget::kMostFileReadsPerRun;          // in this run
  int missedReadsLeft_ = LevelBudget::kMostMissedFileReadsPerRun;  // of those, reads that may find nothing

  LevelReads reads_;
  SaidOnce refusalsSaid_{kMostRefusalsSaid};
  SaidOnce unsetReadsSaid_{kMostRefusalsSaid};  // variables read before being set
};

// registerlevel(): the interface of the level whose program runs.
class LevelDelegate final : public IVMDelegate {
 public:
  // The game's one, made on first use and kept by appState.
  static LevelDelegate* GetInstance();
  Ref<VMValue> Invoke(VMScope& scope, const VMArgs& arguments) override;
  Ref<LevelScriptInterface> current;
};

// The path of a file of the levels folder: the user-data copy when there is
// one, else the game data's (relative) path. A user-data copy reached through
// a link that leads out of the user-data "levels/" is refused with an ERROR
// line and the game data's path given.
std::string LevelScriptPath(const std::string& name);
// The most a file of the player's levels folder may hold. A room holding
// every cap RoomGenerator has is well under it; a larger file is refused
// unread, so parsing it never takes the memory.
constexpr size_t kMaxLevelFileBytes = size_t{8} << 20;
// The text at a path LevelScriptPath gave ("" when missing, or when the
// player's file is larger than kMaxLevelFileBytes: an ERROR line says so).
std::string LoadLevelText(const std::string& path);
// A file of the player's levels folder, held to kMaxLevelFileBytes.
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
