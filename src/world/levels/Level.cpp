#include "world/levels/Level.h"

#include <algorithm>
#include <cmath>
#include <deque>
#include <set>

#include "app/FontNames.h"
#include "app/Key.h"
#include "app/Log.h"
#include "app/time/TimeKeeper.h"
#include "app/SharedObjects.h"
#include "bindings/ScriptCache.h"
#include "body/Creature.h"
#include "body/dish/DishEngine.h"
#include "geometry/Box.h"
#include "gui/ModeCanvasOverZel.h"
#include "gui/widgets/ZelGuiLabel.h"
#include "platform/KeyCodes.h"
#include "platform/LongWork.h"
#include "platform/data/Numbers.h"
#include "render/sprites/CircleSprite.h"
#include "render/sprites/PolySprite.h"
#include "script/ScriptLimits.h"
#include "script/vm/VM.h"
#include "world/DishCamera.h"
#include "world/GameWindow.h"
#include "world/GameWorkshop.h"
#include "world/items/ItemTypes.h"
#include "world/levels/LevelHost.h"
#include "world/levels/LevelScriptInterface.h"
#include "world/map/MapWindow.h"
#include "world/rooms/Room.h"
#include "world/rooms/RoomBuilder.h"

namespace {

constexpr int kShowTextMs = 5000;
constexpr int kRoomBorderColour = 0x4F3F2C;

// The room of the game being played, or none.
Room* PlayedRoom(const SharedObjects& objects) {
  DishEngine* dish = CurrentDish(objects);
  return dish != nullptr ? BuiltRoomOf(*dish) : nullptr;
}

}  // namespace

Timer* FindTimer(LevelTimers& timers, const std::string& name) {
  auto found = timers.find(name);
  return found != timers.end() ? &found->second : nullptr;
}

Timer* CreateNamedTimer(int32_t duration, LevelTimers& timers, const std::string& name) {
  auto [at, made] = timers.try_emplace(name, CreateNamedTimer(duration, name));
  return made ? &at->second : nullptr;
}

Level::Level(LevelReads reads)
    : raceEnd(reads.objects),
      tutorialPointer(reads.pulses),
      showTextTimer_(NewTimer(kShowTextMs, false)),
      reads_(reads) {}

Level::~Level() {
  if (script) {
    if (LevelDelegate::GetInstance()->current.get() == script.get()) LevelDelegate::GetInstance()->current = {};
    script->Dispose();
  }
}

void Level::SetDefaultFlags() {
  for (const char* flag : {"can_toggle_live", "can_drag", "creature_at_start", "creature_on_pause",
                           "creature_is_hatched", "creature_death", "free_camera", "egg_laying", "egg_babies",
                           "edit_brain", "edit_limbs", "file_save", "file_load", "no_creature_labels"}) {
    flags[flag] = true;
  }
}

bool Level::GetFlag(const std::string& flag) const {
  auto it = flags.find(flag);
  return it != flags.end() && it->second;
}

bool Level::Keep(int64_t bytes) { return !allowance_ || allowance_->TryKeep(bytes); }

bool Level::KeepInSlot(const std::string& slot, int64_t bytes) {
  if (!allowance_) return true;
  int64_t& counted = keptInSlots_[slot];
  allowance_->Release(counted);
  if (allowance_->TryKeep(bytes)) {
    counted = bytes;
    return true;
  }
  allowance_->TryKeep(counted);
  return false;
}

void Level::GiveBack(int64_t bytes) {
  if (allowance_) allowance_->Release(bytes);
}

void Level::KeepWhileInDish(int id, int64_t bytes) {
  if (allowance_) keptInDish_[id] += bytes;
}

void Level::GiveBackGone(const DishEngine& dish) {
  if (keptInDish_.empty()) return;
  // One walk of the dish, however many ids are held: the held ones are at
  // most the creatures and eggs a level may have at once, and a few gone.
  std::set<int> live;
  for (const auto& creature : dish.creatures) {
    if (!creature->IsDestroyed()) live.insert(creature->Id());
  }
  for (const auto& item : dish.items) {
    if (!item->dead && dynamic_cast<const ItemEgg*>(item.get()) != nullptr) live.insert(item->id);
  }
  for (auto held = keptInDish_.begin(); held != keptInDish_.end();) {
    if (live.count(held->first) > 0) {
      ++held;
      continue;
    }
    GiveBack(held->second);
    held = keptInDish_.erase(held);
  }
}

