/*
 * Compiles a level's script into four programs that share one source and differ in the entry call
 * put at its end, then answers the script's reads, writes and calls on the level object. Get, Set
 * and Call put a log mark around their work, so that lines logged on the script's behalf are
 * charged to its statement budget. Calls go to CallCore, then to the map, scene and game
 * functions, until one returns a value. StartRun refills the allowances of file reads and live
 * toggles that a run and its sub-scripts share. Refused requests are logged once, and the script
 * goes on.
 */
#include "world/levels/LevelScriptInterface.h"

#include <algorithm>
#include <cctype>
#include <climits>
#include <cmath>
#include <functional>
#include <cstdint>
#include <optional>
#include <string>
#include <utility>

#include "app/AppState.h"
#include "app/files/Assets.h"
#include "app/files/PrintLogger.h"
#include "app/files/SafeName.h"
#include "app/Cursor.h"
#include "app/Log.h"
#include "app/MathUtils.h"
#include "app/SharedObjects.h"
#include "bindings/ScriptInterface.h"
#include "platform/files/Files.h"
#include "script/MathLibrary.h"
#include "script/Parser2.h"
#include "script/ScriptFault.h"
#include "script/RandomLibrary.h"
#include "script/ScriptCosts.h"
#include "script/ScriptLimits.h"
#include "script/memory/VMString.h"
#include "script/memory/VMValue.h"
#include "script/vm/VM.h"
#include "script/vm/VMConversions.h"
#include "world/levels/Level.h"
#include "world/levels/LevelBudget.h"
#include "world/levels/LevelHost.h"
#include "world/rooms/Tileset.h"

namespace {

// Float to int, saturating; NaN gives 0.
int SaturatingInt(float value) {
  // NaN fails both comparisons below and would reach the cast, which is undefined for it.
  if (std::isnan(value)) return 0;
  // INT_MAX as a float rounds up to 2147483648, the first value an int cannot hold, so the test
  // has to include equality. The largest float below it, 2147483520, still converts exactly.
  if (value >= static_cast<float>(INT_MAX)) return INT_MAX;
  if (value <= static_cast<float>(INT_MIN)) return INT_MIN;
  return static_cast<int>(value);
}

Ref<VMValue> NumberValue(float value) { return VMValue::FromNumber(value); }
Ref<VMValue> Flag(bool on) { return VMValue::FromNumber(on ? 1.0f : 0.0f); }

// The game being played, or none with an ERROR line naming what needed it.
// Writes pass report false: an assignment reads first, which reported it.
LevelHost* Host(const LevelReads& reads, const std::string& what, bool report = true) {
  if (!reads.host && report) Log("ERROR: level variable " + what + " needs a game being played");
  return reads.host;
}

LevelHost* DishHost(const LevelReads& reads, const std::string& what, bool report = true) {
  LevelHost* host = Host(reads, what, report);
  // With no host, Host has already logged its line, so only a missing dish is reported here.
  if (host && !host->HasDish()) {
    if (report) Log("ERROR: level variable " + what + " needs the game's dish");
    return nullptr;
  }
  return host;
}

// Pops the sub-script folder however the run ends.
struct FolderFrame {
  std::vector<std::string>& stack;
  FolderFrame(std::vector<std::string>& folders, const std::string& folder) : stack(folders) {
    // While the sub-script runs, ResolveScriptPath starts from this folder, and the stack's size
    // is the nesting depth that RunSubscript limits.
    stack.push_back(folder);
  }
  ~FolderFrame() { stack.pop_back(); }
};

std::string RefusedNameLine(const std::string& name, const std::string& what) {
  std::string shown;
  // Bytes outside printable ASCII become '?', so a name with a newline in it still takes one line
  // of the log.
  for (char c : name.substr(0, 80)) shown += (c >= 32 && c < 127) ? c : '?';
  return "ERROR: refused " + what + " name '" + shown + "' from a level script";
}

// One line for the player, naming the file the parser's own lines do not.
std::string SyntaxErrorLine(const std::string& file, const SyntaxErrors& syntax) {
  const std::string where =
      syntax.firstLine > 0 ? "line " + std::to_string(syntax.firstLine) : std::string("the end of the text");
  return "ERROR: the level script '" + file + "' has " + std::to_string(syntax.count) + " syntax error" +
         (syntax.count == 1 ? "" : "s") + ", the first at " + where + "; what failed to parse is left out";
}

// The line refusing a level script file of this many bytes; "" when it may
// be compiled.
std::string TooLargeScriptLine(const std::string& path, uint64_t bytes) {
  // A file of exactly the limit is accepted; one byte more is refused.
  if (bytes <= LevelBudget::kMostScriptFileBytes) return "";
  return "ERROR: refused the level script '" + path + "': larger than the " +
         std::to_string(LevelBudget::kMostScriptFileBytes) + " bytes a level script may have";
}

// The same, looked at before the file is read.
std::string TooLargeScriptLine(const std::string& path) {
  // A size that cannot be found counts as 0 and passes. Callers test the length of the text again
  // once it is read, so this only spares reading a file known to be too large.
  return TooLargeScriptLine(path, Files::FileSize(path).value_or(0));
}

}  // namespace

