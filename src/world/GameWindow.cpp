#include "world/GameWindow.h"

#include <algorithm>
#include <optional>

#include "app/files/Assets.h"
#include "app/Dendrell.h"
#include "app/sound/LineController.h"
#include "app/Log.h"
#include "app/AppState.h"
#include "app/Options.h"
#include "app/services/ShellServices.h"
#include "app/sound/SoundGroup.h"
#include "app/time/TimeKeeper.h"
#include "app/SharedObjects.h"
#include "bindings/CreatureDocument.h"
#include "body/limbs/Branch.h"
#include "body/Creature.h"
#include "body/dish/DishEngine.h"
#include "gui/modals/ModalOnMode.h"
#include "gui/ModeCanvasOverZel.h"
#include "gui/ModeShaderManager.h"
#include "gui/widgets/ZelGuiLabel.h"
#include "platform/data/Json.h"
#include "platform/LongWork.h"
#include "render/particles/ZelParticleManager.h"
#include "world/races/ContestantModal.h"
#include "world/CreatureFiles.h"
#include "world/DishCamera.h"
#include "world/GameStatusHooks.h"
#include "world/GameWorkshop.h"
#include "world/items/ItemTypes.h"
#include "world/levels/Level.h"
#include "world/PlayerSaveLoad.h"
#include "world/rooms/Room.h"
#include "world/WorldObjects.h"

namespace {

constexpr int kSettleStepMs = 100;
// Wall time the settling steps may take before the rest are given up.
constexpr int64_t kSettleDeadlineMs = 1000;
constexpr float kEditingZoom = 5.0f;   // the camera's start and the editing view
constexpr int kLiveBlurLimit = -2;     // only the backdrop layers blur while live
constexpr int kEditingBlurLimit = 40;  // the whole world blurs behind the workshop

// A creature document from text the game's own files hold, or none.
std::optional<nlohmann::ordered_json> DocumentOf(const std::string& text) {
  Json::OrderedParseResult parsed = Json::ParseOrdered(text);
  if (!parsed.Ok() || !parsed.value.is_array()) return std::nullopt;
  return std::move(parsed.value);
}

nlohmann::ordered_json CachedDocument(const Creature& creature) {
  return creature.cachedJson ? *creature.cachedJson : CreatureDocument::ToJson(creature);
}

std::string AutoLoadingText(const std::string& name) { return "Auto-loading '" + name + "'"; }

// While the named creature is still on its way (the server has not
// answered), the level's message says so for as long as it takes, with the
// game's waiting blink. A message shown meanwhile has its turn first.
void ShowWaitingFor(Level* level, const std::string& name) {
  ZelGuiLabel* label = level != nullptr ? level->ShowTextLabel() : nullptr;
  if (label == nullptr) return;
  const std::string waiting = AutoLoadingText(name);
  if (label->IsShown() && label->text.rfind(waiting, 0) != 0) return;
  const PulseReads pulses;
  const std::string text = waiting + (pulses.state != nullptr && pulses.Pulses().blinkOn ? " >_-" : " -_<");
  if (label->text != text) label->SetText(text);
  label->SetShown(true);
}

}  // namespace

GameWindow* CurrentGameWindow(const SharedObjects& objects) { return dynamic_cast<GameWindow*>(objects.gameWindow); }

DishEngine* CurrentDish(const SharedObjects& objects) {
  GameWindow* window = CurrentGameWindow(objects);
  return window != nullptr ? window->dish.get() : nullptr;
}

GameWindow::GameWindow(const SharedObjects& objects)
    : sounds(std::make_unique<EnviroSoundController>(objects)), objects_(objects) {}

GameWindow::~GameWindow() {
  if (World().levelHost == this) World().levelHost = nullptr;
  ItemEgg::SetPlayerHatchedHandler(nullptr);
  // The workshop's editors may hold parts built in the dish: they go first.
  // The level's script may still name the room's objects: it goes next,
  // then the dish (its creatures and items), then the room.
  workshop.reset();
  level.reset();
  if (dish) dish->Clear();
  dish.reset();
  room.reset();
}

Level* GameWindow::PlayedLevel() const { return dynamic_cast<Level*>(level.get()); }

