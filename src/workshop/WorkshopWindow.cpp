/*
 * Runs the creature workshop: loading makes the menus and both editors in stages, then each update
 * runs menus, keys, undo recording and editors in that order, and each render draws them. The
 * editors raise changed flags, which the next update turns into an undo step before their own
 * updates clear them. One mode value decides which editor is active. Undo and redo do not change
 * the creature here; they pass a design to the save and load helper, which adopts it later. Calls
 * from outside may come before loading has made a part, so the methods they reach test for it.
 */
#include "workshop/WorkshopWindow.h"

#include <cmath>

#include "app/Cursor.h"
#include "app/files/PrintLogger.h"
#include "app/Key.h"
#include "app/Log.h"
#include "app/Options.h"
#include "app/sound/SoundGroup.h"
#include "app/time/TimeKeeper.h"
#include "app/UndoStack.h"
#include "app/SharedObjects.h"
#include "bindings/CreatureDocument.h"
#include "body/Creature.h"
#include "body/dish/DishEngine.h"
#include "body/InnervationLine.h"
#include "geometry/Angles.h"
#include "gui/ModeCanvasOverZel.h"
#include "gui/widgets/ZelGuiGraphic.h"
#include "gui/widgets/ZelGuiMenubar.h"
#include "gui/widgets/ZelGuiShape.h"
#include "platform/KeyCodes.h"
#include "render/DrawPrimitives.h"
#include "world/DishCamera.h"
#include "world/GameWindow.h"
#include "world/levels/Level.h"
#include "world/PlayerSaveLoad.h"
#include "workshop/body/WorkshopBodyWindow.h"
#include "workshop/brain/WorkshopCircuitWindow.h"
#include "workshop/body/CoreButton.h"
#include "workshop/panels/GifPopout.h"
#include "workshop/menus/HamburgerMenu.h"
#include "workshop/menus/InstructionManual.h"
#include "workshop/menus/NaviMenu.h"
#include "workshop/panels/ObjectiveBoxPanel.h"
#include "workshop/menus/PlayPauseMenu.h"
#include "workshop/panels/StandInPanels.h"
#include "workshop/menus/TimeMenu.h"
#include "workshop/menus/WorkshopFileModal.h"

namespace {

const ZelColor kHudBarColour{0, 0, 0, 0.95f};
constexpr int kF2Key = KeyCode::kF1 + 1;

void PlayModeSound(const char* path) { PlaySoundInGroup(path, "gui", false, true, 0.7f); }

// Null without a dish or when its camera is of another kind, so callers must test the result.
DishCamera* CameraOf(GameWindow& window) {
  return window.dish ? dynamic_cast<DishCamera*>(window.dish->camera.get()) : nullptr;
}

}  // namespace

std::optional<ScreenBox> ScreenBoxOf(ZelGuiElement* element) {
  if (element == nullptr) return std::nullopt;
  return ScreenBox{element->GetTopLeft(), element->size};
}

// The makers that need `objects` capture it by reference, so it must outlive them. Nothing is
// built here: the load stages call the makers for the two editors, and the navigation menu is
// given the whole set.
WorkshopMakers DefaultWorkshopMakers(const SharedObjects& objects) {
  WorkshopMakers makers;
  makers.body = [](WorkshopWindow& workshop) { return std::make_unique<WorkshopBodyWindow>(workshop); };
  makers.circuit = [](WorkshopWindow& workshop) { return std::make_unique<WorkshopCircuitWindow>(workshop); };
  makers.patternBook = [&objects] {
    return std::make_unique<ManualHelpPanel>(InstructionManual::Build(nullptr, objects));
  };
  makers.pattern = [&objects](const std::string& name) -> std::unique_ptr<IHelpPanel> {
    // A name without a manual still gives a panel, so this maker does not return null.
    if (auto manual = InstructionManual::LoadManual(name, objects))
      return std::make_unique<ManualHelpPanel>(std::move(manual));
    return std::make_unique<StandInHelpPanel>(name);  // hidden: dropped on the next update
  };
  makers.cheatsheet = [] { return std::make_unique<DraggableHelpPanel>(ControlCheatsheet::Create(nullptr)); };
  makers.gifPopout = [&objects](const std::string& name, const std::string& title) {
    return std::make_unique<DraggableHelpPanel>(GifPopout::Build(true, name, title, objects));
  };
  makers.objective = [](GuiList* list) { return std::make_unique<ObjectiveBoxPanel>(list); };
  makers.fileModal = [] { return std::make_unique<WorkshopFileModal>(); };
  return makers;
}