std::string ShownInLog(const std::string& text) {
  constexpr size_t kMostShown = 200;
  return text.size() > kMostShown ? text.substr(0, kMostShown) + "..." : text;
}

// A file in the player's folder wins over the game's own of the same name. The user root at the
// front of the result is how LoadLevelText later tells the two apart, so it must stay the prefix.
std::string LevelScriptPath(const std::string& name) {
  const std::string relative = "levels/" + name;
  const std::string& user = Files::UserRoot();
  if (user.empty() || Files::TypeOf(user + relative) != Files::FileType::File) return relative;
  // The player's file through a link that leads out of their levels is
  // refused; the game's own file of that name is read instead.
  if (!StaysUnderOrLog(user + "levels/", user + relative)) return relative;
  return user + relative;
}

std::string LoadOwnLevelFile(const std::string& path) {
  const Files::CappedText read = Files::LoadTextWithin(path, LevelBudget::kMostLevelFileBytes);
  if (read.tooLarge) {
    Log("ERROR: refused '" + path + "': larger than the " + std::to_string(LevelBudget::kMostLevelFileBytes) +
        " bytes a level file may have");
  }
  // A file that is too large or cannot be read ends up as an empty text, and callers treat both as
  // having nothing to use.
  return read.text.value_or("");
}

std::string LoadLevelText(const std::string& path) {
  const std::string& user = Files::UserRoot();
  // Only paths under the user root get the capped read from disk; a relative path such as
  // "levels/a.mc" goes to the game's assets.
  if (!user.empty() && path.compare(0, user.size(), user) == 0) return LoadOwnLevelFile(path);
  return LoadTextAsset(path);
}

bool IsLevelPathName(const std::string& name) {
  bool ok = !name.empty() && name.front() != '/';
  size_t start = 0;
  // The bound includes the size itself, so a trailing slash is checked as an empty last part: "a/"
  // gives "a", then "". Without a further slash, start becomes size + 1 and the loop ends.
  while (ok && start <= name.size()) {
    size_t end = name.find('/', start);
    if (end == std::string::npos) end = name.size();
    const std::string part = name.substr(start, end - start);
    ok = part != ".." && part != "." && Files::IsSafeName(part);
    start = end + 1;
  }
  return ok;
}

bool CheckLevelPathName(const std::string& name, const std::string& what) {
  if (IsLevelPathName(name)) return true;
  Log(RefusedNameLine(name, what));
  return false;
}