ZelCanvas* GameWindow::Zel() const { return canvas ? ZelCanvasOf(*canvas) : nullptr; }

Creature* GameWindow::Player() const {
  if (playerCreature == nullptr || !dish) return nullptr;
  for (const auto& creature : dish->creatures) {
    if (creature.get() == playerCreature) return playerCreature->IsDestroyed() ? nullptr : playerCreature;
  }
  return nullptr;
}

void GameWindow::KeepRoom(std::unique_ptr<Room> built) {
  if (dish && built) {
    dish->SetRoom(built.get());
    // Its items fall into place before play starts.
    dish->StartSettling();
  }
  room = std::move(built);
}

RoomServices GameWindow::LevelRoomServices() const {
  RoomServices services;
  services.canvas = Zel();
  services.particles = particles.get();
  services.sounds = sounds.get();
  return services;
}

void GameWindow::Build() {
  saveLoad = MakePlayerSaveLoad(*this);
  status = MakeGameStatus(*this);
  particles = std::make_unique<ZelParticleManager>();
  shaders = std::make_unique<ModeShaderManager>(objects_);
  shaders->Init(Zel());
  World().levelHost = this;
  // A hatching player egg gives the player creature.
  ItemEgg::SetPlayerHatchedHandler([&objects = objects_](Creature& hatchling) {
    if (GameWindow* window = CurrentGameWindow(objects)) window->SetPlayerCreature(&hatchling);
  });
  Camera::SetLiveQuery([&objects = objects_] {
    GameWindow* window = CurrentGameWindow(objects);
    return window != nullptr && window->live;
  });
  sounds->listener = [this]() -> std::optional<Vector2> {
    ZelCanvas* zel = Zel();
    DrawLayer* main = zel != nullptr ? zel->FindLayer("main") : nullptr;
    if (main == nullptr) return std::nullopt;
    const Vec2f corner = zel->ScreenToLayer({0, 0}, main);
    return Vector2(corner.x, corner.y);
  };
}

void GameWindow::UpdateLoading() {
  const int step = loadingStep++;
  switch (step) {
    case 0:
      if (objects_.timeKeeper) objects_.timeKeeper->LogInterval();
      break;
    case 2: workshop = MakeGameWorkshop(*this); break;
    case 3:
      workshop->Load();
      if (!workshop->Loaded()) {
        --loadingStep;
      } else if (objects_.timeKeeper) {
        objects_.timeKeeper->LogInterval();
      }
      break;
    case 4:
      dish = std::make_unique<DishEngine>(objects_);
      if (ZelCanvas* zel = Zel()) {
        dish->Init(*zel, *particles);
        auto camera = std::make_unique<DishCamera>(*dish, *zel);
        camera->camera.zoom = kEditingZoom;
        zel->zoom = kEditingZoom;
        dish->camera = std::move(camera);
      } else {
        dish->Init();
      }
      break;
    case 5:
      if (level && !level->Loaded()) {
        level->UpdateLoading();
        if (!level->Loaded()) {
          --loadingStep;
          break;
        }
      }
      if (objects_.timeKeeper) objects_.timeKeeper->LogInterval();
      break;
    case 6:
      if (level && level->GetFlag("creature_at_start")) SetUpPlayerCreature();
      break;
    case 8: dish->SetSpeed(1.0f); break;
    case 9: Settle(); break;
    case 10:
      Services().input->ResetInput();
      fadeFromBlack.SetProgress(1.0f);
      // The line still speaking (the start-up passage) fades as the level fades in.
      if (LineController* lines = Lines()) lines->fadingOut = true;
      loaded = true;
      break;
    default: break;
  }
}