void InstallWorkshop() {
  SetGameWorkshopMaker([](GameWindow& window) {
    return std::make_unique<WorkshopWindow>(window, DefaultWorkshopMakers(window.Objects()));
  });
}

WorkshopWindow::WorkshopWindow(GameWindow& window, WorkshopMakers makers)
    : window_(window), makers_(std::move(makers)), reads_{.objects = window.Objects()} {}

WorkshopWindow::~WorkshopWindow() = default;

Creature* WorkshopWindow::GetPlayerCreature() const { return window_.Player(); }

bool WorkshopWindow::IsLive() const { return window_.live; }

bool WorkshopWindow::LevelFlag(const std::string& name) const {
  return window_.level != nullptr && window_.level->GetFlag(name);
}

// --- Loading -------------------------------------------------------------

void WorkshopWindow::Load() {
  // The counter moves on before the work, so each call does one stage, and a stage that must run
  // again steps the counter back. Numbers without a case, such as 2 and 8, pass with nothing done,
  // as do calls after 11.
  const int stage = loadStage_++;
  switch (stage) {
    case 0: {
      undo_ = std::make_unique<UndoStack>();
      UseCreatureAutosave(*undo_, Objects().options);
      bottomBar_ = std::make_unique<ZelGuiShape>();
      bottomBar_->Init(0, -60, 100, 60, 0);
      bottomBar_->AnchorYToScreen();
      bottomBar_->colour = kHudBarColour;
      core_ = std::make_unique<::CoreButton>();
      core_->Build(&guiList_);
      highlight_ = InnervationLine::Create(reads_.objects, reads_.pulses);
      break;
    }
    case 1:
      navi_ = std::make_unique<NaviMenu>(*this, makers_);
      navi_->Build(&guiList_);
      break;
    case 3:
      if (reads_.objects.timeKeeper) reads_.objects.timeKeeper->LogInterval();
      break;
    case 4: body_ = makers_.body(*this); break;
    case 5:
      body_->Load();
      // The editor loads one stage of its own per call. Until it is done the counter goes from 6
      // back to 5, so the next call comes here again, and the interval is logged once at the end.
      if (!body_->Loaded()) {
        --loadStage_;
      } else if (reads_.objects.timeKeeper) {
        reads_.objects.timeKeeper->LogInterval();
      }
      break;
    case 6: circuit_ = makers_.circuit(*this); break;
    case 7:
      circuit_->Load();
      // As with the body editor, the counter goes from 8 back to 7 until the circuit editor has
      // loaded.
      if (!circuit_->Loaded()) {
        --loadStage_;
      } else if (reads_.objects.timeKeeper) {
        reads_.objects.timeKeeper->LogInterval();
      }
      break;
    case 9:
      // The workshop draws the menubars after everything else, their
      // tooltips last of all.
      for (ZelGuiElement* element : guiList_) {
        if (auto* bar = dynamic_cast<ZelGuiMenubar*>(element)) {
          bar->onTop = true;
          bar->drawTooltips = false;
        }
      }
      break;
    case 10:
      // Forced, because `mode_` may already hold the body mode, and an unforced call would then
      // return before setting which editor is active. Both editors must exist by now, or SetMode
      // does nothing.
      SetMode(kBodyMode, true);
      body_->DeactivateTools();
      circuit_->DeactivateTools();
      break;
    // Update and Render return at once until this is set, so they do not meet editors that are
    // still missing.
    case 11: loaded_ = true; break;
    default: break;
  }
}

// --- Per update ----------------------------------------------------------