// Returns itself on failure too. By then the name and owner are set and the reason is logged, but
// this call leaves no compiled program behind, so a caller has to look at the programs or the
// source to tell.
LevelScriptInterface& LevelScriptInterface::Load(Level* owner, const std::string& scriptName) {
  name = scriptName;
  level = owner;
  VM& vm = ScriptVM::Instance();
  Log("MAKING LEVEL FROM SCRIPT : " + scriptName);
  // The extension is taken off and ".mc" put on below, so the name works with or without it and
  // cannot choose another kind of file.
  const std::string stripped = StripExtension(scriptName);
  if (!CheckLevelPathName(stripped, "level script")) return *this;
  const std::string path = LevelScriptPath(stripped + ".mc");
  Log("   path:(" + path + ")");
  std::string tooLarge = TooLargeScriptLine(path);
  if (tooLarge.empty()) {
    source = LoadLevelText(path);
    tooLarge = TooLargeScriptLine(path, source.size());  // a file that grew since
  }
  if (!tooLarge.empty()) {
    Log(tooLarge);
    source.clear();
    return *this;
  }
  if (source.empty()) {
    // Without a source every entry call would fail; none of them runs.
    Log("ERROR: the level script '" + path + "' could not be read");
    return *this;
  }
  // The two arrays are matched by index, and the loop below runs over the same four. A new entry
  // point needs a line in both and a higher bound.
  Ref<VMScope>* programs[] = {&setinfoProgram, &initializeProgram, &updateProgram, &eventProgram};
  const char* entries[] = {"setinfo();", "initialize();", "update();", "event();"};
  SyntaxErrors syntax;
  // The parser's lines come once per program: the level's allowance of
  // them goes to the first.
  ScopedScriptPrintCap fewLines(syntaxLinesLeft > 0 ? syntaxLinesLeft : -1);
  try {
    // Each program is the whole source plus one call, so the update program ends in "update();"
    // and running it also runs the source's top-level code. Only the first program collects syntax
    // errors, as the other three would count the same ones again.
    for (int i = 0; i < 4; ++i) *programs[i] = vm.Compile(source + entries[i], nullptr, "", i == 0 ? &syntax : nullptr);
    syntaxLinesLeft -= fewLines.Written();
  } catch (const ScriptFault& fault) {
    // The lines written are taken off after a fault as well, because sub-scripts compiled later
    // draw on the same allowance.
    syntaxLinesLeft -= fewLines.Written();
    Log("ERROR: the level script '" + path + "' does not compile: " + fault.Line());
    // A fault in the third program would otherwise leave the first two ready to run, giving a
    // level that starts but never updates.
    for (Ref<VMScope>* program : programs) *program = Ref<VMScope>();
    return *this;
  }
  // The parser's lines name no file and come once per program.
  if (syntax.count > 0) Log(SyntaxErrorLine(path, syntax));
  LevelDelegate* delegate = LevelDelegate::GetInstance();
  for (Ref<VMScope>* program : programs) (*program)->DefineDelegate("registerlevel", Ref<IVMDelegate>(delegate));
  // The delegate hands out the owner's script, not this object directly. Without an owner it is
  // cleared, so a previous level's interface is not handed out in its place.
  delegate->current = owner ? owner->script : Ref<LevelScriptInterface>();
  return *this;
}

void LevelScriptInterface::Dispose() {
  for (Ref<VMScope>* program : {&setinfoProgram, &initializeProgram, &updateProgram, &eventProgram}) {
    // A program's variables can hold the interface they got from registerlevel, while the
    // interface holds the program. Clearing the variables before dropping the reference breaks
    // that ring, so that both can be freed.
    if (*program) (*program)->ClearVariables();
    *program = Ref<VMScope>();
  }
  for (auto& [key, scope] : subscriptCache) {
    // Sub-scripts that were refused or did not compile are cached as empty references, so the
    // scope may be null.
    if (scope) scope->ClearVariables();
  }
  subscriptCache.clear();
}

Ref<VMValue> LevelScriptInterface::Get(VMScope& scope, const std::string& var) {
  // The text read is paid by the script machine; a line it logged, here.
  const LogMark mark = MarkLog();
  Ref<VMValue> value = GetVariable(scope, var);
  ChargeLogSince(mark);
  return value;
}

Ref<VMValue> LevelScriptInterface::GetVariable(VMScope& scope, const std::string& var) {
  // Without a level or its dot, the fields of the map read as empty text or 0 and nothing is
  // logged. Names handled in this method come before the level's own variables.
  LevelDot* dot = level ? level->dot.get() : nullptr;
  if (var == "name") return VMValue::FromString(dot ? dot->info.name : "");
  if (var == "desc") return VMValue::FromString(dot ? dot->info.desc : "");
  if (var == "coord_x") return NumberValue(dot ? dot->info.coord.x : 0.0f);
  if (var == "coord_y") return NumberValue(dot ? dot->info.coord.y : 0.0f);
  if (var == "icon") return VMValue::FromString(dot ? dot->info.icon : "");
  if (var == "event_name") return VMValue::FromString(eventName);
  const Cursor* cursor = reads_.objects.cursor;
  if (var == "cursor_down") return Flag(cursor && cursor->left.down);
  if (var == "cursor_busy") return Flag(cursor && cursor->used > 0);
  if (var == "completed") return Flag(level && level->IsComplete());
  if (var == "tileset") return VMValue::FromString(tileset ? tileset->name : "");
  if (var == "live") {
    LevelHost* host = Host(reads_, var);
    return Flag(host && host->IsLive());
  }
  if (var == "creature_x" || var == "creature_y" || var == "creature_calories") {
    LevelHost* host = Host(reads_, var);
    // With no player creature its position and calories read as 0, so a script that must tell this
    // from a real 0 needs another sign.
    if (!host || !host->HasPlayerCreature()) return NumberValue(0.0f);
    if (var == "creature_calories") return NumberValue(host->PlayerCalories());
    const Vector2 at = host->PlayerPosition();
    return NumberValue(var == "creature_x" ? at.x : at.y);
  }
  if (var == "gravity" || var == "enable_waveforce" || var == "maximum_zoom") {
    LevelHost* host = DishHost(reads_, var);
    if (!host) return NumberValue(0.0f);
    if (var == "gravity") return NumberValue(host->Gravity());
    if (var == "enable_waveforce") return Flag(host->WaveForce());
    return NumberValue(host->MaximumZoom());
  }
  if (level) {
    auto it = level->variables.find(var);
    // Variables are stored as text, so a number the script wrote comes back here as its text form.
    if (it != level->variables.end()) return VMValue::FromString(it->second);
  }
  // `level.x = v` reads level.x first; only a real read of a missing one is a fault.
  // An update reads its variables every frame: each missing one is said once.
  if (!scope.ReadingForAssignment()) {
    const SaidOnce::Say say = unsetReadsSaid_.Note(var);
    if (say == SaidOnce::Say::kFirst)
      Log("ERROR:  level trying to get variable " + var + " without it having been set! (not logged again)");
    else if (say == SaidOnce::Say::kTooMany)
      Log("ERROR: the level '" + name + "' keeps reading variables never set; no longer logged");
  }
  return VMValue::FromString("");
}