void Level::InitFromScript(const std::string& path) {
  // What its scripts keep between runs, and what its calls make the game
  // keep, count against one allowance for as long as the level lives.
  if (!allowance_) allowance_ = std::make_unique<ScriptAllowance>(budget.kept);
  SetDefaultFlags();
  if (script) script->Dispose();
  Ref<LevelScriptInterface> made(new LevelScriptInterface(reads_));
  {
    // Compiled under it too: what its programs' top level keeps counts.
    const ScopedAllowance compiled(allowance_.get());
    made->Load(this, path);
  }
  script = made;
  RunScriptEvent(kSetinfo, "");
}

void Level::RunProgram(const Ref<VMScope>& program, const char* entry) {
  if (!program) return;
  if (std::find(running_.begin(), running_.end(), program.get()) != running_.end()) {
    Log(std::string("ERROR: the level's ") + entry + " is already running; not entered again");
    return;
  }
  LevelDelegate::GetInstance()->current = script;
  // A run inside another (an event its update raised) shares what the
  // outer one may still do; the outer one counts what both did.
  const bool outermost = running_.empty();
  ScriptRunLimits limits;
  limits.statementBudget = budget.statements;
  limits.buildBudget = budget.build;
  limits.printBudget = outermost ? printsLeft_ : std::min(printsLeft_, ScriptLimits::remainingPrints);
  limits.reportFaults = false;  // ReportFault says it, once
  Ref<LevelScriptInterface> keep = script;
  if (outermost) keep->StartRun();
  running_.push_back(program.get());
  ScriptRunResult result;
  {
    // Level scripts may come from the player's folder: a fault ends the run,
    // and what the run makes counts against the level's allowance.
    ContainGameScriptFaults contain;
    ScopedAllowance kept(allowance_.get());
    result = RunContained(*program, limits);
  }
  running_.erase(std::find(running_.begin(), running_.end(), program.get()));
  if (outermost) {
    printsLeft_ -= result.printed;
    if (printsLeft_ <= 0 && !printsSpentSaid_) {
      printsSpentSaid_ = true;
      Log("ERROR: the level's scripts have printed all the lines they may; what more they print is not shown");
    }
  }
  if (!result.ok) ReportFault(entry, keep->name, result.faultLine);
}

void Level::ReportFault(const std::string& entry, const std::string& scriptName, const std::string& line) {
  // An update that faults faults again the next frame: each distinct fault
  // of an entry is said once, not sixty times a second for as long as the
  // level runs. An entry whose faults keep changing (an index that grows)
  // is silenced after a few.
  const SaidOnce::Say say = faultsSaid_.try_emplace(entry, LevelBudget::kMostFaultsSaid).first->second.Note(line);
  if (say == SaidOnce::Say::kAgain) return;
  if (say == SaidOnce::Say::kTooMany) {
    Log("ERROR: the level's " + entry + " of '" + scriptName +
        "' keeps faulting in new ways; its faults are no longer logged");
    return;
  }
  ReportScriptFault(line);
  Log("ERROR: stopped the level's " + entry + " of '" + scriptName + "': " + line + " (not logged again)");
}

void Level::RunScriptEvent(int kind, const std::string& eventName) {
  if (!script) return;
  LevelDelegate::GetInstance()->current = script;
  switch (kind) {
    case kSetinfo:
      dot = std::make_shared<LevelDot>(LevelDotReads{.objects = reads_.objects, .pulses = reads_.pulses});
      dot->SetLevel(this);
      RunProgram(script->setinfoProgram, "setinfo");
      dot->Refresh();
      break;
    case kInitialize: Log("ERROR: only updateloading() should call the initialize script!"); break;
    case kUpdate: {
      // A frame's update past its deadline is stopped for that frame, with
      // the stretch's one line: the statement budget keeps a run short on
      // every machine, the deadline backs it on a slow one.
      const LongWork::Stretch stretch("the level's update", LevelBudget::kMostRunMs, 0);
      RunProgram(script->updateProgram, "update");
      break;
    }
    case kEvent: {
      // An event raised by the event program itself (its level.live = 0
      // raises "edit") runs once the program has finished.
      const VMScope* program = script->eventProgram.get();
      if (program != nullptr && std::find(running_.begin(), running_.end(), program) != running_.end()) {
        queuedEvents_.push_back(eventName);
        break;
      }
      // The whole chain of an event is one stretch: a chain stopped past its
      // deadline drops the events still queued.
      const LongWork::Stretch stretch("the level's event", LevelBudget::kMostRunMs, 0);
      std::deque<std::string> next{eventName};
      int runs = 0;
      while (!next.empty() && script && stretch.Stopped() == LongWork::Stop::None) {
        if (++runs > LevelBudget::kMostChainedEvents) {
          // Handlers that keep raising each other's events end here.
          Log("ERROR: the level's events keep raising events; '" + next.front() + "' and " +
              std::to_string(next.size() - 1) + " more dropped");
          break;
        }
        const std::string name = std::move(next.front());
        next.pop_front();
        Log("Level script event: '" + name + "'");
        script->eventName = name;
        RunProgram(script->eventProgram, "event");
        for (std::string& queued : queuedEvents_) next.push_back(std::move(queued));
        queuedEvents_.clear();
      }
      break;
    }
    default: break;
  }
}