void WorkshopWindow::Update(IModeCanvas& modeCanvas) {
  ZelCanvas* canvas = ZelCanvasOf(modeCanvas);
  if (canvas == nullptr || !loaded_) return;
  UpdateMenus(*canvas);
  HandleKeys();
  // Reads the flags that the editors raised in the last update. It must stay ahead of their
  // updates below, which clear those flags first.
  RecordUndoStep();
  Creature* creature = GetPlayerCreature();
  // The brain view does not stay open without a player creature; the switch comes before the
  // circuit editor's update, so that already runs in body mode.
  if (creature == nullptr && mode_ == kBrainMode) SetMode(kBodyMode, false);
  circuit_->Update(*canvas);
  core_->Update(*this, *canvas);
  body_->Update(*canvas);
  // Comes after the body editor's update, so a part or swipe that its tools took up just now is
  // dropped as well.
  if (IsLive()) body_->ResetToolsForLive();
  // Uses the hovered parts that the body editor's update has just found, so it must follow that
  // call. Render draws the result later.
  RebuildInnervationLines(*highlight_, creature, body_->HoveredBranches(), body_->HoveredMuscles(),
                          body_->HoveredLights(), mode_ == kBrainMode, *canvas);
  SteerCamera(*canvas);
  // Escape comes last, so a dialog it opens is seen by the test below in this same update.
  if (Key::Hit("", KeyCode::kEscape) > 0) HandleEscape();
  // A dialog opened in this update stops the workshop's updates: a tooltip
  // left showing would stand frozen beside it until it closes.
  if (window_.activeModal != nullptr) HideMenuTooltips();
}

void WorkshopWindow::HideMenuTooltips() {
  for (ZelGuiElement* element : guiList_) {
    if (auto* bar = dynamic_cast<ZelGuiMenubar*>(element)) {
      for (ZelGuiElement* tip : bar->Tooltips()) tip->HideNow();
    }
  }
}

void WorkshopWindow::UpdateMenus(ZelCanvas& canvas) {
  // Fitted before its own update, so that update already works with the new size and place.
  FitBottomBar(canvas);
  bottomBar_->Update(canvas);
  UpdateGuiList(canvas, guiList_);
  navi_->Update(canvas);
}

// Places the bar anew at each update. While live it lies behind the cell palette or is hidden;
// while editing it fills the gap between the category bar and the brain button; in the other cases
// it is hidden. It is shown first, so a hide from an earlier update does not last.
void WorkshopWindow::FitBottomBar(ZelCanvas& canvas) {
  bottomBar_->SetShown(true);
  const float screenWidth = canvas.screenSize.x;
  // An empty palette does not count as shown, even in brain mode with the level's flag set.
  const bool paletteShown = mode_ == kBrainMode && LevelFlag("edit_brain") && circuit_->PaletteItemCount() > 0;
  if (IsLive()) {
    if (paletteShown) {
      bottomBar_->size.x = circuit_->PaletteWidth();
      bottomBar_->position.x = circuit_->PaletteLeft();
    } else if (!(mode_ == kBrainMode && LevelFlag("edit_brain"))) {
      bottomBar_->position.x = screenWidth;
      bottomBar_->SetShown(false);
    }
  } else if ((mode_ == kBodyMode && LevelFlag("edit_limbs")) || paletteShown) {
    const float left = body_->CategoryBarWidth();
    // With a screen 1280 wide, a category bar of 300 and a brain button of 100, the bar starts at
    // 300 and is 880 wide.
    bottomBar_->size.x = screenWidth - left - circuit_->BrainButtonWidth();
    bottomBar_->position.x = left;
  } else {
    bottomBar_->SetShown(false);
  }
  // Comes last so that an open neuron panel hides the bar whichever branch above has shown it.
  if (mode_ == kBrainMode && circuit_->IsPanelOpen()) bottomBar_->SetShown(false);
}

void WorkshopWindow::SteerCamera(ZelCanvas& canvas) {
  DishCamera* camera = CameraOf(window_);
  if (camera == nullptr) return;
  camera->camera.mouseLook = IsLive() && !camera->FollowTargets().empty() && mode_ == kBodyMode;
  // The shift is a fifth of the screen in whole pixels, times the zoom: a width of 1283 at zoom 2
  // gives 256 * 2 = 512.
  if (mode_ == kBrainMode) {
    // The brain view takes the right of the screen: the creature moves left.
    camera->camera.focus.x -= static_cast<float>(static_cast<int>(canvas.screenSize.x) / 5) * canvas.zoom;
  }
  // Asked after the menus and editors have updated, so a cursor that one of them has taken in this
  // update can count.
  if (reads_.objects.cursor != nullptr && reads_.objects.cursor->IsUsed()) camera->camera.HoldWheelThisUpdate();
}

