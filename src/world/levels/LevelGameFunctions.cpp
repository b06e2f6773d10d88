// The level functions that steer the game being played: timers, input, the
// workshop, voice lines, the HUD, completion, places, beacons, creatures,
// items and eggs. The player creature's are in levels/LevelCreatureFunctions.cpp.
#include "world/levels/LevelGameFunctions.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <map>
#include <string>

#include "app/Cursor.h"
#include "app/sound/LineController.h"
#include "app/sound/LineSet.h"
#include "app/Log.h"
#include "app/TextUtils.h"
#include "app/time/TimeKeeper.h"
#include "app/SharedObjects.h"
#include "bindings/ScriptInterface.h"
#include "body/Creature.h"
#include "body/dish/DishEngine.h"
#include "brain/Biobit.h"
#include "brain/Brain.h"
#include "brain/cells/Synapse.h"
#include "gui/ZelCanvas.h"
#include "platform/data/Numbers.h"
#include "script/ScriptLimits.h"
#include "script/vm/VMConversions.h"
#include "world/GameWindow.h"
#include "world/GameWorkshop.h"
#include "world/items/Item.h"
#include "world/items/ItemTypes.h"
#include "world/levels/Level.h"
#include "world/levels/LevelBudget.h"
#include "world/levels/LevelFunctions.h"
#include "world/levels/LevelHost.h"
#include "world/levels/LevelScriptInterface.h"
#include "world/races/Countdown.h"
#include "world/rooms/Room.h"
#include "world/rooms/RoomBuilder.h"

namespace levelgame {

// Fetches the workshop through the level's host, so a level without a game gets its ERROR line
// from LevelGameHost and none from here. Null comes back in both failing cases, and callers have
// to test it before they use the workshop.
IGameWorkshop* GameWorkshop(const LevelScriptInterface& script, const std::string& function) {
  LevelHost* host = LevelGameHost(script, function);
  if (host == nullptr) return nullptr;
  IGameWorkshop* workshop = host->Workshop();
  if (workshop == nullptr) Log("ERROR: level." + function + " needs the game's workshop");
  return workshop;
}

// Null has two causes, a level without a game and a game whose host gives no player creature. The
// first is logged by LevelGameHost; the second is not logged here, so a caller that needs to
// report it has to do so itself.
Creature* PlayerCreature(const LevelScriptInterface& script, const std::string& function) {
  LevelHost* host = LevelGameHost(script, function);
  return host != nullptr ? host->PlayerCreature() : nullptr;
}

// An argument that was not passed reads as 0, not as an error. A function for which 0 is a real
// request, as window_set_focus, therefore checks its argument count first.
int IntArgument(const VMArgs& arguments, size_t index) {
  return ToIntChecked(index < arguments.size() ? VMValueToFloat(arguments[index].get()) : 0.0f);
}

// Functions with an optional filter call this even when the argument may be missing, and take an
// empty text to mean no filter, as count_creatures and clear_item_tags do.
std::string LowerText(const VMArgs& arguments, size_t index) { return LowerCase(RawText(arguments, index)); }

}  // namespace levelgame