void GameWindow::SetUpPlayerCreature() {
  const Files::CappedText autosaved = workshop->ReadStepFile(CreatureDocument::kMaxTextBytes);
  const std::string autosave = autosaved.text.value_or("");
  const std::string named = objects_.options != nullptr ? objects_.options->GetString("creature") : "";
  if (autosaved.tooLarge) {
    Log("ERROR: the autosaved creature is larger than " + std::to_string(CreatureDocument::kMaxTextBytes) +
        " bytes; not loaded");
    KeepFailedAutosave();
  } else if (!autosave.empty()) {
    std::optional<nlohmann::ordered_json> document = DocumentOf(autosave);
    if (!document) {
      Log("ERROR: the autosaved creature is not a creature document; not loaded");
    } else if (AdoptPlayerCreature(std::move(*document))) {
      restoredDesign_ = workshop->CurrentDesign();
      level->ShowText("Loaded autosave.");
      return;
    }
    KeepFailedAutosave();
  }
  if (!named.empty()) {
    // Where it is; the load itself reads it again and reports.
    const CreatureFileText file = ReadCreatureFileWithin(named, true);
    const bool onDisc = file.tooLarge || !file.text.empty();
    // Shown first: a load that fails says so, at once on disc or when the
    // server's reply is in, and that stays.
    level->ShowText(AutoLoadingText(named));
    saveLoad->Load(named, !onDisc);
    namedLoadFallback_ = true;
    objects_.options->SetString("creature", "", false);
    return;
  }
  SpawnPlayerCreature();
  // A bare start has nothing to lose.
  MarkDesignKept();
}

// An autosave that does not load leaves the level its usual creature; the
// player is told, or the design seems silently swapped. The file goes aside
// first: the usual creature's undo step would replace it unseen.
void GameWindow::KeepFailedAutosave() {
  const std::string kept = workshop->KeepStepFileAside();
  if (!kept.empty()) Log("the autosave that failed to load is kept as '" + kept + "'");
  level->ShowText("Failed to load autosave.");
}

void GameWindow::Settle() {
  Level* played = PlayedLevel();
  // Settling too long (a crowd the physics cannot keep up with) or an end
  // asked for gives up the rest of the budget.
  LongWork::Stretch settling("the room's settling", kSettleDeadlineMs, 0);
  while (dish->TakeSettleStep(kSettleStepMs)) {
    for (const auto& item : dish->items) item->PhysicsStep();
    dish->physics->Step(kSettleStepMs / 1000.0f);
    if (Creature* creature = Player()) creature->SetPosition(played ? played->StartPosition() : Vector2(), 0.0f);
    const LongWork::Stop stop = LongWork::Check();
    if (stop == LongWork::Stop::None) continue;
    if (stop != LongWork::Stop::EndAsked) Log(settling.Why() + ": the rest of its steps are given up");
    while (dish->TakeSettleStep(kSettleStepMs)) {
    }
  }
}

void GameWindow::Update() {
  if (Zel() != nullptr) {
    shaders->UpdateEnabled();
    if (shaders->blur) shaders->blur->cutoff = live ? kLiveBlurLimit : kEditingBlurLimit;
  }
  if (level) level->Update();
  if (workshop) workshop->Update(*canvas);
  if (dish) dish->Update();
  if (status) status->Update();
  sounds->Update();
  particles->Update();
  saveLoad->Update();
  if (playerCreature != nullptr && Player() == nullptr) playerCreature = nullptr;
  // The named creature's load has ended (read from disc, or the server
  // answered or could not be reached): when it gave nothing, the level's
  // usual creature.
  if (namedLoadFallback_ && !saveLoad->LoadPending()) {
    namedLoadFallback_ = false;
    if (Player() == nullptr) SpawnPlayerCreature();
  } else if (namedLoadFallback_) {
    ShowWaitingFor(PlayedLevel(), saveLoad->LoadName());
  }
  if (confirmModal && confirmModal->TakeAnswer("exit")) ending = true;
}

void GameWindow::Render() {
  if (!dish) return;
  dish->Render();
  ZelCanvas* zel = Zel();
  Creature* creature = Player();
  if (zel != nullptr && zel->shaderEffect != nullptr && creature != nullptr && !live) {
    // The creature being edited stays sharp over the blurred world.
    DrawLayer* edit = zel->FindLayer("edit_main");
    creature->Draw(edit);
    creature->DrawLights(edit);
    creature->DrawMarker(edit);
  }
  canvas->CopyView("edit_spiderweb", "main");
  particles->Draw();
  // The tutorial ring first on "tooltips": the tooltip of the button it
  // rings is drawn over it and stays readable.
  if (level) level->DrawTutorialPointer(*canvas);
  if (workshop) workshop->Render(*canvas);
  if (status) status->Render();
  if (level) level->DrawHud(*canvas);
}

