#include "workshop/menus/NaviMenu.h"

#include "app/Cursor.h"
#include "app/Key.h"
#include "app/Log.h"
#include "app/Options.h"
#include "app/TextUtils.h"
#include "app/SharedObjects.h"
#include "gui/modals/ModalOnMode.h"
#include "gui/title/OptionsModal.h"
#include "gui/GuiFrame.h"
#include "gui/widgets/ZelGuiElement.h"
#include "platform/KeyCodes.h"
#include "world/GameWindow.h"
#include "world/PlayerSaveLoad.h"
#include "workshop/menus/HamburgerMenu.h"
#include "workshop/menus/PlayPauseMenu.h"
#include "workshop/menus/TimeMenu.h"
#include "gui/widgets/ZelGuiSlider.h"
#include "workshop/WorkshopWindow.h"

namespace {

// The workshop's toolbar along the bottom of the window.
constexpr float kToolbarHeight = 60;
// The room kept between the objective box and the File button.
constexpr float kObjectiveMargin = 8;

// The options dialog as the game window's modal. Nothing of the workshop
// updates under it, so the first rule of the workshop's Escape chain (the
// options close) is answered here; the close clears the input, so the same
// Escape goes no further down the chain.
class EscapableOptions final : public ModalOnMode {
 public:
  using ModalOnMode::ModalOnMode;
  void Update(IModeCanvas& canvas) override {
    ModalOnMode::Update(canvas);
    if (open && Key::Hit("", KeyCode::kEscape) > 0) Close({});
  }
};

}  // namespace

NaviMenu::NaviMenu(WorkshopWindow& workshop, const WorkshopMakers& makers) : workshop_(workshop), makers_(makers) {}

NaviMenu::~NaviMenu() = default;

void NaviMenu::PlaceAfter(ZelGuiElement* element, ZelGuiElement* parent) {
  if (element != nullptr) element->SetParent(parent, 3, -1, 0);
}

void NaviMenu::Build(GuiList* list) {
  playPause = std::make_unique<PlayPauseMenu>();
  playPause->Build(namedItems, list);
  time = std::make_unique<TimeMenu>();
  time->Build(namedItems, list);
  PlaceAfter(time.get(), playPause.get());
  editorControls = std::make_unique<EditorControlsMenu>();
  editorControls->Build(namedItems, list);
  PlaceAfter(editorControls.get(), time.get());
  objective = makers_.objective(list);
  PlaceAfter(objective->Element(), editorControls.get());
  experiment = std::make_unique<ExperimentMenu>();
  experiment->Init(0, 0, 60, 60, list);
  experiment->Build();
  PlaceAfter(experiment.get(), time.get());
  hamburger = std::make_unique<HamburgerMenu>();
  hamburger->Build(namedItems, list);
  patternBook = makers_.patternBook();
  const Options* settings = workshop_.Objects().options;
  if (settings == nullptr || settings->GetBool("open_patterns_on_start")) {
    patternBook->ShowNow();
  } else {
    patternBook->HideNow();
  }
  optionsModal = std::make_unique<OptionsModal>(workshop_.Objects());
  optionsModal->Build();
  optionsOnMode_ = std::make_unique<EscapableOptions>(*optionsModal);
  fileModal = makers_.fileModal();
  cheatsheet = makers_.cheatsheet();
  cheatsheet->HideNow();
  experiment->HideNow();
}

void NaviMenu::Update(ZelCanvas& canvas) {
  playPause->Update(workshop_, canvas);
  time->Update(workshop_);
  editorControls->Update(workshop_);
  experiment->Update(*this);
  hamburger->Update(*this, workshop_);
  PlaceAfter(objective->Element(), editorControls->IsShown() ? static_cast<ZelGuiElement*>(editorControls.get())
                                                             : static_cast<ZelGuiElement*>(time.get()));
  // A long objective in a narrow window would run under the File button
  // and off the screen: it wraps short of the button instead.
  objective->FitLeftOf(hamburger->GetTopLeft().x - kObjectiveMargin);
  KeepFileMenuClear();
  if (!workshop_.LevelFlag("edit_limbs") || !workshop_.LevelFlag("edit_brain")) patternBook->HideNow();
  patternBook->Update(canvas);
  cheatsheet->Update(canvas);
  const std::string chosen = patternBook->ChosenPattern();
  if (patternBook->IsShown() && !chosen.empty()) {
    Log("---- opening pattern " + chosen);
    patternBook->HideNow();
    openedPattern = makers_.pattern(chosen);
    openedPattern->SetPosition(patternBook->Position());
    patternBook->ClearChosenPattern();
  }
  if (openedPattern) {
    openedPattern->Update(canvas);
    if (!openedPattern->IsShown() && openedPattern->Alpha() <= 0) openedPattern.reset();
  }
  if (gifPopout) {
    gifPopout->Update(canvas);
    Cursor* cursor = workshop_.Objects().cursor;
    if (gifPopout->HeaderHovered() && cursor != nullptr) cursor->MarkUsed();
    if (!gifPopout->IsShown() && gifPopout->Alpha() <= 0) gifPopout.reset();
  }
  // The help panels keep clear of the bars and the toolbar (a tutorial
  // points into it), whatever the window's size.
  const PanelBox area = FreeArea();
  for (IHelpPanel* panel : {patternBook.get(), openedPattern.get(), cheatsheet.get()}) {
    if (panel != nullptr && panel->IsShown()) panel->FitInto(area);
  }
  TakeFileResult();
  for (const auto& [name, item] : namedItems) {
    if (Clicked(item) && workshop_.Window().level) workshop_.Window().level->RunScriptEvent("menu_" + LowerCase(name));
    layout_.Note(name, *item, canvas);
  }
  layout_.Note("speed bar", *time, canvas);
  if (ZelGuiElement* box = objective->Element()) layout_.Note("objective", *box, canvas);
}