void WorkshopWindow::HandleKeys() {
  if (Key::Hit("", kF2Key) > 0) {
    // Logs the design as last cached and does not build a new one, so nothing is logged before
    // there is a cached design.
    if (Creature* creature = GetPlayerCreature(); creature != nullptr && creature->cachedJson) {
      Log(creature->cachedJson->dump());
    }
  }
  if (Key::Hit("", KeyCode::kEnd) > 0) {
    if (DishCamera* camera = CameraOf(window_)) {
      camera->camera.ResetPlayerOffset();
      Creature* creature = GetPlayerCreature();
      // The key works as a switch: with nothing followed the camera takes up the creature's body,
      // otherwise it lets go. Without a body to follow it also ends up following nothing. The
      // player's offset is reset in each case.
      if (camera->FollowTargets().empty() && creature != nullptr && creature->GetBody() != nullptr) {
        camera->FollowOnly(creature->GetBody());
      } else {
        camera->FollowNothing();
      }
    }
  }
}

// Makes one undo step of what the editors reported in the last update; edits in both editors at
// once share that step. The creature's cached design is renewed along with it, so the cache and
// the newest step match.
void WorkshopWindow::RecordUndoStep() {
  Creature* creature = GetPlayerCreature();
  if (creature == nullptr || !body_ || !circuit_) return;
  if (IsLive()) {
    // While live only a brain edit makes a step, and the body editor's flag is not looked at. The
    // design then comes from ToJsonFromCache, not from ToJson as while editing.
    if (!circuit_->Changed()) return;
    creature->cachedJson = CreatureDocument::ToJsonFromCache(*creature);
  } else {
    if (!circuit_->Changed() && !body_->Changed()) return;
    creature->cachedJson = CreatureDocument::ToJson(*creature);
  }
  AddStep(*creature->cachedJson);
  // Recorded once: an early record (RecordOpenEdits) and the update's own
  // may both come before the editors next clear their flags.
  body_->ClearChanged();
  circuit_->ClearChanged();
}

// Brings the undo history up to date ahead of the update's own record, for callers about to act on
// the design; ToggleMode is one. EndOpenMuscle is asked first, so an open muscle chain ends even
// when a changed flag alone would lead to a step. While live it does nothing and leaves the chain
// alone.
void WorkshopWindow::RecordOpenEdits() {
  Creature* creature = GetPlayerCreature();
  if (creature == nullptr || !body_ || !circuit_ || IsLive()) return;
  // An edit the editors reported in the last update is recorded by this
  // update only after the menus have run: Space or Ctrl+Z there would see
  // the design before it.
  if (!body_->EndOpenMuscle() && !body_->Changed() && !circuit_->Changed()) return;
  creature->cachedJson = CreatureDocument::ToJson(*creature);
  AddStep(*creature->cachedJson);
  body_->ClearChanged();
  circuit_->ClearChanged();
}

// With a neuron panel open in brain mode and no menu panel to close, it takes three presses to get
// out: the first closes the panel, the second returns to body mode, the third stops live mode or
// asks to leave.
void WorkshopWindow::HandleEscape() {
  if (navi_->CloseTopmost()) return;
  // One layer per press: a neuron panel closes before the brain view does.
  if (mode_ == kBrainMode && circuit_->CloseTopmostPanel()) return;
  if (mode_ == kBodyMode) {
    window_.StopLiveOrAskToLeave();
  } else {
    SetMode(kBodyMode, false);
  }
}

// --- Drawing -------------------------------------------------------------

void WorkshopWindow::Render(IModeCanvas& modeCanvas) {
  ZelCanvas* canvas = ZelCanvasOf(modeCanvas);
  if (canvas == nullptr || !loaded_) return;
  // Labels are cleared before the editors and lists draw and put out after them, so those added in
  // between lie over the menus.
  ClearTopLabels();
  DrawSpiderweb(*canvas);
  DrawLayer* hud = canvas->FindLayer("hud");
  if (hud != nullptr) bottomBar_->DrawAll(*hud);
  body_->Render(*canvas);
  circuit_->Render(*canvas);
  DrawGuiList("hud", *canvas, guiList_);
  navi_->RegisterLayers(*canvas);
  DrawTopLabels(*canvas, "hud");
  if (hud != nullptr) highlight_->Draw(hud);
  // A second pass for the tooltips alone: loading switched them off in the bars' own drawing, so
  // without this loop they would not appear. Each goes to its bar's own layer, and is left out if
  // the canvas lacks that layer.
  for (ZelGuiElement* element : guiList_) {
    auto* bar = dynamic_cast<ZelGuiMenubar*>(element);
    DrawLayer* own = bar != nullptr ? canvas->FindLayer(bar->layerName) : nullptr;
    if (own != nullptr) bar->DrawTooltips(*own);
  }
}