void Level::UpdateLoading() {
  const int32_t step = loadingStep_++;
  switch (step) {
    case 0:
      Log("                            &&&&&&&&&& level load &&&&&&&&&&");
      if (GameWindow* window = CurrentGameWindow(reads_.objects)) window->ForgetPlayedLines();
      break;
    case 1:
      // Heads-up labels need the game's canvas and fonts.
      if (CurrentGameWindow(reads_.objects) != nullptr) {
        raceEnd.Build(&guiList);
        BuildLabels();
      }
      break;
    case 2:
      Log("    ---- running level init script i.e. room creation ----");
      if (script) RunProgram(script->initializeProgram, "initialize");
      Log("    ---- finished level init script -----");
      break;
    case 6:
      if (Room* room = PlayedRoom(reads_.objects)) {
        if (room->enclosed) Enclose();
      } else {
        Log("ERROR: level has no room");
      }
      break;
    case 9: PlaceStart(); break;
    case 10: loaded_ = true; break;
    default: break;
  }
}

void Level::BuildLabels() {
  numberLabel_ = std::make_unique<ZelGuiLabel>();
  showTextLabel_ = std::make_unique<ZelGuiLabel>();
  const struct {
    ZelGuiLabel* label;
    const char* text;
    float factor;
  } labels[] = {{numberLabel_.get(), "0", 0.8f}, {showTextLabel_.get(), " ", 0.65f}};
  for (const auto& made : labels) {
    made.label->Init(made.text, FontName::kBold, 10, 0, &guiList);
    made.label->AnchorYToScreen();
    made.label->SetAnchorFactorY(made.factor);
    made.label->colour = ZelColor(1, 1, 1, 1);
    made.label->HideNow();
  }
  showTextTimer_ = NewTimer(kShowTextMs, false);
}

void Level::PlaceStart() {
  Room* room = PlayedRoom(reads_.objects);
  bool missing = false;  // a marker the room lacks: GetMarker gives the room's corner
  const bool given = !startMarker.empty() || startPositionSet_;
  if (!startMarker.empty()) {
    missing = room != nullptr && room->markers.count(startMarker) == 0;
    startPosition_ = room != nullptr ? room->GetMarker(startMarker) : Vector2();
  } else if (!startPositionSet_) {
    startPosition_ = room != nullptr ? room->size.ScaledCopy(kCellPixels * 0.5f) : Vector2();
  }
  // A start beyond the room's edge (a hand-edited or hostile room file, a
  // script's stray numbers) would hatch the creature behind the border, in
  // the rock, where it can never swim back in; a missing marker's corner is
  // rock in an enclosed room, and a start given on a cell later filled in
  // holds the creature inside the rock: it starts at the open water nearest
  // that start instead, and whoever made the level is told once. The room's
  // middle, where a level without a start puts it, stays. A room without
  // area has said so already.
  if (room != nullptr && room->size.x > 0.0f && room->size.y > 0.0f) {
    const Vector2 far = room->size.ScaledCopy(kCellPixels);
    const Vector2 at = startPosition_;
    const bool outside = !(at.x >= 0.0f && at.y >= 0.0f && at.x <= far.x && at.y <= far.y);
    const bool rock = given && !outside && !missing && room->InRock(at);
    if (outside || missing || rock) {
      const bool numbers = !std::isnan(at.x) && !std::isnan(at.y);
      const Vector2 edge =
          numbers ? Vector2(std::clamp(at.x, 0.0f, far.x), std::clamp(at.y, 0.0f, far.y)) : far.ScaledCopy(0.5f);
      startPosition_ = room->NearestOpenSite(edge);
      const std::string which = startMarker.empty() ? "" : " '" + startMarker + "'";
      std::string why =
          " at " + at.ToString(true) + " lies outside the room, which spans 0, 0 to " + far.ToString(true);
      if (rock) why = " at " + at.ToString(true) + " lies in the rock";
      if (missing) why = " is not a marker of the room";
      Log("ERROR: the start" + which + why + "; the creature starts at " + startPosition_.ToString(true) + " instead");
    }
  }
  GameWindow* window = CurrentGameWindow(reads_.objects);
  if (Creature* creature = window != nullptr ? window->Player() : nullptr) creature->SetPosition(startPosition_, 0.0f);
}