void NaviMenu::KeepFileMenuClear() {
  ZelGuiElement* box = objective->Element();
  ZelGuiMenubar* row = hamburger->dropDown;
  if (box == nullptr || row == nullptr) return;
  // The open row rests left of the File button along the top. In a window
  // too narrow for it beside the editing buttons, it drops below the bar
  // (the buttons would take its clicks). Where a long objective reaches
  // under the row (along the top, or wrapped down past the bar onto the
  // dropped row), the objective steps down below the row.
  const float rowLeft = hamburger->GetTopLeft().x - row->size.x;
  ZelGuiElement* buttons = editorControls->IsShown() ? static_cast<ZelGuiElement*>(editorControls.get())
                                                     : static_cast<ZelGuiElement*>(time.get());
  const bool narrow = buttons->GetTopLeft().x + buttons->size.x > rowLeft;
  fileRowDropped_ = narrow;
  const float rowTop = narrow ? hamburger->size.y : 0;
  row->position.y = rowTop;
  bool covered = false;
  if (hamburger->IsOpen() && box->IsShown()) {
    const float boxRight = box->GetTopLeft().x + box->size.x;
    covered = boxRight > rowLeft && box->size.y > rowTop;
  }
  box->position.y = covered ? rowTop + row->size.y : 0;
}

PanelBox NaviMenu::FreeArea() const {
  // The window as the bars are laid out in it.
  const Vector2 window = GuiDeviceSize();
  const float bar = hamburger->size.y;
  const float top = bar + (fileRowDropped_ ? hamburger->dropDown->size.y : 0);
  return PanelBox{Vector2(0, top), Vector2(window.x, window.y - kToolbarHeight)};
}

void NaviMenu::TakeFileResult() {
  if (!fileModal || fileModal->result.empty()) return;
  const std::map<std::string, std::string> answer = std::move(fileModal->result);
  fileModal->result.clear();
  IPlayerSaveLoad* saveLoad = workshop_.Window().saveLoad.get();
  if (saveLoad == nullptr) return;
  auto save = answer.find("save");
  if (save != answer.end()) saveLoad->Save(save->second, false);
  auto load = answer.find("load");
  if (load != answer.end()) saveLoad->Load(load->second, answer.count("remote") > 0);
}

void NaviMenu::RegisterLayers(ZelCanvas& canvas) {
  patternBook->Draw(canvas, "draggable_panel");
  cheatsheet->Draw(canvas, "draggable_panel");
  if (openedPattern) openedPattern->Draw(canvas, "draggable_panel");
  if (gifPopout) gifPopout->Draw(canvas, "hud");
}

bool NaviMenu::CloseTopmost() {
  if (optionsModal && optionsModal->active) {
    optionsOnMode_->Close({});
    return true;
  }
  // The File row drops over everything else of the workshop.
  if (hamburger && hamburger->IsOpen() && hamburger->IsVisible()) {
    hamburger->Close();
    return true;
  }
  // So does the speed slider, from the bar at the top.
  if (time && time->slider && time->slider->IsShown() && time->IsVisible()) {
    time->slider->SetShown(false);
    return true;
  }
  if (openedPattern) {
    openedPattern.reset();
    return true;
  }
  // Then the help panels from the one drawn last: the popout lies over the
  // book and the sheet.
  for (IHelpPanel* panel : {gifPopout.get(), patternBook.get(), cheatsheet.get()}) {
    if (panel != nullptr && panel->IsShown()) {
      panel->HideNow();
      return true;
    }
  }
  return false;
}

void NaviMenu::DropOpenedPattern() { openedPattern.reset(); }

void NaviMenu::TogglePatternBook() {
  Log("- toggling pattern book");
  DropOpenedPattern();
  if (patternBook->IsShown()) {
    patternBook->HideNow();
  } else {
    patternBook->ShowNow();
    cheatsheet->HideNow();
  }
}

void NaviMenu::ToggleControlsCheatsheet() {
  Log("- toggling controls cheatsheet");
  if (cheatsheet->IsShown()) {
    cheatsheet->HideNow();
  } else {
    cheatsheet->ShowNow();
    patternBook->HideNow();
    DropOpenedPattern();
  }
}

void NaviMenu::SetGifPopout(const std::string& name, const std::string& title) {
  if (name.empty()) {
    if (gifPopout) gifPopout->HideNow();
    return;
  }
  if (gifPopout && gifPopout->Name() == name) return;
  gifPopout = makers_.gifPopout(name, title);
}

void NaviMenu::ShowLiveState(bool live) {
  SetMenusVisible(!live);
  playPause->ShowLiveState(live);
}

void NaviMenu::SetMenusVisible(bool visible) {
  hamburger->SetShown(visible);
  editorControls->SetShown(visible);
}

void NaviMenu::OpenOptions() { workshop_.Window().ActivateModal(optionsOnMode_.get()); }

void NaviMenu::OpenFileModal(bool loadOnly) {
  workshop_.Window().ActivateModal(fileModal->Open("creatures/", "", loadOnly, ".json", false));
}

void NaviMenu::TurnFileModalToSave() {
  if (fileModal) fileModal->TurnToSave();
}