void GameWindow::OnResize(float width, float height) {
  GameMode::OnResize(width, height);
  if (dish) dish->ClearLayers();
  Log("GAME resized canvas");
}

void GameWindow::End() {
  sounds->RemoveAll();
  if (Level* played = PlayedLevel()) played->ApplyUnlocks();
  if (Shared().gameWindow == this) Shared().gameWindow = nullptr;
  if (World().levelHost == this) World().levelHost = nullptr;
  UncacheAsset("levels/");
}

void GameWindow::KeepAtExit() {
  PlayMode::KeepAtExit();
  if (workshop) workshop->KeepAtExit();
}

void GameWindow::ToggleLive(const SharedObjects& objects) {
  if (GameWindow* window = CurrentGameWindow(objects)) window->SetLive(!window->live);
}

void GameWindow::SetLive(bool newLive) {
  if (!level || !level->GetFlag("can_toggle_live") || newLive == live) return;
  // The live run hatches the recorded design: a muscle still taking marks
  // is recorded first.
  if (newLive && workshop) workshop->RecordOpenEdits();
  live = newLive;
  Log(live ? "[ going live ]" : "[ you are loved ]");
  if (dish) dish->live = live;
  // The complete bar goes with the live run that earned it; the win (and
  // its unlocks) stays.
  if (Level* played = PlayedLevel(); played != nullptr && played->IsComplete()) played->Uncomplete();
  if (workshop) {
    workshop->SetMenusVisible(!live);
    workshop->ShowLiveState(live);
  }
  if (live) {
    GoLive();
  } else {
    BackToEditing();
  }
  // Only now: the creature rebuilt on the way back lets every tool go.
  if (workshop) workshop->ReselectBodyTool();
  if (dish) {
    auto* camera = dynamic_cast<DishCamera*>(dish->camera.get());
    if (camera != nullptr && !camera->camera.targets.empty()) camera->camera.ResetPlayerOffset();
  }
}

void GameWindow::GoLive() {
  level->RunScriptEvent("live");
  if (!dish) return;
  for (b2Body* body = dish->physics->world->GetBodyList(); body != nullptr; body = body->GetNext()) {
    body->SetAwake(true);
  }
  Creature* creature = Player();
  if (creature == nullptr) return;
  creature->startPoint = creature->GetPosition();
  if (level->GetFlag("creature_is_hatched")) return;
  ItemEgg* egg = ItemEgg::Spawn(*dish, creature->GetPosition(), CachedDocument(*creature), true);
  // The hatchling is this creature again: it keeps its name (an unnamed
  // design hatches under the egg's own).
  if (egg != nullptr && !creature->name.empty()) egg->creatureName = creature->name;
  creature->Destroy();
  playerCreature = nullptr;
  auto* camera = dynamic_cast<DishCamera*>(dish->camera.get());
  if (camera == nullptr) return;
  if (egg != nullptr && egg->body != nullptr) {
    camera->FollowOnly(egg->body);
  } else {
    camera->FollowNothing();
  }
}

void GameWindow::BackToEditing() {
  // The race it counted down to is over: it does not slide on over the workshop.
  if (Level* played = PlayedLevel()) played->StopCountdown();
  level->RunScriptEvent("edit");
  if (!dish) return;
  std::optional<nlohmann::ordered_json> back;
  if (Creature* creature = Player()) {
    back = CachedDocument(*creature);
    creature->Destroy();
    playerCreature = nullptr;
  } else {
    // The player's egg, hatched or not, gives back the creature it held.
    for (const auto& item : dish->items) {
      auto* egg = dynamic_cast<ItemEgg*>(item.get());
      if (egg == nullptr || !egg->playerEgg || !egg->creatureJson) continue;
      back = *egg->creatureJson;
      if (egg->body != nullptr) dish->physics->DestroyBody(egg->body);
      egg->dead = true;
    }
  }
  // The level may have taken the creature (a beacon captured it, the
  // script cleared the dish): the design being edited comes back, not a
  // bare core.
  if (!back && workshop) back = workshop->CurrentDesign();
  if (level->GetFlag("creature_on_pause")) {
    if (back) {
      AdoptPlayerCreature(*back);
    } else {
      SpawnPlayerCreature();
    }
    if (workshop) {
      workshop->Undo();
      workshop->DropUndoneSteps();
    }
  }
  if (ZelCanvas* zel = Zel()) zel->zoom = kEditingZoom;
  // The camera eases the canvas toward its own target: a race that zoomed
  // out to frame every racer would pull the editing view out again.
  if (auto* camera = dynamic_cast<DishCamera*>(dish->camera.get())) camera->camera.zoom = kEditingZoom;
  if (workshop) workshop->SetTimeSlider(1.0f);
  const float speed = std::clamp(1.0f, DishEngine::kMinSpeed, DishEngine::kMaxSpeed);
  if (speed != dish->Speed()) dish->SetSpeed(speed);
}