void LevelScriptInterface::Set(VMScope&, const std::string& var, const Ref<VMValue>& value) {
  // The text taken is paid by the script machine; the lines the write
  // logs, here, as a call's.
  const LogMark mark = MarkLog();
  // The value is passed as text, as a number and as it was given: names and files use the text,
  // coordinates and switches the number, and the level's own variables the original value.
  SetVariable(var, RawText(value.get()), RawNumber(value.get()), value);
  ChargeLogSince(mark);
}

void LevelScriptInterface::SetVariable(const std::string& var, const std::string& text, float number,
                                       const Ref<VMValue>& value) {
  LevelDot* dot = level ? level->dot.get() : nullptr;
  const std::string call = "level." + var;
  // The map shows the name and the description; the level keeps all four.
  const bool shown = var == "name" || var == "desc" || var == "icon" || var == "event_name";
  // The length is tested first, so a text too long to show is not counted as kept. Either refusal
  // returns before any assignment, and the old value stays in place.
  if (shown && (!TakeShownText(call, text) || !KeepInSlot(call, var, static_cast<int64_t>(text.size())))) return;
  if (var == "name") {
    if (dot) dot->info.name = text;
    if (level) level->name = text;
  } else if (var == "desc") {
    if (dot) dot->info.desc = text;
  } else if (var == "coord_x" || var == "coord_y") {
    // The conditional yields the field itself, not a copy of it, so one assignment serves both
    // axes.
    if (dot) (var == "coord_x" ? dot->info.coord.x : dot->info.coord.y) = number;
  } else if (var == "icon") {
    if (dot) dot->info.icon = text;
  } else if (var == "event_name") {
    eventName = text;
  } else if (var == "live") {
    // The toggle is spent before the host is looked up, so an assignment with no game being played
    // uses one too. Numbers above 0 turn live play on; 0 and below turn it off.
    if (!TakeLiveToggle()) return;
    if (LevelHost* host = Host(reads_, var, false)) host->SetLive(number > 0.0f);
  } else if (var == "cursor_down" || var == "cursor_busy" || var == "creature_x" || var == "creature_y") {
    // read-only
  } else if (var == "creature_calories") {
    Log("Level setting creature's calories to: " + VMValueToString(NumberValue(number).get()));
    LevelHost* host = Host(reads_, var, false);
    if (host && host->HasPlayerCreature()) host->SetPlayerCalories(number);
  } else if (var == "gravity") {
    if (LevelHost* host = DishHost(reads_, var, false)) host->SetGravity(number);
  } else if (var == "enable_waveforce") {
    if (LevelHost* host = DishHost(reads_, var, false)) host->SetWaveForce(number > 0.0f);
  } else if (var == "maximum_zoom") {
    if (LevelHost* host = DishHost(reads_, var, false)) host->SetMaximumZoom(number);
  } else if (var == "line_folder") {
    // Reads the folder's lines.
    ScriptLimits::ChargeStatements(LevelBudget::kStatementsPerFileRead);
    // The charge comes before this check, so a refused folder name costs as much as an accepted
    // one.
    if (!TakeFileName(call, text)) return;
    if (LevelHost* host = Host(reads_, var, false)) host->SetLineFolder(text);
  } else if (var == "tileset") {
    ScriptLimits::ChargeStatements(LevelBudget::kStatementsPerFileRead);
    if (!TakeFileName(call, text)) return;
    // A name that is not found leaves the level without a tileset. FileMissing remembers it, so
    // writing the same name again stops at TakeFileName above and does not search again.
    tileset = FindTileset(text);
    if (tileset == nullptr) FileMissing(call, text);
  } else {
    std::string stored = VMValueToString(value.get());
    if (!level) return;
    // The level keeps the name and the text (less what it kept before).
    auto found = level->variables.find(var);
    const auto entry = static_cast<int64_t>(var.size()) + LevelBudget::kEntryBytes;
    const int64_t before = found != level->variables.end() ? entry + static_cast<int64_t>(found->second.size()) : 0;
    // Only the change is counted. A first "100" in a variable "hp" asks for 2 + 3 bytes plus
    // kEntryBytes; replacing it with "95" then asks for -1. When refused, the old text stays.
    if (!Keep("level variables", entry + static_cast<int64_t>(stored.size()) - before)) return;
    Log("set level var '" + var + "' to '" + ShownInLog(stored) + "'");
    level->variables[var] = std::move(stored);
  }
}