// Draws rings around the creature and spokes running outward from the third ring, only while
// editing. The slow pulse `g` moves both, so the web seems to breathe.
void WorkshopWindow::DrawSpiderweb(ZelCanvas& canvas) {
  Creature* creature = GetPlayerCreature();
  DrawLayer* layer = canvas.FindLayer("edit_spiderweb");
  if (IsLive() || creature == nullptr || layer == nullptr) return;
  const float g = reads_.pulses.Pulses().pulseSlow;
  // The power that spaces the rings. The pulse changes it slightly, which moves the outer rings
  // far more than the inner ones; the first ring stays at 40, since 1 to any power is 1.
  const float e = 1.5f + 0.025f * g;
  const bool pride = reads_.objects.options != nullptr && reads_.objects.options->GetBool("trans_pride");
  ZelColor colour{0.8f, 0.8f, 0.8f, 0.2f};
  if (pride) {
    colour = ZelColor{0.8f, 0.1f, 0.8f, 0.2f};
    colour.ShiftHsl(reads_.pulses.Pulses().pulseMediumUnit, 0, 0);
  }
  // With the option on, each call moves the hue on by a tenth and wraps it at 1, so 0.95 becomes
  // 0.05 and neighbouring rings and spokes differ. Otherwise the colour stays the same grey.
  auto nextColour = [&] {
    if (pride) {
      Vector3 hsl = colour.ToHsl();
      colour.SetHsl(std::fmod(hsl.x + 0.1f, 1.0f), hsl.y, hsl.z);
    }
    SetDrawColor(*layer, colour);
  };
  SetDrawColor(*layer, colour);
  layer->PushMatrix();
  // At a quarter scale the coordinates must be four times as large: a creature at (100, 50) has
  // its centre at (400, 200), and a radius of 40 comes out as 10.
  layer->Scale(0.25f, 0.25f);
  const Vector2 at = creature->GetPosition();
  const float cx = at.x * 4, cy = at.y * 4;
  auto ring = [&](float radius) {
    nextColour();
    DrawArc(*layer, 40, cx - 0.5f, cy - 0.5f, radius, radius, 0, 360, 1);
  };
  // With `g` at 0 the fourth ring has a radius of 40 * 4^1.5 = 320.
  for (int i = 1; i <= 12; ++i) ring(40 * std::pow(static_cast<float>(i), e));
  // Two companion rings just outside the fourth and fifth. Their gaps are 24 and 48 with `g` at 0
  // and narrow to 16 and 32 with `g` at 1.
  for (int j = 4; j <= 5; ++j) ring(40 * std::pow(static_cast<float>(j), e) + (j - 3) * ((1 - g) * 8 + 16));
  const float inner = 40 * std::pow(3.0f, e);
  for (int k = 0; k < 24; ++k) {
    // Of 24 directions 15 degrees apart, the odd ones stay, and of the even ones only 0 and 12,
    // which are 0 and 180 degrees. That leaves 14 spokes, with none straight up or down.
    if (k % 2 == 0 && k % 12 != 0) continue;
    float angle = 15.0f * k;
    // The sine of twice the angle gives the side to lean to. With `g` at 1, 45 degrees becomes
    // 46.5 (sine of 90 is 1) and 135 becomes 133.5 (sine of 270 is -1), so spokes lean towards the
    // vertical. Those at 0 and 180 stay still.
    if (std::fabs(angle - 180.0f) > 1.0f) {
      const float s = std::sin(std::trunc(2 * angle) * kPi / 180.0f);
      // Whole-degree sines of multiples of 180 are rounding noise, not a sign.
      const float sign = std::fabs(s) < 1e-4f ? 0.0f : (s > 0 ? 1.0f : -1.0f);
      angle += sign * g * 1.5f;
    }
    const float c = std::cos(angle * kPi / 180.0f), s = std::sin(angle * kPi / 180.0f);
    nextColour();
    layer->DrawLine(cx + c * inner, cy + s * inner, cx + c * 8000, cy + s * 8000);
  }
  layer->PopMatrix();
}

// --- Modes ---------------------------------------------------------------