void GameWindow::SpawnPlayerCreature() {
  if (!dish) return;
  TakePlayerCreature(Creature::CreateDefault(dish.get()));
}

bool GameWindow::AdoptPlayerCreature(const nlohmann::ordered_json& document) {
  return AdoptPlayerCreature(nlohmann::ordered_json(document));
}

bool GameWindow::AdoptPlayerCreature(nlohmann::ordered_json&& document) {
  if (!dish) return false;
  // A design taken back or restored is the creature it was, name and all.
  std::string name = CreatureDocument::NameInHeader(document);
  std::unique_ptr<Creature> creature = CreatureDocument::FromJson(std::move(document), *dish);
  if (!creature) {
    // The reader said why; the creature stays, and an undone design that
    // failed must not swallow the next edit.
    if (workshop) workshop->CancelRestore();
    return false;
  }
  creature->name = std::move(name);
  if (Creature* old = Player()) old->Destroy();
  playerCreature = nullptr;
  TakePlayerCreature(std::move(creature));
  return true;
}

void GameWindow::TakePlayerCreature(std::unique_ptr<Creature> creature) {
  Level* played = PlayedLevel();
  creature->SetPosition(played ? played->StartPosition() : Vector2(), 0.0f);
  Creature* made = creature.get();
  dish->AddCreature(std::move(creature));
  SetPlayerCreature(made);
  if (workshop) workshop->DeactivateTools();
}

void GameWindow::SetPlayerCreature(Creature* creature) {
  if (creature == nullptr || creature == playerCreature) return;
  Log("setting player creature as " + creature->name + " at " + creature->GetPosition().ToString(false));
  playerCreature = nullptr;
  FollowPlayer(creature);
  if (status) status->NewPlayerCreature(creature);
  if (workshop) workshop->AddStep(CachedDocument(*creature));
  playerCreature = creature;
  if (level) level->RunScriptEvent("new_player_creature");
}

void GameWindow::FollowPlayer(Creature* creature) {
  auto* camera = dish ? dynamic_cast<DishCamera*>(dish->camera.get()) : nullptr;
  if (camera != nullptr && !creature->branches.empty()) camera->FollowCreature(creature->id);
}

void GameWindow::RemovePlayerCreature() {
  if (Creature* creature = Player()) {
    for (Branch* branch : creature->branches) {
      if (branch->body != nullptr) {
        dish->Emit("gib", Vector2(branch->body->GetPosition().x, branch->body->GetPosition().y), nullptr, 1.0f);
      }
    }
    dish->Emit("dust", creature->GetPosition(), nullptr, 8.0f);
    PlaySoundInGroup("sfx/ui/limb_remove.ogg", "gui", false, false, 1.0f);
    creature->Destroy();
  }
  playerCreature = nullptr;
}