void Level::Enclose() {
  Room* room = PlayedRoom(reads_.objects);
  if (room == nullptr) return;
  const int w = ToIntChecked(room->size.x), h = ToIntChecked(room->size.y);
  Log("ENCLOSING LEVEL " + std::to_string(w) + " , " + std::to_string(h));
  const float pw = static_cast<float>(w) * kCellPixels, ph = static_cast<float>(h) * kCellPixels;
  const Box boxes[] = {Box::NewXYWH(-1000, -1000, pw + 2000, 1000), Box::NewXYWH(-1000, ph, pw + 2000, 1000),
                       Box::NewXYWH(-1000, 0, 1000, ph), Box::NewXYWH(pw, 0, 1000, ph)};
  GameWindow* window = CurrentGameWindow(reads_.objects);
  ZelCanvas* zel = window != nullptr ? window->Zel() : nullptr;
  DrawLayer* layer = zel != nullptr ? zel->FindLayer("static_forefront") : nullptr;
  for (const Box& box : boxes) {
    auto sprite = std::make_unique<PolySprite>();
    sprite->SetPolygonFromVectors(box.Corners());
    sprite->color = ZelColor::NewHex(kRoomBorderColour);
    sprite->layer = layer;
    room->AddSprite(std::move(sprite), false);
  }
}

void Level::Update() {
  if (reads_.host != nullptr && reads_.host->Dish() != nullptr) GiveBackGone(*reads_.host->Dish());
  RunScriptEvent(kUpdate, "");
  GameWindow* window = CurrentGameWindow(reads_.objects);
  ZelCanvas* zel = window != nullptr ? window->Zel() : nullptr;
  if (zel != nullptr) UpdateGuiList(*zel, guiList);
  if (complete_) raceEnd.Update(zel);
  for (auto& beacon : beacons_) beacon->UpdateBeams();
  if (countdown_ && zel != nullptr) countdown_->Update(*zel, window->dish ? window->dish->Speed() : 1.0f);
  if (Key::Down("", KeyCode::kShift) && Key::Hit("", KeyCode::kPageDown) > 0) Complete("");
  if (numberLabel_) {
    if (Key::Down("", KeyCode::kComma) || Key::Down("", KeyCode::kFullStop)) {
      const TimeKeeper* keeper = reads_.objects.timeKeeper;
      const int fps = keeper != nullptr ? ToIntChecked(keeper->averageFps) : 0;
      numberLabel_->SetText(std::to_string(fps));
      numberLabel_->ShowNow();
    } else {
      numberLabel_->HideNow();
    }
  }
  if (showTextLabel_ && showTextTimer_.Update()) showTextLabel_->SetShown(false);
  if (!GetFlag("free_camera") && window != nullptr && window->dish) {
    if (auto* camera = dynamic_cast<DishCamera*>(window->dish->camera.get())) camera->camera.LockKeysThisUpdate();
  }
  if (Key::Hit("", KeyCode::kHome) > 0) flags["can_drag"] = true;
}