void WorkshopWindow::SetMode(int newMode, bool force) {
  // Asking for the current mode does nothing unless forced, so the sound is not repeated. Until
  // both editors exist the mode stays as it is, which keeps it in step with their active states.
  if ((newMode == mode_ && !force) || !body_ || !circuit_) return;
  mode_ = newMode;
  if (newMode == kBrainMode) {
    circuit_->SetActive(true);
    body_->SetActive(false);
    // The core's title names the mode that is off, here and in the branch below.
    if (core_) core_->SetTitleBody();
    PlayModeSound("sfx/ui/brain_open.ogg");
  } else if (newMode == kBodyMode) {
    circuit_->SetActive(false);
    body_->SetActive(true);
    if (core_) core_->SetTitleBrain();
    PlayModeSound("sfx/ui/brain_close.ogg");
  }
}

void WorkshopWindow::ToggleMode() {
  if (!body_ || !circuit_) return;
  if (!circuit_->Active()) {
    // Must come before the switch: ClearCategorySelection below deactivates the body tools, and an
    // edit still open in them has to be in the history by then.
    RecordOpenEdits();
    SetMode(kBrainMode, false);
    body_->ClearCategorySelection();
    circuit_->SelectPaintTool();
  } else {
    SetMode(kBodyMode, false);
    circuit_->DeactivateAll();
    body_->SelectCategoryTool();
  }
}

// With another brain tool in use, this only goes back to the paint tool and stays in brain mode; a
// second call then changes the mode. In body mode it changes the mode at once.
void WorkshopWindow::ToggleModeOrPaint() {
  if (circuit_ && circuit_->Active() && !circuit_->PaintToolActive()) {
    circuit_->SelectPaintTool();
    body_->DeactivateTools();
    return;
  }
  ToggleMode();
}

// --- IGameWorkshop -------------------------------------------------------

void WorkshopWindow::SetMenusVisible(bool visible) {
  if (navi_) navi_->SetMenusVisible(visible);
}

void WorkshopWindow::ShowLiveState(bool live) {
  if (navi_) navi_->playPause->ShowLiveState(live);
}

void WorkshopWindow::ReselectBodyTool() {
  if (body_) body_->SelectCategoryTool();
}

void WorkshopWindow::DeactivateTools() {
  if (body_) body_->DeactivateTools();
  if (circuit_) circuit_->DeactivateTools();
}

void WorkshopWindow::KeepAtExit() {
  if (circuit_) circuit_->KeepRecordingAtExit();
}

void WorkshopWindow::SetTimeSlider(float value) {
  if (navi_) navi_->time->SetSpeedNotch(value);
}

// The menus are brought in line with the window's own live state, so this can be called again
// without harm to them.
void WorkshopWindow::RefreshLiveState() {
  if (navi_) navi_->ShowLiveState(IsLive());
  ReselectBodyTool();
}

void WorkshopWindow::OpenCreatureFileModal() {
  // The argument is false only when the level has the "file_save" flag and the game is not live.
  if (navi_) navi_->OpenFileModal(!LevelFlag("file_save") || IsLive());
}

void WorkshopWindow::OpenOptionsModal() {
  if (navi_) navi_->OpenOptions();
}

// Until the first load stage has made the undo stack, this gives an empty text, and the forwarding
// methods below do nothing or give an empty answer.
Files::CappedText WorkshopWindow::ReadStepFile(size_t maxBytes) {
  return undo_ ? undo_->ReadStepFile(maxBytes) : Files::CappedText{};
}

void WorkshopWindow::AddStep(const nlohmann::ordered_json& creature) {
  if (undo_) undo_->AddStep(creature);
}

// Steps the stack back but drops the design it returns, so the creature stays as it is.
// HandOffUndo is the call that also passes the design on.
void WorkshopWindow::Undo() {
  if (undo_) undo_->Undo();
}

void WorkshopWindow::DropUndoneSteps() {
  if (undo_) undo_->DropUndoneSteps();
}

void WorkshopWindow::ClearStepFile() {
  if (undo_) undo_->ClearStepFile();
}

std::string WorkshopWindow::KeepStepFileAside() { return undo_ ? undo_->KeepStepFileAside(DateStamp()) : ""; }

void WorkshopWindow::CancelRestore() {
  if (undo_) undo_->CancelRestore();
}

// Gives a copy of the step at the stack's present depth, so the caller may change it without
// touching the history. Without such a step there is no design.
std::optional<nlohmann::ordered_json> WorkshopWindow::CurrentDesign() const {
  const UndoStack::Step step = undo_ ? undo_->At(undo_->Depth()) : nullptr;
  if (!step) return std::nullopt;
  return *step;
}