void GameWindow::ShowExitPrompt() {
  const bool below = objects_.app != nullptr && !objects_.app->modeStack.empty();
  std::string question = below ? "Return to previous screen?" : "Return to the main menu?";
  // Leaving empties the autosave: an unsaved design is gone for good.
  if (DesignUnsaved()) {
    const bool restored = restoredDesign_ && workshop && workshop->CurrentDesign() == restoredDesign_;
    question += restored ? " Your creature came from the autosave, which is emptied when you leave: unless you "
                           "saved it, it will be lost."
                         : " Your creature has changes that were never saved and will be lost.";
    const bool canSave = level && level->GetFlag("edit_limbs") && level->GetFlag("file_save");
    if (canSave) question += " To keep it, say NO and press Ctrl+S while editing.";
  }
  Log("asking: " + question);
  confirmModal->Ask(question, "exit");
  ActivateModal(confirmModal.get());
}

void GameWindow::StopLiveOrAskToLeave() {
  const Level* played = PlayedLevel();
  const bool complete = played != nullptr && played->IsComplete();
  if (live && !complete && level && level->GetFlag("can_toggle_live")) {
    SetLive(false);
  } else {
    ShowExitPrompt();
  }
}

void GameWindow::Leave() {
  if (ending) return;
  if (DesignUnsaved()) {
    ShowExitPrompt();
  } else {
    Log("leaving the level");
    ending = true;
  }
}

void GameWindow::MarkDesignKept() { keptDesign_ = workshop ? workshop->CurrentDesign() : std::nullopt; }

void GameWindow::MarkDesignKept(const nlohmann::ordered_json& design) { keptDesign_ = design; }

bool GameWindow::DesignUnsaved() const {
  const std::optional<nlohmann::ordered_json> design = workshop ? workshop->CurrentDesign() : std::nullopt;
  return design && (!keptDesign_ || *design != *keptDesign_);
}

void GameWindow::HidePatternWindow() {
  if (workshop) workshop->HidePatternBook();
}

Vector2 GameWindow::PlayerPosition() const {
  Creature* creature = Player();
  return creature != nullptr ? creature->GetPosition() : Vector2();
}

float GameWindow::PlayerCalories() const {
  Creature* creature = Player();
  return creature != nullptr ? creature->calories : 0.0f;
}

void GameWindow::SetPlayerCalories(float calories) {
  if (Creature* creature = Player()) creature->calories = calories;
}

float GameWindow::Gravity() const { return dish ? dish->physics->gravityY : 0.0f; }

void GameWindow::SetGravity(float vertical) {
  if (!dish) return;
  dish->physics->gravityY = vertical;
  dish->physics->world->SetGravity(b2Vec2(0.0f, vertical));
}

bool GameWindow::WaveForce() const { return dish && dish->waveStrength != 0.0f; }

void GameWindow::SetWaveForce(bool on) {
  if (dish) dish->waveStrength = on ? waveStrengthOn : 0.0f;
}

float GameWindow::MaximumZoom() const {
  auto* camera = dish ? dynamic_cast<DishCamera*>(dish->camera.get()) : nullptr;
  return camera != nullptr ? camera->camera.maxZoom : 0.0f;
}

void GameWindow::SetMaximumZoom(float zoom) {
  if (auto* camera = dish ? dynamic_cast<DishCamera*>(dish->camera.get()) : nullptr) camera->camera.maxZoom = zoom;
}

void GameWindow::CameraFollows(const std::vector<b2Body*>& bodies) {
  if (auto* camera = dish ? dynamic_cast<DishCamera*>(dish->camera.get()) : nullptr) camera->FollowBodies(bodies);
}

void GameWindow::ForgetPlayedLines() {
  if (Services().lines != nullptr) Services().lines->ForgetQueued();
}

void GameWindow::SetLineFolder(const std::string& folder) {
  if (Services().lines != nullptr) Services().lines->LoadLineSet(folder);
}

void GameWindow::OpenContestantModal() {
  if (!contestantModal) {
    contestantModal = std::make_unique<ContestantModal>(objects_);
    contestantModal->Build();
    contestantModalOnMode = std::make_unique<ModalOnMode>(*contestantModal);
  }
  ActivateModal(contestantModalOnMode.get());
}

std::string GameWindow::ContestantChoice(const std::string& key) const {
  if (!contestantModal || !contestantModal->result) return "";
  auto found = contestantModal->result->find(key);
  return found != contestantModal->result->end() ? found->second : "";
}

LineController* GameWindow::Lines() { return Services().lines != nullptr ? Services().lines->Controller() : nullptr; }