void Level::DrawHud(IModeCanvas& canvas) {
  ZelCanvas* zel = ZelCanvasOf(canvas);
  DrawLayer* hud = zel != nullptr ? zel->FindLayer("hud") : nullptr;
  for (auto& beacon : beacons_) {
    beacon->Draw();
    for (auto& sprite : beacon->sprites) sprite->Draw(sprite->layer);
  }
  // The countdown goes above every panel of the workshop, which draws on
  // higher layers than "hud". A message shown meanwhile goes above its
  // band, where it can be read.
  DrawLayer* top = countdown_ && countdown_->Running() && zel != nullptr ? zel->FindLayer("hudmodal") : nullptr;
  // An open floating panel (the pattern book, a manual, a neuron's property
  // panels) lies above "hud" and may cover the message's row: the message
  // then goes above the panels, or a failed save or load is never read.
  const DrawLayer* panels = zel != nullptr ? zel->FindLayer("draggable_panel") : nullptr;
  DrawLayer* lifted = top;
  if (lifted == nullptr && panels != nullptr && !panels->IsEmpty()) lifted = zel->FindLayer("tooltips");
  ZelGuiElement* message = lifted != nullptr ? showTextLabel_.get() : nullptr;
  if (hud != nullptr) {
    for (ZelGuiElement* element : guiList) {
      if (element != message) element->DrawAll(*hud);
    }
  }
  if (top != nullptr) countdown_->Draw(*top);
  if (message != nullptr) message->DrawAll(*lifted);
}

void Level::DrawTutorialPointer(IModeCanvas& canvas) {
  ZelCanvas* zel = ZelCanvasOf(canvas);
  if (DrawLayer* tips = zel != nullptr ? zel->FindLayer("tooltips") : nullptr) tutorialPointer.Draw(*tips);
}

void Level::ShowText(const std::string& text) {
  if (!showTextLabel_) return;
  Log("Show: " + text);
  showTextLabel_->SetText(text);
  showTextLabel_->SetShown(true);
  showTextTimer_.Reset();
}

void Level::Complete(const std::string& message, bool win) {
  if (complete_) return;
  complete_ = true;
  won_ = won_ || win;
  Log((win ? "level complete" : "level lost") + (message.empty() ? std::string() : ": " + message));
  // Without a game (a map's level) only the mark is made.
  if (IGameWorkshop* workshop = reads_.host != nullptr ? reads_.host->Workshop() : nullptr) {
    workshop->SetObjective("");
    workshop->SetMode(1, false);
  }
  // A level that leads on offers the next one instead of a replay.
  raceEnd.SetNextText(win && dot && !dot->info.nextLevel.empty() ? "next >" : "replay?");
  raceEnd.Show(message);
}

void Level::SetStartPosition(const Vector2& position) {
  startPosition_ = position;
  startPositionSet_ = true;
}

void Level::Uncomplete() {
  complete_ = false;
  Log("level no longer complete");
  raceEnd.Hide();
}

void Level::ApplyUnlocks() {
  KeepUnlocksAtExit();
  if (IGameWorkshop* workshop = reads_.host != nullptr ? reads_.host->Workshop() : nullptr) {
    workshop->ClearStepFile();
  }
}

void Level::KeepUnlocksAtExit() {
  // Going back to editing after the win clears complete, not the win.
  if (won_ && dot && !dot->unlockOnWin.empty()) {
    // Only the map's open layer is searched; with no map open nothing unlocks.
    if (reads_.worldMap) reads_.worldMap->UnlockLevels(dot->unlockOnWin);
    dot->unlockOnWin.clear();
  }
}

void Level::AddBeacon(const std::string& beaconName, const Vector2& position) {
  Log("Making beacon at " + position.ToString(true));
  DishEngine* dish = CurrentDish(reads_.objects);
  auto beacon = std::make_unique<LevelBeacon>(reads_.objects);
  beacon->Setup(beaconName, position, dish);
  ZelCanvas* zel = dish != nullptr ? dish->canvas : nullptr;
  for (auto& sprite : beacon->sprites) sprite->layer = zel != nullptr ? zel->FindLayer(sprite->layerName) : nullptr;
  beacons_.push_back(std::move(beacon));
}

void Level::RunCountdown(int32_t durationMs) {
  GameWindow* window = CurrentGameWindow(reads_.objects);
  ZelCanvas* zel = window != nullptr ? window->Zel() : nullptr;
  if (zel == nullptr) {
    Log("ERROR: no game to run a countdown in");
    return;
  }
  if (!countdown_) {
    countdown_ = std::make_unique<Countdown>();
    countdown_->LoadImages();
  }
  countdown_->Start(durationMs, *zel);
}