void WorkshopWindow::ReplaceCurrentDesign(const nlohmann::ordered_json& design) {
  if (undo_) undo_->ReplaceCurrent(design);
}

void WorkshopWindow::HidePatternBook() {
  if (navi_ && navi_->patternBook) navi_->patternBook->HideNow();
}

// --- What level scripts read and steer -----------------------------------

std::string WorkshopWindow::PaintCellType() const { return circuit_ ? circuit_->PaintCellType() : ""; }

std::string WorkshopWindow::CategoryName() const { return body_ ? body_->CategoryName() : "n/a"; }

bool WorkshopWindow::Symmetry() const { return body_ && body_->Symmetry(); }

void WorkshopWindow::SetMaxUndo(int steps) {
  if (undo_) undo_->SetMaxSteps(steps);
}

void WorkshopWindow::SetObjective(const std::string& text) {
  if (navi_ && navi_->objective) navi_->objective->SetText(text);
}

void WorkshopWindow::SetGifPopout(const std::string& name, const std::string& title) {
  if (navi_) navi_->SetGifPopout(name, title);
}

std::optional<ScreenBox> WorkshopWindow::MuscleCategory() const {
  return body_ ? body_->MuscleCategory() : std::nullopt;
}

std::optional<ScreenBox> WorkshopWindow::Paintbrush() const { return body_ ? body_->Paintbrush() : std::nullopt; }

std::optional<ScreenBox> WorkshopWindow::BodyEntry(const std::string& name) const {
  return body_ ? body_->BodyEntry(name) : std::nullopt;
}

bool WorkshopWindow::NeuronPanelShowing() const { return circuit_ && circuit_->IsPanelOpen(); }

bool WorkshopWindow::PaintToolActive() const { return circuit_ && circuit_->PaintToolActive(); }

std::optional<ScreenBox> WorkshopWindow::BrainButtonBar() const {
  return circuit_ ? circuit_->BrainButtonBar() : std::nullopt;
}

std::optional<ScreenBox> WorkshopWindow::CellMenuEntry(const std::string& cellType) const {
  return circuit_ ? circuit_->CellMenuEntry(cellType) : std::nullopt;
}

// A hidden button gives no box, just like one that is not made yet.
std::optional<ScreenBox> WorkshopWindow::CoreButton() const {
  if (!core_ || !core_->IsShown()) return std::nullopt;
  return ScreenBoxOf(core_.get());
}

// An unknown name gives no box, and so does a known name whose element is null, through
// ScreenBoxOf.
std::optional<ScreenBox> WorkshopWindow::NavigationButton(const std::string& name) const {
  if (!navi_) return std::nullopt;
  auto found = navi_->namedItems.find(name);
  return found != navi_->namedItems.end() ? ScreenBoxOf(found->second) : std::nullopt;
}

std::optional<ScreenBox> WorkshopWindow::NavigationDropDown() const {
  return navi_ && navi_->hamburger ? ScreenBoxOf(navi_->hamburger->hamburgerItem) : std::nullopt;
}

bool WorkshopWindow::NavigationDropDownOpen() const { return navi_ && navi_->hamburger && navi_->hamburger->IsOpen(); }

std::optional<Vector2> WorkshopWindow::BiobitScreenCentre(const Biobit& biobit) const {
  return circuit_ ? circuit_->BiobitScreenCentre(biobit) : std::nullopt;
}

// --- Undo hand-off -------------------------------------------------------

bool WorkshopWindow::CanUndo() const { return undo_ && undo_->CanUndo(); }

bool WorkshopWindow::CanRedo() const { return undo_ && undo_->CanRedo(); }

// Without an undo stack a null design is handed off, which still deactivates the body tools.
void WorkshopWindow::HandOffUndo() { HandOff(undo_ ? undo_->Undo() : nullptr); }

void WorkshopWindow::HandOffRedo() { HandOff(undo_ ? undo_->Redo() : nullptr); }

// The body tools go inactive first, because the creature they work on is about to be replaced. The
// design is copied out of the history and waits in the save and load helper until that adopts it.
// A null design is passed on as none.
void WorkshopWindow::HandOff(const std::shared_ptr<const nlohmann::ordered_json>& design) {
  if (body_) body_->DeactivateTools();
  if (!window_.saveLoad) return;
  window_.saveLoad->SetPendingCreature(design ? std::optional<nlohmann::ordered_json>(*design) : std::nullopt);
}