Ref<VMValue> LevelScriptInterface::Call(VMScope&, const std::string& call, const VMArgs& arguments) {
  // The call may drop the last other reference to this interface. Holding one here keeps its
  // members valid until the log has been charged.
  Ref<LevelScriptInterface> keep(this);
  // Its texts are paid by the script machine before the call; the lines it
  // logged, here.
  const LogMark mark = MarkLog();
  Ref<VMValue> value = Dispatch(call, arguments);
  ChargeLogSince(mark);
  return value;
}

LevelScriptInterface::LogMark LevelScriptInterface::MarkLog() const {
  // The mark takes both what was printed and what was already charged, since calls can nest: a
  // sub-script's own calls charge their lines while the outer runscript call is still open.
  return {LogLinesPrinted(), LogBytesPrinted(), linesCharged_, bytesCharged_};
}

void LevelScriptInterface::ChargeLogSince(const LogMark& mark) {
  // Lines printed since the mark, less those already charged since then. If a runscript call saw 5
  // new lines and the calls inside it paid for 3, it pays for the other 2.
  const int64_t lines = std::max<int64_t>(0, LogLinesPrinted() - mark.lines - (linesCharged_ - mark.linesCharged));
  const int64_t bytes = std::max<int64_t>(0, LogBytesPrinted() - mark.bytes - (bytesCharged_ - mark.bytesCharged));
  // Added to the totals so that the mark of an enclosing call counts these as paid and does not
  // charge them a second time.
  linesCharged_ += lines;
  bytesCharged_ += bytes;
  ScriptLimits::ChargeStatements(lines * ScriptCosts::kStatementsPerLine + bytes * ScriptCosts::kStatementsPerLineByte);
}

bool LevelScriptInterface::Keep(const std::string& call, int64_t bytes) {
  // An interface without a level has no budget to count against, so everything passes. The amount
  // may be negative, as when a variable gets a shorter text.
  if (!level || level->Keep(bytes)) return true;
  SayRefusalOnce("ERROR: the level '" + name + "' keeps all it may (" + std::to_string(level->budget.kept) +
                 " bytes); refused " + call);
  return false;
}

bool LevelScriptInterface::KeepInSlot(const std::string& call, const std::string& slot, int64_t bytes) {
  if (!level || level->KeepInSlot(slot, bytes)) return true;
  SayRefusalOnce("ERROR: the level '" + name + "' keeps all it may (" + std::to_string(level->budget.kept) +
                 " bytes); refused " + call);
  return false;
}

bool LevelScriptInterface::TakeShownText(const std::string& call, const std::string& text) {
  if (text.size() > LevelBudget::kMostTextBytes) {
    SayRefusalOnce("ERROR: refused " + call + " of a text longer than the " +
                   std::to_string(LevelBudget::kMostTextBytes) + " bytes a level may show");
    return false;
  }
  // The price grows with the text's length in bytes, as laying out a long text takes longer than
  // the one statement that set it.
  ScriptLimits::ChargeWork(static_cast<int64_t>(text.size()) * LevelBudget::kLayoutUnitsPerCharacter);
  return true;
}