namespace levelgame {
namespace {

// The empty Ref that functions without a result hand back. CallLevelGameBuiltin gives the same for
// a name that is not in its table.
const Ref<VMValue> kNone;

// Shorthand for results; counts and modes are cast to float by the caller because a script number
// is made from a float.
Ref<VMValue> Number(float value) { return VMValue::FromNumber(value); }

// The calling level's timer of the name in argument 0, or none.
Timer* NamedTimer(LevelScriptInterface& script, const VMArgs& arguments) {
  Level* level = script.level;
  return level != nullptr ? FindTimer(level->timers, RawText(arguments, 0)) : nullptr;
}

// ---- timers, input, the workshop --------------------------------------

Ref<VMValue> LevelMouseDown(LevelScriptInterface& script, const VMArgs&) {
  // Without a cursor the button counts as up, so the script still gets a plain yes or no.
  const Cursor* cursor = script.Reads().objects.cursor;
  return MakeBoolValue(cursor != nullptr && cursor->left.down);
}

// Takes a name and a length in seconds, kept in milliseconds: 2.5 becomes 2500. The steps run from
// the cheapest refusal to the lasting change: name taken, too many timers, no allowance left, and
// then the timer is made.
Ref<VMValue> LevelTimerCreate(LevelScriptInterface& script, const VMArgs& arguments) {
  CheckArgumentCount("level.timer_create", arguments, 2, 2);
  Level* level = script.level;
  if (level == nullptr) return kNone;
  const int32_t ms = ToIntChecked(static_cast<double>(RawNumber(arguments, 1)) * 1000.0);
  const std::string name = RawText(arguments, 0);
  // A name in use leaves its timer running as it is. The test stands before the limit and the
  // allowance, so a script that calls timer_create in every frame pays for the timer once and is
  // not refused for a timer it already has.
  if (FindTimer(level->timers, name) != nullptr) return kNone;
  // Tested before the new timer is added, so the list can reach kMostTimers here but not pass it.
  if (level->timers.size() >= LevelBudget::kMostTimers) {
    script.SayRefusalOnce("ERROR: the level '" + script.name + "' has " + std::to_string(LevelBudget::kMostTimers) +
                          " timers, the most a level may; it makes no more");
    return kNone;
  }
  // The name's bytes are counted twice, along with the timer and the entry that holds it. Counting
  // comes before creation, so a refusal leaves the timers unchanged.
  if (!script.Keep("level.timer_create",
                   static_cast<int64_t>(sizeof(Timer) + 2 * name.size()) + LevelBudget::kEntryBytes))
    return kNone;
  // A new timer runs once; a script that wants it to start over asks for that with timer_loop.
  if (Timer* timer = CreateNamedTimer(ms, level->timers, name)) timer->repeat = false;
  return kNone;
}

Ref<VMValue> LevelTimerLoop(LevelScriptInterface& script, const VMArgs& arguments) {
  CheckArgumentCount("level.timer_loop", arguments, 2, 2);
  // A number above zero turns repeating on, and zero or less turns it off. An unknown timer name
  // is passed over without a log line.
  if (Timer* timer = NamedTimer(script, arguments)) timer->repeat = RawNumber(arguments, 1) > 0.0f;
  return kNone;
}

Ref<VMValue> LevelTimerReset(LevelScriptInterface& script, const VMArgs& arguments) {
  CheckArgumentCount("level.timer_reset", arguments, 1, 1);
  if (Timer* timer = NamedTimer(script, arguments)) timer->Reset();
  return kNone;
}

// Gives the time left in seconds: 2500 ms remaining reads as 2.5. An unknown name gives 0, the
// same as a timer that has just run out.
Ref<VMValue> LevelTimerCurrent(LevelScriptInterface& script, const VMArgs& arguments) {
  CheckArgumentCount("level.timer_current", arguments, 1, -1);
  const Timer* timer = NamedTimer(script, arguments);
  return Number(timer != nullptr ? static_cast<float>(timer->remaining * 0.001) : 0.0f);
}

// Gives milliseconds, where timer_current gives seconds: a timer of 4000 with 1500 remaining has
// 2500 elapsed. The duration is widened to 64 bits first, so the subtraction cannot overflow when
// the remaining time lies far below zero.
Ref<VMValue> LevelTimerElapsed(LevelScriptInterface& script, const VMArgs& arguments) {
  CheckArgumentCount("level.timer_elapsed", arguments, 1, -1);
  const Timer* timer = NamedTimer(script, arguments);
  return Number(timer != nullptr ? static_cast<float>(static_cast<int64_t>(timer->duration) - timer->remaining) : 0.0f);
}

// Moves the timer on by one frame of dish time and hands back what its Update says. At speed 2 a
// frame of 16 ms takes 32 ms off it. Each call is a step of its own, so two calls in one frame
// move the timer twice.
Ref<VMValue> LevelTimerTick(LevelScriptInterface& script, const VMArgs& arguments) {
  CheckArgumentCount("level.timer_tick", arguments, 1, -1);
  Timer* timer = NamedTimer(script, arguments);
  if (timer == nullptr) return Number(0.0f);
  // The host is read directly rather than through LevelGameHost: a level without a game is no
  // error here, and its timers run at speed 1.
  LevelHost* host = script.Reads().host;
  DishEngine* dish = host != nullptr ? host->Dish() : nullptr;
  const float speed = dish != nullptr ? dish->Speed() : 1.0f;
  // Never negative: a negative step would mean the frame time instead.
  const int32_t step = std::max(ToIntChecked(static_cast<double>(speed) * FrameMs()), 0);
  return MakeBoolValue(timer->Update(step));
}

// 0 is the brain and 1 the body, as window_set_focus takes them. Without a workshop the answer is
// 0 too, so a script cannot tell that case from the brain mode.
Ref<VMValue> LevelWindowFocus(LevelScriptInterface& script, const VMArgs&) {
  IGameWorkshop* workshop = GameWorkshop(script, "window_focus");
  return Number(workshop != nullptr ? static_cast<float>(workshop->Mode()) : 0.0f);
}

Ref<VMValue> LevelWindowSetFocus(LevelScriptInterface& script, const VMArgs& arguments) {
  CheckArgumentCount("level.window_set_focus", arguments, 1, -1);
  const int mode = IntArgument(arguments, 0);
  IGameWorkshop* workshop = GameWorkshop(script, "window_set_focus");
  if (workshop == nullptr) return kNone;
  // The value is checked before the charge and before SetMode, so a wrong one costs no statements
  // and leaves the mode as it was.
  if (mode != 0 && mode != 1) {
    Log("ERROR: level.window_set_focus wants 0 (brain) or 1 (body), not " + std::to_string(mode));
    return kNone;
  }
  // Even to the mode it is in: the tooltip is relayed and the sound restarted.
  ScriptLimits::ChargeStatements(LevelBudget::kStatementsPerFocus);
  workshop->SetMode(mode, false);
  return kNone;
}

// The cell type comes back in lower case, so scripts compare it with lower-case names. An empty
// text stands for no workshop.
Ref<VMValue> LevelBrainPainting(LevelScriptInterface& script, const VMArgs&) {
  IGameWorkshop* workshop = GameWorkshop(script, "brain_painting");
  return VMValue::FromString(workshop != nullptr ? LowerCase(workshop->PaintCellType()) : "");
}

// A fixed answer that reads neither the game nor its arguments, so it is 1 even in a level without
// a workshop and logs nothing.
Ref<VMValue> LevelBrainStimulator(LevelScriptInterface&, const VMArgs&) { return Number(1.0f); }

Ref<VMValue> LevelEditorCategory(LevelScriptInterface& script, const VMArgs&) {
  IGameWorkshop* workshop = GameWorkshop(script, "editor_category");
  return VMValue::FromString(workshop != nullptr ? workshop->CategoryName() : "");
}

// A missing workshop reads as symmetry off.
Ref<VMValue> LevelEditorSymmetry(LevelScriptInterface& script, const VMArgs&) {
  IGameWorkshop* workshop = GameWorkshop(script, "editor_symmetry");
  return MakeBoolValue(workshop != nullptr && workshop->Symmetry());
}

Ref<VMValue> LevelSetMaxUndo(LevelScriptInterface& script, const VMArgs& arguments) {
  CheckArgumentCount("level.set_max_undo", arguments, 1, -1);
  // Each step the workshop keeps is a whole creature.
  const int steps = std::clamp(IntArgument(arguments, 0), 0, LevelBudget::kMostUndoSteps);
  IGameWorkshop* workshop = GameWorkshop(script, "set_max_undo");
  // The workshop is tested first, so nothing is counted against the level when there is none to
  // keep the steps. The sum uses the clamped number: a request for -3 is counted, and set, as 0
  // steps.
  if (workshop != nullptr && script.KeepInSlot("level.set_max_undo", "undo", steps * LevelBudget::kUndoStepBytes))
    workshop->SetMaxUndo(steps);
  return kNone;
}

// The charge comes before the workshop is looked for, so the call costs the same whether or not a
// modal can open.
Ref<VMValue> LevelOpenCreatureFileModal(LevelScriptInterface& script, const VMArgs&) {
  ScriptLimits::ChargeStatements(LevelBudget::kStatementsPerModal);
  if (IGameWorkshop* workshop = GameWorkshop(script, "open_creature_file_modal")) workshop->OpenCreatureFileModal();
  return kNone;
}

Ref<VMValue> LevelToggleLive(LevelScriptInterface& script, const VMArgs&) {
  // Asked before anything is switched: when the toggle is refused the game stays live or paused as
  // it was, and the host is not looked for.
  if (!script.TakeLiveToggle()) return kNone;
  // Flips whatever state the host is in now, so two granted calls cancel each other out. A script
  // cannot ask for one particular state here.
  if (LevelHost* host = LevelGameHost(script, "toggle_live")) host->SetLive(!host->IsLive());
  return kNone;
}

// ---- voice lines -------------------------------------------------------

LineController* Lines(const LevelScriptInterface& script, const std::string& function) {
  LevelHost* host = LevelGameHost(script, function);
  LineController* lines = host != nullptr ? host->Lines() : nullptr;
  // Logged just for a game that has no voice lines. When the host itself is missing, LevelGameHost
  // has dealt with the message and a second one would mislead.
  if (host != nullptr && lines == nullptr) Log("ERROR: level." + function + " needs the voice lines");
  return lines;
}

// Makes a set the default for later lines and loads its sounds ahead of time. The read is charged
// before the name is checked, so a refused name costs as much as a good one.
Ref<VMValue> LevelLoadLineset(LevelScriptInterface& script, const VMArgs& arguments) {
  CheckArgumentCount("level.load_lineset", arguments, 1, 1);
  LineController* lines = Lines(script, "load_lineset");
  if (lines == nullptr) return kNone;
  const std::string set = RawText(arguments, 0);
  ScriptLimits::ChargeStatements(LevelBudget::kStatementsPerFileRead);
  // The name is judged first and the allowance second, and both have to pass before defaultSet
  // changes. A refused call leaves the earlier default in place.
  if (!script.TakeFileName("level.load_lineset", set) ||
      !script.KeepInSlot("level.load_lineset", "lineset", static_cast<int64_t>(set.size())))
    return kNone;
  // Set before the load is tried, so a set whose file is missing is still the default afterwards.
  // FileMissing then reports the name.
  lines->defaultSet = set;
  // Every sound now, so a line later plays without waiting for its file.
  if (LineSetRef loaded = LoadLineSet(set)) {
    loaded->LoadSounds();
  } else {
    script.FileMissing("level.load_lineset", set);
  }
  return kNone;
}

// How a new line treats those ahead of it: kQueue adds it, kInterrupt passes the interrupt flag on
// to QueueLine, and kSoftInterrupt empties the queue first and then adds it without that flag.
enum class LineMode { kQueue, kInterrupt, kSoftInterrupt };

// One body serves three script functions, with the mode fixed at compile time. The chosen name
// goes into the messages about a missing game or missing voice lines, while the argument check
// reports all three as level.play_line.
template <LineMode mode>
Ref<VMValue> LevelPlayLine(LevelScriptInterface& script, const VMArgs& arguments) {
  const char* function = mode == LineMode::kQueue       ? "play_line"
                         : mode == LineMode::kInterrupt ? "play_line_interrupt"
                                                        : "play_line_softinterrupt";
  CheckArgumentCount("level.play_line", arguments, 1, 2);
  LineController* lines = Lines(script, function);
  if (lines == nullptr) return kNone;
  // The line timer starts again at 1000 ms before the set's name and the allowance are checked, so
  // a call refused further down has restarted it as well.
  lines->lineTimer.duration = 1000;
  lines->lineTimer.Reset();
  // Has to come before QueueLine, or the new line would be thrown out along with the waiting ones.
  // Like the timer restart, it has happened even if the call is then refused.
  if (mode == LineMode::kSoftInterrupt) lines->queue.clear();
  // The set is empty when the script names none, and the file name check below is skipped for it.
  const std::string set = arguments.size() == 2 ? RawText(arguments, 1) : std::string();
  const std::string line = RawText(arguments, 0);
  // A set named here is read as load_lineset reads it.
  if (!set.empty() && !script.TakeFileName("level.load_lineset", set)) return kNone;
  // Paid for line by line, each with the cost of an entry on top of its text, because every call
  // can make the queue longer.
  if (!script.Keep("level.play_line", static_cast<int64_t>(line.size() + set.size()) + LevelBudget::kEntryBytes))
    return kNone;
  lines->QueueLine(line, set, mode == LineMode::kInterrupt);
  return kNone;
}

// Raises a flag for the line controller and returns at once. The queue is not touched here.
Ref<VMValue> LevelInterruptLine(LevelScriptInterface& script, const VMArgs&) {
  if (LineController* lines = Lines(script, "interrupt_line")) lines->fadingOut = true;
  return kNone;
}

Ref<VMValue> LevelLinePlaying(LevelScriptInterface& script, const VMArgs&) {
  LineController* lines = Lines(script, "line_playing");
  // Both conditions are needed: a controller that reports playing with an empty queue counts as
  // silent, and so does one with waiting lines that is not playing.
  return MakeBoolValue(lines != nullptr && lines->IsPlaying() && !lines->queue.empty());
}

// ---- HUD, tutorial pointer, races, completion --------------------------

// The element the pointer aims at for a body target: the last match of the
// four category menus wins, which the workshop settles.
std::optional<ScreenBox> BodyTarget(const IGameWorkshop& workshop, const std::string& target) {
  // These two words have elements of their own and are tested first, so a body entry of the same
  // name cannot be reached here. An empty result means there is nothing to point at.
  if (target == "muscle") return workshop.MuscleCategory();
  if (target == "paint") return workshop.Paintbrush();
  return workshop.BodyEntry(target);
}

// The neuron the "circuit" area points at: a live soma of that name (one
// without neighbours wins over one with), else a biobit with a synapse of
// that type.
const Biobit* CircuitTarget(const Brain& brain, const std::string& target) {
  // One pass over the biobits in brain order. The caller has paid for the walk and passes the
  // target in lower case, which the comparisons rely on.
  const Biobit* chosen = nullptr;
  for (const auto& owned : brain.Biobits()) {
    const Biobit* biobit = owned.get();
    if (biobit->IsSoma() && !biobit->IsDeleted() && LowerCase(biobit->name) == target) {
      // A matching soma without neighbours replaces an earlier choice, so of several such somas
      // the last in brain order is taken. One with neighbours is taken just when nothing has been
      // chosen yet.
      if (chosen == nullptr || biobit->Neighbours().empty()) chosen = biobit;
      continue;
    }
    // Once something is chosen, the synapses of the remaining biobits need no look; from here on
    // just a soma can change the choice.
    if (chosen != nullptr) continue;
    for (const auto& synapse : biobit->Synapses()) {
      if (LowerCase(synapse->type) == target) {
        chosen = biobit;
        break;
      }
    }
  }
  return chosen;
}

// The pointer is drawn on "tooltips": a point on the screen in that layer's
// units, moved so the whole ring shows in the window (targets sit at its
// edges). Without the layer nothing is drawn, and the point stays as it is.
Vector2 ScreenToTooltips(const SharedObjects& objects, const Vector2& screen) {
  GameWindow* window = CurrentGameWindow(objects);
  ZelCanvas* zel = window != nullptr ? window->Zel() : nullptr;
  const DrawLayer* tips = zel != nullptr ? zel->FindLayer("tooltips") : nullptr;
  if (tips == nullptr) return screen;
  // The window's two corners go through the same conversion as the point, so all three are in the
  // layer's units. The layer may turn an axis over, so the corners are sorted before use: corners
  // at (-400, 300) and (400, -300) give a box from (-400, -300) to (400, 300).
  const Vec2f at = zel->ScreenToLayer({screen.x, screen.y}, tips);
  const Vec2f low = zel->ScreenToLayer({0, 0}, tips);
  const Vec2f high = zel->ScreenToLayer(zel->screenSize, tips);
  return TutorialPointer::KeepInside({at.x, at.y}, {std::min(low.x, high.x), std::min(low.y, high.y)},
                                     {std::max(low.x, high.x), std::max(low.y, high.y)});
}

// Turns an area and a target into an element of the workshop and points at its centre. Three
// outcomes are possible: the pointer moves, it is hidden because the area cannot be shown now, or
// it stays as it was because no element was found. An unknown area falls into the last case.
Ref<VMValue> LevelSetTutorialPointer(LevelScriptInterface& script, const VMArgs& arguments) {
  CheckArgumentCount("level.set_tutorialpointer", arguments, 2, 2);
  const std::string area = LowerText(arguments, 0);
  const std::string target = LowerText(arguments, 1);
  Level* level = script.level;
  IGameWorkshop* workshop = GameWorkshop(script, "set_tutorialpointer");
  if (level == nullptr || workshop == nullptr) return kNone;
  TutorialPointer& pointer = level->tutorialPointer;
  std::optional<ScreenBox> element;
  if (area == "body") {
    element = BodyTarget(*workshop, target);
  } else if (area == "cells") {
    // While the neuron panel shows, the cells area has nothing to point at and an older pointer is
    // taken away too.
    if (workshop->NeuronPanelShowing()) {
      pointer.Hide();
      return kNone;
    }
    // The cell menu's entries are used while the paint tool is active. Until then the pointer
    // leads to the brain button bar, and a later call can go on to the entry itself.
    element = workshop->PaintToolActive() ? workshop->CellMenuEntry(target) : workshop->BrainButtonBar();
  } else if (area == "creature") {
    // The host is used without a test because the workshop found above was reached through it.
    // Moving this ahead of the workshop check would lose that guarantee.
    if (script.Reads().host->PlayerCreature() == nullptr) {
      pointer.Hide();
      return kNone;
    }
    element = workshop->CoreButton();
  } else if (area == "circuit") {
    Creature* player = script.Reads().host->PlayerCreature();
    // A neuron has a place on the screen to point at just in the brain mode, 0, and with a player
    // creature that has a brain. In the other cases the old pointer is hidden rather than left
    // over the wrong thing.
    if (player == nullptr || !player->brain || workshop->Mode() != 0) {
      pointer.Hide();
      return kNone;
    }
    ScriptLimits::ChargeElements(static_cast<int64_t>(player->brain->Biobits().size()));
    // A neuron is a point and not a box, so this area sets the pointer itself and returns. When no
    // neuron matches, or the workshop gives no place for it, the pointer keeps its last position.
    if (const Biobit* neuron = CircuitTarget(*player->brain, target)) {
      if (std::optional<Vector2> at = workshop->BiobitScreenCentre(*neuron))
        pointer.PointAt(ScreenToTooltips(script.Reads().objects, *at));
    }
    return kNone;
  } else if (area == "hud") {
    // These four buttons sit in the navigation drop-down. For "save" with the drop-down closed the
    // pointer shows the drop-down; once it is open, the next call shows the save button.
    const bool inDropDown = target == "save" || target == "burn" || target == "home" || target == "patterns";
    if (target == "brain") {
      element = workshop->BrainButtonBar();
    } else if (inDropDown && !workshop->NavigationDropDownOpen()) {
      element = workshop->NavigationDropDown();
    } else {
      element = workshop->NavigationButton(target);
    }
  }
  // An empty element leaves the pointer where it was, shown or hidden.
  if (element) pointer.PointAt(ScreenToTooltips(script.Reads().objects, element->Centre()));
  return kNone;
}

Ref<VMValue> LevelHideTutorialPointer(LevelScriptInterface& script, const VMArgs&) {
  if (Level* level = script.level) level->tutorialPointer.Hide();
  return kNone;
}

Ref<VMValue> LevelRunCountdown(LevelScriptInterface& script, const VMArgs& arguments) {
  CheckArgumentCount("level.run_countdown", arguments, 1, -1);
  // Seconds from the script become whole milliseconds: 3 gives 3000.
  const int32_t ms = ToIntChecked(static_cast<double>(VMValueToFloat(arguments[0].get())) * 1000.0);
  Level* level = script.level;
  // The host is looked up just to make sure a game is being played and to log if not; the
  // countdown itself belongs to the level.
  if (level != nullptr && LevelGameHost(script, "run_countdown") != nullptr) level->RunCountdown(ms);
  return kNone;
}

// The picture the race countdown shows, 0 ("3") to 3 ("go"); 4 when it
// shows none (not run yet, "go" gone, stopped). The countdown keeps its own
// clock of updates, so a race that goes on its "go" reads it here rather
// than timing the countdown with a frame-time timer of its own.
Ref<VMValue> LevelCountdownPicture(LevelScriptInterface& script, const VMArgs&) {
  const Level* level = script.level;
  const Countdown* countdown = level != nullptr ? level->GetCountdown() : nullptr;
  // A countdown that is missing or not running gives kPictures, one past the last picture. The cap
  // on the next line holds a running one to the same value after its index has gone beyond the
  // pictures.
  const int32_t picture = countdown != nullptr && countdown->Running() ? countdown->index : Countdown::kPictures;
  return Number(static_cast<float>(std::min(picture, Countdown::kPictures)));
}

// The number text rounded up, as the objective box shows distances.
std::string CeilingText(const std::string& text) {
  // The text goes to a number, up to the next whole one and back to text: "12.3" becomes "13",
  // while "12" stays "12".
  return VMValueToString(VMValue::FromNumber(std::ceil(VMValueToFloat(VMValue::FromString(text).get()))).get());
}

// The optional second argument chooses how the text is built. With "distance", "12.3" is shown as
// "13 m"; "calories" rounds the same way and adds its own words. Another word is looked up as a
// timer, whose remaining time then replaces the text. If there is no such timer, the text is shown
// as given.
Ref<VMValue> LevelSetObjective(LevelScriptInterface& script, const VMArgs& arguments) {
  CheckArgumentCount("level.set_objective", arguments, 1, 2);
  std::string text = VMValueToString(arguments[0].get());
  const std::string kind = arguments.size() == 2 ? LowerText(arguments, 1) : std::string();
  Level* level = script.level;
  if (kind == "distance") {
    text = CeilingText(text) + " m";
  } else if (kind == "calories") {
    text = CeilingText(text) + " calories remaining";
  } else if (const Timer* timer = level != nullptr ? FindTimer(level->timers, kind) : nullptr) {
    text = timer->RemainingText();
  }
  IGameWorkshop* workshop = GameWorkshop(script, "set_objective");
  // A completed level takes no new objective, so a script that goes on setting it in each frame
  // does not change the box after the end.
  if (workshop == nullptr || level == nullptr || level->IsComplete()) return kNone;
  // Checked after the unit or the timer's time has been put in, so the limits apply to the text
  // that is really shown.
  if (!script.TakeShownText("level.set_objective", text) ||
      !script.KeepInSlot("level.set_objective", "objective", static_cast<int64_t>(text.size())))
    return kNone;
  workshop->SetObjective(text);
  return kNone;
}

// The first argument names the picture and the second is its title, "Gif" when left out. The name
// has to pass as a file name, and name and title together as shown text, before the read is
// charged.
Ref<VMValue> LevelSetGifPopout(LevelScriptInterface& script, const VMArgs& arguments) {
  CheckArgumentCount("level.set_gif_popout", arguments, 1, 2);
  const std::string title = arguments.size() == 2 ? VMValueToString(arguments[1].get()) : "Gif";
  const std::string name = VMValueToString(arguments[0].get());
  if (!script.TakeFileName("level.set_gif_popout", name) ||
      !script.TakeShownText("level.set_gif_popout", name + title) ||
      !script.KeepInSlot("level.set_gif_popout", "gif", static_cast<int64_t>(name.size() + title.size())))
    return kNone;
  // Reads its picture.
  ScriptLimits::ChargeStatements(LevelBudget::kStatementsPerFileRead);
  if (IGameWorkshop* workshop = GameWorkshop(script, "set_gif_popout")) workshop->SetGifPopout(name, title);
  return kNone;
}

// The text is judged, then counted, then handed to the level. No host is needed, so this works in
// a level without a game too.
Ref<VMValue> LevelShowText(LevelScriptInterface& script, const VMArgs& arguments) {
  CheckArgumentCount("level.show_text", arguments, 1, -1);
  const std::string text = VMValueToString(arguments[0].get());
  if (!script.TakeShownText("level.show_text", text) ||
      !script.KeepInSlot("level.show_text", "show_text", static_cast<int64_t>(text.size())))
    return kNone;
  if (Level* level = script.level) level->ShowText(text);
  return kNone;
}

// Back to the screen the game was started from (the map), as the player's
// own leave would: a design that leaving would lose is asked about first.
Ref<VMValue> LevelLeave(LevelScriptInterface& script, const VMArgs&) {
  if (LevelHost* host = LevelGameHost(script, "leave")) host->Leave();
  return kNone;
}

// Charged before the host is looked for, like the workshop's file modal.
Ref<VMValue> LevelOpenContestantModal(LevelScriptInterface& script, const VMArgs&) {
  ScriptLimits::ChargeStatements(LevelBudget::kStatementsPerModal);
  if (LevelHost* host = LevelGameHost(script, "open_contestant_modal")) host->OpenContestantModal();
  return kNone;
}

Ref<VMValue> LevelAddContestantToEndscreen(LevelScriptInterface& script, const VMArgs& arguments) {
  CheckArgumentCount("level.add_contestant_to_endscreen", arguments, 2, -1);
  const std::string contestant = VMValueToString(arguments[0].get());
  // The name will stand on the end screen, so it is held to the limits for shown text. When it is
  // refused no time is added either.
  if (!script.TakeShownText("level.add_contestant_to_endscreen", contestant)) return kNone;
  if (Level* level = script.level) level->raceEnd.AddContestantTime(contestant, VMValueToFloat(arguments[1].get()));
  return kNone;
}

// The level completed with a message, or without one when it is too long to show.
void CompleteLevel(LevelScriptInterface& script, const VMArgs& arguments, bool win) {
  Level* level = script.level;
  if (level == nullptr) return;
  std::string message = arguments.empty() ? std::string() : VMValueToString(arguments[0].get());
  // A message that is refused is emptied and the level still ends: the text must not decide
  // whether a win or a loss counts.
  if (!script.TakeShownText(win ? "level.complete" : "level.lose", message)) message.clear();
  // Completing turns the workshop to the body, as window_set_focus does.
  if (!level->IsComplete()) ScriptLimits::ChargeStatements(LevelBudget::kStatementsPerFocus);
  level->Complete(message, win);
}

Ref<VMValue> LevelComplete(LevelScriptInterface& script, const VMArgs& arguments) {
  CompleteLevel(script, arguments, true);
  return kNone;
}

// The run is over without a win: the bar shows, no unlock is earned.
Ref<VMValue> LevelLose(LevelScriptInterface& script, const VMArgs& arguments) {
  CompleteLevel(script, arguments, false);
  return kNone;
}

// The counterpart of complete and lose: the level itself takes back its completed state, and
// nothing is charged for it.
Ref<VMValue> LevelUncomplete(LevelScriptInterface& script, const VMArgs&) {
  if (Level* level = script.level) level->Uncomplete();
  return kNone;
}

// ---- places, beacons, creatures, items, eggs ---------------------------

// The integer at the start of a text, as the places and ids read it.
int IdOf(const std::string& text) { return LeadingInteger(VMValueToText(VMValue::FromString(text).get())); }

// The dish keeps its creatures as ICreature. The result is null for one that is not a Creature,
// and for a null pointer, so callers test it.
Creature* AsCreature(ICreature* creature) { return dynamic_cast<Creature*>(creature); }

// Resolves a place name in a fixed order: the player, a beacon, a marker of the built room, a
// creature's id, an item's id. The first hit wins, so a beacon named "12" hides creature 12. An
// empty or unknown name gives a default Vector2 and no log line.
Vector2 PlacePosition(LevelScriptInterface& script, DishEngine& dish, const std::string& name) {
  if (name.empty()) return Vector2();
  if (name == "player") {
    // With no player creature the name is not given up: the search goes on, and a beacon or marker
    // called "player" can still answer.
    if (Creature* player = script.Reads().host->PlayerCreature()) return player->GetCenter();
  }
  Level* level = script.level;
  if (const LevelBeacon* beacon = level != nullptr ? FindBeacon(level->Beacons(), name) : nullptr)
    return beacon->position;
  // The count comes first because operator[] on a map adds a missing name, and a mere question
  // would then leave a new marker in the room.
  if (Room* room = BuiltRoomOf(dish); room != nullptr && room->markers.count(name) > 0) return room->markers[name];
  const int id = IdOf(name);
  if (ICreature* creature = dish.FindCreatureById(id)) return creature->GetPosition();
  // Creatures have been tried by now, so an item is found by its id just when no creature has that
  // id. An item without a body has no position to give.
  if (DishItem* item = dish.FindItemById(id); item != nullptr && item->body != nullptr) {
    return Vector2(item->body->GetPosition().x, item->body->GetPosition().y);
  }
  return Vector2();
}

Ref<VMValue> LevelCheckDistance(LevelScriptInterface& script, const VMArgs& arguments) {
  CheckArgumentCount("level.check_distance", arguments, 2, 2);
  DishEngine* dish = LevelGameDish(script, "check_distance");
  if (dish == nullptr) return Number(0.0f);
  // One charge covers both lookups, by the number of creatures and items, even if a name turns out
  // to be a beacon or a marker.
  ScriptLimits::ChargeElements(static_cast<int64_t>(dish->creatures.size() + dish->items.size()));
  const Vector2 a = PlacePosition(script, *dish, RawText(arguments, 0));
  const Vector2 b = PlacePosition(script, *dish, RawText(arguments, 1));
  const double dx = static_cast<double>(a.x) - b.x, dy = static_cast<double>(a.y) - b.y;
  // 25 world units make one unit of the result: places 300 apart in x and 400 in y are 500 world
  // units apart, which gives 20. The squares are taken in double, so large coordinates lose less
  // precision than they would in float.
  return Number(static_cast<float>(std::sqrt(dx * dx + dy * dy) / 25.0));
}

// Ties a creature to a beacon with a beam. The beacon is looked up by its name as written, the
// creature by "player", by its name in any case, or by its id.
Ref<VMValue> LevelBeaconCapture(LevelScriptInterface& script, const VMArgs& arguments) {
  CheckArgumentCount("level.beacon_capture", arguments, 2, 2);
  DishEngine* dish = LevelGameDish(script, "beacon_capture");
  Level* level = script.level;
  if (dish == nullptr || level == nullptr) return kNone;
  const std::string beaconName = RawText(arguments, 0);
  const std::string key = LowerText(arguments, 1);
  ScriptLimits::ChargeElements(static_cast<int64_t>(dish->creatures.size()));
  LevelBeacon* beacon = FindBeacon(level->Beacons(), beaconName);
  Creature* creature = nullptr;
  if (key == "player") {
    creature = script.Reads().host->PlayerCreature();
  } else {
    const int id = IdOf(key);
    for (const auto& each : dish->creatures) {
      // The loop does not stop at a match, so when several creatures share the name the last one
      // in the dish's list is taken.
      if (LowerCase(each->Name()) == key || each->Id() == id) creature = AsCreature(each.get());
    }
  }
  // Both lookups are reported before the return, so a script with two wrong names learns of both
  // from one call. The names come from the level and go through ShownInLog before they are
  // written.
  if (beacon == nullptr) Log("ERROR: could not find beacon '" + ShownInLog(beaconName) + "'");
  if (creature == nullptr) Log("ERROR: could not find creature '" + ShownInLog(key) + "'");
  if (beacon == nullptr || creature == nullptr) return kNone;
  beacon->GetBeam(*creature);  // one beam per creature
  return kNone;
}

// The first creature with the id gives its name. An id that is not in the dish gives the word
// "creature", so a script can put the result in a sentence, while a level without a dish gets an
// empty text.
Ref<VMValue> LevelGetCreatureName(LevelScriptInterface& script, const VMArgs& arguments) {
  CheckArgumentCount("level.get_creature_name", arguments, 1, 1);
  DishEngine* dish = LevelGameDish(script, "get_creature_name");
  if (dish == nullptr) return VMValue::FromString("");
  const int id = IdOf(VMValueToString(arguments[0].get()));
  ScriptLimits::ChargeElements(static_cast<int64_t>(dish->creatures.size()));
  for (const auto& creature : dish->creatures) {
    if (creature->Id() == id) return VMValue::FromString(creature->Name());
  }
  return VMValue::FromString("creature");
}

// A destroyed creature can still stand in the dish's list, so being in the list is not enough. One
// that is not a Creature does not count as alive here.
bool CountsAsAlive(ICreature& creature) {
  const Creature* full = AsCreature(&creature);
  return full != nullptr && !full->IsDestroyed() && full->IsAlive();
}

// Counts the living creatures, or just those of one name when an argument is given. Upper and
// lower case make no difference, since both sides are lower-cased.
Ref<VMValue> LevelCountCreatures(LevelScriptInterface& script, const VMArgs& arguments) {
  CheckArgumentCount("level.count_creatures", arguments, 0, 1);
  DishEngine* dish = LevelGameDish(script, "count_creatures");
  if (dish == nullptr) return Number(0.0f);
  const std::string key = LowerText(arguments, 0);
  ScriptLimits::ChargeElements(static_cast<int64_t>(dish->creatures.size()));
  int count = 0;
  for (const auto& creature : dish->creatures) {
    if (CountsAsAlive(*creature) && (key.empty() || LowerCase(creature->Name()) == key)) ++count;
  }
  return Number(static_cast<float>(count));
}

Ref<VMValue> LevelCountItems(LevelScriptInterface& script, const VMArgs& arguments) {
  CheckArgumentCount("level.count_items", arguments, 0, 1);
  DishEngine* dish = LevelGameDish(script, "count_items");
  if (dish == nullptr) return Number(0.0f);
  const std::string tile = LowerText(arguments, 0);
  ScriptLimits::ChargeElements(static_cast<int64_t>(dish->items.size()));
  int count = 0;
  for (const auto& item : dish->items) {
    const auto* made = dynamic_cast<const Item*>(item.get());
    // Without a name every entry of the list counts, whatever its type. With one, just an Item can
    // match, because the name is read from that type.
    if (tile.empty() || (made != nullptr && LowerCase(made->name) == tile)) ++count;
  }
  return Number(static_cast<float>(count));
}

Ref<VMValue> LevelCountItemTags(LevelScriptInterface& script, const VMArgs& arguments) {
  CheckArgumentCount("level.count_item_tags", arguments, 1, -1);
  DishEngine* dish = LevelGameDish(script, "count_item_tags");
  if (dish == nullptr) return Number(0.0f);
  const std::string tag = LowerText(arguments, 0);
  ScriptLimits::ChargeElements(static_cast<int64_t>(dish->items.size()));
  int count = 0;
  for (const auto& item : dish->items) {
    const auto* made = dynamic_cast<const Item*>(item.get());
    // An item counts once even if it carries the tag twice. The asked tag is in lower case and is
    // compared with the item's tags as they are stored.
    if (made != nullptr && std::find(made->tags.begin(), made->tags.end(), tag) != made->tags.end()) ++count;
  }
  return Number(static_cast<float>(count));
}

// Without an argument each item loses all its tags. With one, an item loses the first tag that
// matches and keeps the others.
Ref<VMValue> LevelClearItemTags(LevelScriptInterface& script, const VMArgs& arguments) {
  CheckArgumentCount("level.clear_item_tags", arguments, 0, 1);
  DishEngine* dish = LevelGameDish(script, "clear_item_tags");
  if (dish == nullptr) return kNone;
  const std::string tag = LowerText(arguments, 0);
  ScriptLimits::ChargeElements(static_cast<int64_t>(dish->items.size()));
  for (const auto& item : dish->items) {
    auto* made = dynamic_cast<Item*>(item.get());
    if (made == nullptr) continue;
    if (tag.empty()) {
      made->tags.clear();
    } else if (auto found = std::find(made->tags.begin(), made->tags.end(), tag); found != made->tags.end()) {
      // Erasing makes the iterator invalid, which does no harm here because the search in this
      // item's tags ends with it.
      made->tags.erase(found);
    }
  }
  return kNone;
}

// The pointers are borrowed: the dish's list still owns the eggs, so the result should be used at
// once and not kept.
std::vector<ItemEgg*> EggsOf(DishEngine& dish) {
  std::vector<ItemEgg*> eggs;
  for (const auto& item : dish.items) {
    if (auto* egg = dynamic_cast<ItemEgg*>(item.get())) eggs.push_back(egg);
  }
  return eggs;
}

// Clears the dish of creatures and eggs. The loop makes no exception for the player, whose
// creature is destroyed too if it is in the dish's list.
Ref<VMValue> LevelOrder66(LevelScriptInterface& script, const VMArgs&) {
  DishEngine* dish = LevelGameDish(script, "order66");
  if (dish == nullptr) return kNone;
  ScriptLimits::ChargeElements(static_cast<int64_t>(dish->creatures.size() + dish->items.size()));
  for (const auto& creature : dish->creatures) {
    // The creature is marked and not taken out of the list, so a second call can meet it again;
    // the test keeps it from being destroyed twice.
    if (!creature->IsDestroyed()) creature->Destroy();
  }
  // The eggs, and the shells of those that hatched: shells fade only while
  // live, so a race cleared again and again would pile them up at its lanes.
  const int eggKind = ItemKindByName("Egg");
  for (const auto& item : dish->items) {
    if (item->dead) continue;
    // Either sign is enough: the kind catches items that are no longer an ItemEgg, and the cast
    // catches an ItemEgg of another kind. The qualified call runs DishItem's own Destroy, passing
    // over whatever a derived item does in its override.
    if (item->kind == eggKind || dynamic_cast<ItemEgg*>(item.get()) != nullptr) item->DishItem::Destroy();
  }
  return kNone;
}

Ref<VMValue> LevelHatchAllEggs(LevelScriptInterface& script, const VMArgs&) {
  DishEngine* dish = LevelGameDish(script, "hatch_all_eggs");
  if (dish == nullptr) return kNone;
  ScriptLimits::ChargeElements(static_cast<int64_t>(dish->items.size()));
  // The eggs are gathered before the first one hatches. Their number is needed for the charge, and
  // the hatching loop then walks this separate list, so it does not depend on dish->items staying
  // as it is.
  const std::vector<ItemEgg*> eggs = EggsOf(*dish);
  // Paid as one sum ahead of the loop: three eggs cost three times kStatementsPerHatch before the
  // first of them hatches.
  ScriptLimits::ChargeStatements(static_cast<int64_t>(eggs.size()) * LevelBudget::kStatementsPerHatch);
  for (ItemEgg* egg : eggs) egg->Hatch();
  return kNone;
}

// The table from script names to functions, built on the first call and kept from then on. A new
// level function has to be entered here, or in the creature functions' own table, before a script
// can reach it.
const std::map<std::string, GameFunction>& GameFunctions() {
  static const std::map<std::string, GameFunction> functions = [] {
    std::map<std::string, GameFunction> table = {
        {"mouse_down", LevelMouseDown},
        {"timer_create", LevelTimerCreate},
        {"timer_loop", LevelTimerLoop},
        {"timer_reset", LevelTimerReset},
        {"timer_current", LevelTimerCurrent},
        {"timer_elapsed", LevelTimerElapsed},
        {"timer_tick", LevelTimerTick},
        {"window_focus", LevelWindowFocus},
        {"window_set_focus", LevelWindowSetFocus},
        {"brain_painting", LevelBrainPainting},
        {"brain_stimulator", LevelBrainStimulator},
        {"editor_category", LevelEditorCategory},
        {"editor_symmetry", LevelEditorSymmetry},
        {"set_max_undo", LevelSetMaxUndo},
        {"open_creature_file_modal", LevelOpenCreatureFileModal},
        {"toggle_live", LevelToggleLive},
        {"load_lineset", LevelLoadLineset},
        {"play_line", LevelPlayLine<LineMode::kQueue>},
        {"play_line_interrupt", LevelPlayLine<LineMode::kInterrupt>},
        {"play_line_softinterrupt", LevelPlayLine<LineMode::kSoftInterrupt>},
        {"interrupt_line", LevelInterruptLine},
        {"line_playing", LevelLinePlaying},
        {"set_tutorialpointer", LevelSetTutorialPointer},
        {"hide_tutorialpointer", LevelHideTutorialPointer},
        {"run_countdown", LevelRunCountdown},
        {"countdown_picture", LevelCountdownPicture},
        {"set_objective", LevelSetObjective},
        {"set_gif_popout", LevelSetGifPopout},
        {"show_text", LevelShowText},
        {"open_contestant_modal", LevelOpenContestantModal},
        {"leave", LevelLeave},
        {"add_contestant_to_endscreen", LevelAddContestantToEndscreen},
        {"complete", LevelComplete},
        {"lose", LevelLose},
        {"uncomplete", LevelUncomplete},
        {"check_distance", LevelCheckDistance},
        {"beacon_capture", LevelBeaconCapture},
        {"get_creature_name", LevelGetCreatureName},
        {"count_creatures", LevelCountCreatures},
        {"count_items", LevelCountItems},
        {"count_item_tags", LevelCountItemTags},
        {"clear_item_tags", LevelClearItemTags},
        {"order66", LevelOrder66},
        {"hatch_all_eggs", LevelHatchAllEggs},
    };
    size_t count = 0;
    const GameFunctionEntry* creature = CreatureFunctions(count);
    // emplace does not replace an entry, so if a creature function had the name of one listed
    // above, the one above would stay.
    for (size_t i = 0; i < count; ++i) table.emplace(creature[i].name, creature[i].function);
    return table;
  }();
  return functions;
}

}  // namespace
}  // namespace levelgame

// The way in from the script side: finds the function by its exact name and runs it with the
// calling level's script. Checking the arguments is left to the functions, since the counts they
// accept differ.
Ref<VMValue> CallLevelGameBuiltin(LevelScriptInterface& script, const std::string& name, const VMArgs& arguments) {
  const auto& functions = levelgame::GameFunctions();
  auto found = functions.find(name);
  return found != functions.end() ? found->second(script, arguments) : Ref<VMValue>();
}