bool LevelScriptInterface::TakeFileName(const std::string& call, const std::string& file) {
  if (file.size() > LevelBudget::kMostTextBytes) {
    SayRefusalOnce("ERROR: refused " + call + " of a file name longer than " +
                   std::to_string(LevelBudget::kMostTextBytes) + " bytes");
    return false;
  }
  std::set<std::string>& named = fileNames_[call];
  // A name seen before costs no new room and passes even when the set is full, unless it was found
  // missing. Names are held per call, so "level.tileset" and "level.line_folder" each have their
  // own allowance.
  if (named.count(file) > 0) return missingFiles_[call].count(file) == 0;
  if (named.size() >= LevelBudget::kMostFileNamesPerCall) {
    SayRefusalOnce("ERROR: the level '" + name + "' has named " + std::to_string(LevelBudget::kMostFileNamesPerCall) +
                   " files to " + call + ", the most a level may; it names no new one");
    return false;
  }
  if (!Keep(call, static_cast<int64_t>(file.size()) + LevelBudget::kEntryBytes)) return false;
  // Recorded only once its bytes are counted, so a name refused for lack of room is not taken for
  // a known one later.
  named.insert(file);
  return true;
}

void LevelScriptInterface::FileMissing(const std::string& call, const std::string& file) {
  // Only names that TakeFileName accepted are recorded, which holds the missing set to the same
  // limit as the named one.
  if (fileNames_[call].count(file) > 0) missingFiles_[call].insert(file);
}

void LevelScriptInterface::StartRun() {
  // Needed before each run of a program, or the run has only what the last one left. RunSubscript
  // does not call it, so nested scripts share these allowances and gain no new ones.
  fileReadsLeft_ = LevelBudget::kMostFileReadsPerRun;
  missedReadsLeft_ = LevelBudget::kMostMissedFileReadsPerRun;
  liveTogglesLeft_ = LevelBudget::kMostLiveTogglesPerRun;
}

bool LevelScriptInterface::TakeLiveToggle() {
  if (liveTogglesLeft_ <= 0) {
    SayRefusalOnce("ERROR: the level '" + name + "' started or ended live play more than " +
                   std::to_string(LevelBudget::kMostLiveTogglesPerRun) + " times in one run; past that a run does not");
    return false;
  }
  --liveTogglesLeft_;
  ScriptLimits::ChargeStatements(LevelBudget::kStatementsPerLiveToggle);
  return true;
}

std::optional<std::string> LevelScriptInterface::PaidRead(const std::function<std::string()>& read) {
  // Misses have an allowance of their own, which can end a run's reading while ordinary reads
  // remain. A null result means nothing was read; an empty text means the read was made and paid
  // for but found nothing.
  if (fileReadsLeft_ <= 0 || missedReadsLeft_ <= 0) {
    SayRefusalOnce("ERROR: the level '" + name +
                   "' asked for more files in one run than it may read; past that a run reads no more");
    return std::nullopt;
  }
  // Charged before the read, so a script that cannot pay does not make the disk work first.
  ScriptLimits::ChargeStatements(LevelBudget::kStatementsPerFileRead);
  std::string text = read();
  --fileReadsLeft_;
  if (text.empty()) --missedReadsLeft_;
  return text;
}

std::optional<std::string> LevelScriptInterface::ReadPaidLevelFile(const std::string& path) {
  std::optional<std::string> text = PaidRead([&path] { return LoadLevelText(path); });
  // The length is charged on top of the flat price of the read. The division rounds down, so a
  // text shorter than kTextBytesPerStatement adds nothing.
  if (text) ScriptLimits::ChargeStatements(static_cast<int64_t>(text->size()) / LevelBudget::kTextBytesPerStatement);
  return text;
}

Ref<VMValue> LevelScriptInterface::Dispatch(const std::string& call, const VMArgs& arguments) {
  // An empty result stands both for an unknown name and for a function that returns nothing, so a
  // finished "print" is still offered to the later groups. A name must therefore be served by only
  // one of them, or it would run twice.
  if (Ref<VMValue> value = CallCore(call, arguments)) return value;
  if (Ref<VMValue> value = CallLevelMapBuiltin(*this, call, arguments)) return value;
  if (Ref<VMValue> value = CallLevelSceneBuiltin(*this, call, arguments)) return value;
  return CallLevelGameBuiltin(*this, call, arguments);
}

Ref<VMValue> LevelScriptInterface::CallCore(const std::string& call, const VMArgs& arguments) {
  if (call == "runscript") {
    RunSubscript(arguments);
  } else if (call == "print") {
    CheckArgumentCount("level.print", arguments, 1, -1);
    const VMValue* value = arguments[0].get();
    const std::string text = RawText(value);
    const std::string line = !text.empty() ? text : VMValueToString(NumberValue(RawNumber(value)).get());
    // Paid before it is printed: a line longer than what is left of the
    // budget is not printed at all.
    ScriptLimits::ChargeStatements(ScriptCosts::kStatementsPerLine +
                                   static_cast<int64_t>(line.size()) * ScriptCosts::kStatementsPerLineByte);
    // Booked as charged before Log prints it; otherwise ChargeLogSince at the end of the call
    // would take this line for unpaid and charge it again.
    ++linesCharged_;
    bytesCharged_ += static_cast<int64_t>(line.size());
    Log(line);
  } else if (call == "rand") {
    CheckArgumentCount("level.rand", arguments, 2, -1);
    const int low = SaturatingInt(VMValueToFloat(arguments[0].get()));
    const int high = SaturatingInt(VMValueToFloat(arguments[1].get()));
    // An empty or reversed range gives the low bound, so rand(5, 5) and rand(5, 2) both return 5.
    if (high <= low) return NumberValue(static_cast<float>(low));
    // The difference is taken in 64 bits because it can exceed an int: from INT_MIN to INT_MAX it
    // is 4294967295, cut here to 2147483647. The sum below is widened for the same reason.
    const int64_t span = std::min<int64_t>(static_cast<int64_t>(high) - low, INT_MAX);
    return NumberValue(static_cast<float>(low + static_cast<int64_t>(RandomInt(0, static_cast<int>(span)))));
  }
  return {};
}

std::string LevelScriptInterface::ResolveScriptPath(const std::string& file, bool always) const {
  // A file that names a folder is used as given unless the caller insists. A bare name is looked
  // for beside the script now running: "door" asked for by the sub-script "caves/intro" becomes
  // "caves/door".
  if (!DirectoryOfPath(file).empty() && !always) return file;
  const std::string base = subscriptFolders.empty() ? DirectoryOfPath(name) : subscriptFolders.back();
  return base + "/" + file;
}

namespace {
// Empty (no entry), or letters, digits and _ not starting with a digit.
bool IsEntryName(const std::string& entry) {
  if (entry.size() > LevelBudget::kMostEntryNameBytes) return false;
  // The cast matters: a char may be negative, and the character tests are undefined for negative
  // values other than EOF.
  if (!entry.empty() && std::isdigit(static_cast<unsigned char>(entry[0]))) return false;
  return std::all_of(entry.begin(), entry.end(),
                     [](char c) { return std::isalnum(static_cast<unsigned char>(c)) || c == '_'; });
}
}  // namespace

void LevelScriptInterface::RunSubscript(const VMArgs& arguments) {
  CheckArgumentCount("level.runscript", arguments, 1, 2);
  std::string file = StripExtension(RawText(arguments, 0));
  const std::string entry = arguments.size() == 2 ? RawText(arguments, 1) : std::string();
  LevelDelegate* delegate = LevelDelegate::GetInstance();
  // All levels share the one delegate, so it is pointed back at this level before the sub-script
  // can call registerlevel.
  if (level) delegate->current = level->script;
  // The entry is a function's name, called after the file's text: anything
  // else would be compiled as part of the program, unbounded by the file's
  // own limit.
  if (!IsEntryName(entry)) {
    SayRefusalOnce("ERROR: level sub-script '" + file.substr(0, 80) + "' refused: its entry '" + entry.substr(0, 80) +
                   "' is not a function's name (letters, digits and _, at most " +
                   std::to_string(LevelBudget::kMostEntryNameBytes) + ")");
    return;
  }
  // The stack holds one folder for each sub-script now running, so this also ends a sub-script
  // that runs itself.
  if (subscriptFolders.size() >= static_cast<size_t>(LevelBudget::kMaxSubscriptDepth)) {
    SayRefusalOnce("ERROR: level sub-script '" + file.substr(0, 80) + "' refused: sub-scripts nested too deep");
    return;
  }
  file = ResolveScriptPath(file, false);
  // Checked after resolving, so that the folder put in front is held to the same rules as the name
  // the script gave.
  if (!IsLevelPathName(file)) {
    SayRefusalOnce(RefusedNameLine(file, "level sub-script"));
    return;
  }
  // An entry contains no comma, so the last one always divides the two, as in "caves/door,open".
  // The same file with another entry is another program, compiled and counted separately.
  const std::string key = file + "," + entry;
  auto found = subscriptCache.find(key);
  if (found == subscriptCache.end()) {
    // Each new name (or entry) reads a file and keeps what it compiled for
    // the level's life: a loop that names a new one each time would fill
    // memory, so it pays for the read and the text, and a level keeps only
    // so many.
    if (subscriptCache.size() >= LevelBudget::kMostSubscripts) {
      SayRefusalOnce("ERROR: the level '" + name + "' has run " + std::to_string(LevelBudget::kMostSubscripts) +
                     " different sub-scripts, the most a level may; it runs no new one");
      return;
    }
    const std::string path = LevelScriptPath(file + ".mc");
    // Refused unread, and kept as one that does not compile.
    std::string tooLarge = TooLargeScriptLine(path);
    std::optional<std::string> read;
    if (tooLarge.empty()) {
      read = ReadPaidLevelFile(path);
      // The run has used up its reads. Nothing is cached, so a later run can still load this
      // sub-script.
      if (!read) return;
      tooLarge = TooLargeScriptLine(path, read->size());
    }
    if (!tooLarge.empty()) {
      SayRefusalOnce(tooLarge);
      subscriptCache.emplace(key, Ref<VMScope>());
      return;
    }
    std::string text = std::move(*read);
    if (!entry.empty()) text += entry + "();";
    // What it compiles to is kept for the level's life.
    const int64_t kept = static_cast<int64_t>(key.size()) + LevelBudget::kEntryBytes +
                         static_cast<int64_t>(text.size()) * LevelBudget::kCompiledBytesPerTextByte;
    // For the key "caves/door,open" and a text of 1000 bytes this asks for 15 + kEntryBytes + 1000
    // * kCompiledBytesPerTextByte. A refusal is not cached, so the next attempt reads the file
    // again.
    if (!Keep("level.runscript", kept)) return;
    Ref<VMScope> scope;
    SyntaxErrors syntax;
    ScopedScriptPrintCap fewLines(syntaxLinesLeft > 0 ? syntaxLinesLeft : -1);
    try {
      scope = ScriptVM::Instance().Compile(text, nullptr, "", &syntax);
      syntaxLinesLeft -= fewLines.Written();
    } catch (const ScriptFault& fault) {
      syntaxLinesLeft -= fewLines.Written();
      // Kept as unreadable: an update that runs it every frame says so once.
      if (level) level->Keep(static_cast<int64_t>(key.size()) + LevelBudget::kEntryBytes - kept);
      // The correction above comes to minus the share of the compiled text, so the level goes on
      // paying for the key stored here but not for a program it never got.
      subscriptCache.emplace(key, Ref<VMScope>());
      Log("ERROR: the level sub-script '" + file + "' does not compile: " + fault.Line());
      return;
    }
    // Said once: the same file may run with many entries.
    if (syntax.count > 0) SayRefusalOnce(SyntaxErrorLine(path, syntax));
    scope->DefineDelegate("registerlevel", Ref<IVMDelegate>(delegate));
    // Done once for each compiled scope before it is cached, so later runs of the same key find
    // the libraries in place.
    RegisterMathLibrary(*scope);
    RegisterRandomLibrary(*scope);
    found = subscriptCache.emplace(key, scope).first;
  }
  // A copy of the reference, so the scope stays alive while it runs even if the cache is cleared
  // in the meantime.
  Ref<VMScope> scope = found->second;
  // An empty scope marks a file that was too large or did not compile. Its later runs end here
  // without another read or message.
  if (!scope) return;
  // Needs a name to live until the run is over; an unnamed temporary would pop the folder again
  // before the script started.
  FolderFrame frame(subscriptFolders, DirectoryOfPath(file));
  scope->Run();
}

bool LevelScriptInterface::CheckPathName(const std::string& file, const std::string& what) {
  if (IsLevelPathName(file)) return true;
  SayRefusalOnce(RefusedNameLine(file, what));
  return false;
}

void LevelScriptInterface::SayRefusalOnce(const std::string& line) const {
  // An update that asks for a file or runs a sub-script does so every frame:
  // each refusal is said once, and names that keep changing are cut off
  // after a few.
  const SaidOnce::Say say = refusalsSaid_.Note(line);
  if (say == SaidOnce::Say::kAgain) return;
  if (say == SaidOnce::Say::kTooMany) {
    Log("ERROR: the names asked for by the level '" + name + "' keep being refused in new ways; no longer logged");
    return;
  }
  Log(line + " (not logged again)");
}

namespace {
// Programs still holding the delegate must not keep the last level's
// interface (and so its programs) alive once the game lets go of it.
struct LevelDelegateHolder {
  static constexpr SharedSlot kSlot = SharedSlot::kLevelDelegate;
  Ref<LevelDelegate> delegate = MakeRef<LevelDelegate>();
  ~LevelDelegateHolder() { delegate->current = nullptr; }
};
}  // namespace

LevelDelegate* LevelDelegate::GetInstance() { return appState->Owned<LevelDelegateHolder>().delegate.get(); }

// The level is looked up at the moment of the call, so a program gets whichever one is current
// then, not the one it was compiled for.
Ref<VMValue> LevelDelegate::Invoke(VMScope&, const VMArgs&) { return VMValue::FromObject(current); }
