/*
 * Runs the main menu as a state machine. Build makes what the first screen needs and UpdateLoading
 * makes the rest in steps; until that is done, Update just keeps the title picture and the
 * existing elements going. Afterwards Update acts on the current state, then handles stepping
 * back, then tints labels and notes the layout. ShowPrompt, ShowButtons, OpenWorldMap and
 * OpenMapEditor set the state together with what is visible, so a new state must settle for itself
 * which pieces show. Build must come before Update and Render, which use the picture it creates.
 */
#include "gui/title/MainMenuWindow.h"

#include <cctype>

#include "app/Cursor.h"
#include "app/Dendrell.h"
#include "app/FontNames.h"
#include "app/Key.h"
#include "app/Log.h"
#include "app/SharedObjects.h"
#include "gui/title/CreditsPanel.h"
#include "gui/GuiInput.h"
#include "gui/title/MainMenuWorldMap.h"
#include "gui/ModeCanvasOverZel.h"
#include "gui/title/OptionsModal.h"
#include "gui/title/MainMenuAnim.h"
#include "gui/widgets/ZelGuiButton.h"
#include "gui/widgets/ZelGuiGraphic.h"
#include "gui/widgets/ZelGuiLabel.h"
#include "gui/widgets/ZelGuiShape.h"
#include "platform/KeyCodes.h"

namespace {

constexpr int kKeyEscape = KeyCode::kEscape;
constexpr const char* kButtonFont = FontName::kPixel;
// These names are also the keys of `buttons` and, in capitals, the labels. A name without a branch
// of its own in MakeTitleButtons gets the tutorial's place.
const char* const kButtonOrder[] = {"play", "credits", "exit", "options", "tutorial"};

// A label in a button font, centred, white.
ZelGuiLabel* CentredLabel(ZelGuiElement& owner, const std::string& text, const std::string& font) {
  ZelGuiLabel* label = owner.Make<ZelGuiLabel>();
  label->Init(text, font, 0, 0);
  label->centred = true;
  label->alignment = 2;
  label->colour = ZelColor(1, 1, 1, 1);
  return label;
}

void AnchorToScreen(ZelGuiElement& e, float fx, float fy) {
  e.SetAnchor(5, 5, 0);
  e.SetAnchorFactor(fx, fy);
}

}  // namespace

MainMenuWindow::MainMenuWindow(MainMenuReads reads) : reads_(reads) {}
MainMenuWindow::~MainMenuWindow() = default;

ZelCanvas& MainMenuWindow::Zel() { return ZelCanvasOrSpare(*canvas); }

void MainMenuWindow::Build() {
  // The menu has to keep updating under the options dialog, because Update polls the dialog's
  // active flag to bring the buttons back.
  pauseUnderModal = false;
  subtitleHeight = kSubtitleHeight;
  background.SetHex(0x15211C);
  anim = std::make_unique<MainMenuAnim>(MainMenuAnimReads{reads_.objects});
  anim->Build();

  auto holder = std::make_unique<ZelGuiShape>();  // keeps the loose labels alive
  ZelGuiShape* keep = holder.get();
  owned_.push_back(std::move(holder));

  prompt = keep->Make<ZelGuiLabel>();
  prompt->Init(kLoadingText, FontName::kRegular, 0, -38, &guiList);
  prompt->SetMargin(0);
  AnchorToScreen(*prompt, 0.5f, 1.0f);
  prompt->centred = true;
  prompt->alignment = 2;
  prompt->colour = ZelColor(1, 1, 1, 1);

  versionLabel = keep->Make<ZelGuiLabel>();
  versionLabel->Init("work in progress; expect bugs. v0.7.18", kButtonFont, 0, 0, &guiList);
  AnchorToScreen(*versionLabel, 0.5f, 0.1f);
  versionLabel->centred = true;
  versionLabel->alignment = 2;
  versionLabel->colour = ZelColor(1, 1, 1, 1);

  // Made here and not in a loading step, and hidden until SetBackShown; HandleBack relies on it
  // existing.
  backButton = keep->Make<ZelGuiShape>();
  backButton->Init(0, -40, 120, 36, 0, &guiList);
  backButton->centred = true;
  AnchorToScreen(*backButton, 0.5f, 1.0f);
  backButton->AddButton(false);
  backButton->Button()->InitDefaultSounds();
  backButton->SetLabel(CentredLabel(*backButton, "BACK", kButtonFont));
  backButton->colour.alpha = 0;
  backButton->HideNow();
}

void MainMenuWindow::MakeTitleButtons() {
  for (const char* name : kButtonOrder) {
    auto shape = std::make_unique<ZelGuiShape>();
    ZelGuiShape* b = shape.get();
    owned_.push_back(std::move(shape));
    b->Init(0, 0, 200, 40, 0, &guiList);
    b->centred = true;
    b->AddButton(false);
    b->Button()->InitDefaultSounds();
    b->colour = ZelColor(1, 1, 1, 0);
    b->fade.speed = 0.7f;
    const std::string n = name;
    if (n == "play") {
      // Parented to the logo, so it is placed relative to the logo and not to the screen.
      b->SetParent(anim->Logo(), 2, 4, 20);
    } else if (n == "credits") {
      AnchorToScreen(*b, 0.15f, 0.73f);
    } else if (n == "exit") {
      AnchorToScreen(*b, 0.5f, 1.0f);
      b->SetPosition(0, -40);
    } else if (n == "options") {
      AnchorToScreen(*b, 0.85f, 0.73f);
    } else {
      AnchorToScreen(*b, 0.5f, 0.8f);
    }
    std::string caps = n;
    // toupper is undefined for negative values other than EOF, hence the step through unsigned
    // char.
    for (char& c : caps) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
    b->SetLabel(CentredLabel(*b, caps, kButtonFont));
    // Hidden at first, since loading still goes on; entering kMenuButtons shows them all.
    b->HideNow();
    buttons[n] = b;
  }
}

// Does one step per call, which spreads the loading over many calls. The counter moves on before
// the work is done, and once step 5 has set `loaded`, further calls do nothing but count.
void MainMenuWindow::UpdateLoading() {
  const int step = loadingStep++;
  switch (step) {
    case 0: MakeTitleButtons(); break;
    case 1:
      optionsModal = std::make_unique<OptionsModal>(reads_.objects);
      optionsModal->Build();
      if (optionsModal->backdrop) optionsModal->backdrop->colour.alpha = 0.15f;
      optionsOnMode_ = std::make_unique<ModalOnMode>(*optionsModal);
      break;
    case 2: {
      auto panel = std::make_unique<CreditsPanel>();
      creditsPanel = panel.get();
      // The GUI list and creditsPanel hold plain pointers, so owned_ must keep the panel alive.
      owned_.push_back(std::move(panel));
      creditsPanel->Build(720, 400, &guiList);
      creditsPanel->centred = true;
      AnchorToScreen(*creditsPanel, 0.5f, 0.5f);
      creditsPanel->colour.SetHex(0x8FAC60);
      creditsPanel->border.width = 3;
      creditsPanel->border.colour.SetHex(0x1D391D);
      creditsPanel->enabledColour.SetHex(0xE8D6BA);
      creditsPanel->disabledColour.SetHex(0x493D2B);
      creditsPanel->HideNow();
      break;
    }
    case 3: worldMap = MakeWorldMap(*this); break;
    case 4:
      worldMap->UpdateLoading();
      // Takes back the increment, so step 4 repeats until the map reports itself loaded: the
      // counter goes 4, 5, 4.
      if (!worldMap->Loaded()) --loadingStep;
      break;
    case 5: loaded = true; break;
    default: break;
  }
}

void MainMenuWindow::SetState(int newState) {
  state = newState;
  Log("main menu state " + std::to_string(state));
}

void MainMenuWindow::SetStatus(const std::string& text) {
  if (prompt) prompt->SetText(text);
}

void MainMenuWindow::SetButtonsVisible(bool visible) {
  for (auto& [name, b] : buttons) b->SetShown(visible);
}

void MainMenuWindow::SetTitleShown(bool shown) {
  if (anim && anim->Title()) anim->Title()->SetShown(shown);
}

void MainMenuWindow::SetBackShown(bool shown) {
  if (backButton) backButton->SetShown(shown);
  // The version line is the title's: on the screens with BACK (the map,
  // the credits) it would stand on their titles.
  if (versionLabel) versionLabel->SetShown(!shown);
}

void MainMenuWindow::HideCredits() {
  if (creditsPanel) creditsPanel->HideNow();
}

void MainMenuWindow::ShowCredits() {
  if (!creditsPanel) return;
  creditsPanel->SetShown(true);
  creditsPanel->SetAlpha(1);
}

// Switches the state and the pieces that go with it. Asking for the current state does nothing, so
// the options dialog is not activated a second time, and kMenuWait cannot be entered this way.
void MainMenuWindow::ShowPrompt(int newState) {
  if (newState == state || newState == kMenuWait) return;
  SetState(newState);
  switch (newState) {
    case kMenuPressAnyKey: SetStatus(kPressAnyKeyText); break;
    case kMenuButtons:
      SetTitleShown(false);
      SetBackShown(false);
      SetButtonsVisible(true);
      HideCredits();
      SetStatus(" ");
      break;
    case kMenuWorldMap:
      SetTitleShown(false);
      SetBackShown(true);
      SetButtonsVisible(false);
      SetStatus(" ");
      break;
    case kMenuOptions:
      SetTitleShown(false);
      SetBackShown(false);
      SetButtonsVisible(false);
      if (optionsOnMode_) ActivateModal(optionsOnMode_.get());
      break;
    case kMenuCredits:
      SetBackShown(true);
      SetButtonsVisible(false);
      ShowCredits();
      break;
    case kMenuLoading:
      SetBackShown(false);
      SetButtonsVisible(false);
      SetStatus(kLoadingText);
      break;
    default: break;
  }
}

void MainMenuWindow::ShowButtons() {
  // These come before the early return below, so coming back from a game or the editor drops both
  // and reactivates the menu even when the state is already kMenuButtons.
  reads_.objects.gameWindow = nullptr;
  if (reads_.objects.app) reads_.objects.app->mapEditor = nullptr;
  active = true;
  if (state == kMenuButtons) return;
  SetState(kMenuButtons);
  SetTitleShown(false);
  SetBackShown(false);
  SetButtonsVisible(true);
  HideCredits();
  SetStatus(" ");
}

void MainMenuWindow::OpenMapEditor() {
  Log(" ");
  Log("------------- PRESSED MAP EDITOR -----------------");
  if (reads_.objects.app) reads_.objects.app->EnterMapEditor();
  if (state != kMenuLoading) {
    SetState(kMenuLoading);
    SetBackShown(false);
    SetButtonsVisible(false);
    SetStatus(kLoadingText);
  }
  // The menu stays inactive until ShowButtons sets this again.
  active = false;
}

void MainMenuWindow::OpenWorldMap() {
  if (state != kMenuWorldMap) {
    SetState(kMenuWorldMap);
    SetTitleShown(false);
    SetBackShown(true);
    SetButtonsVisible(false);
    SetStatus(" ");
  }
  // Outside the state check, so the zoom starts again even when the map is already the current
  // screen.
  if (worldMap) worldMap->StartZoomAt();
}

void MainMenuWindow::Update() {
  ZelCanvas& zel = Zel();
  UpdateGuiList(zel, guiList);
  anim->Update(zel);
  // Shown on every update and hidden again only in the map state, so leaving the map needs no code
  // to bring the logo back.
  anim->Logo()->SetShown(true);
  if (!loaded) return;

  auto hit = [this](const char* name) {
    // Looking up an unknown name with [] adds a null entry, which is why the pointer is tested
    // first.
    ZelGuiShape* b = buttons[name];
    return b && b->Button() && b->Button()->pointer.hit;
  };
  switch (state) {
    case kMenuWait:
      if (reads_.objects.app && reads_.objects.app->initialised) {
        SetState(kMenuPressAnyKey);
        SetStatus(kPressAnyKeyText);
      }
      break;
    case kMenuPressAnyKey:
      // A pulse of 0.5 gives alpha 0.6; the 0.2 keeps the prompt faintly visible when the pulse is
      // 0.
      prompt->SetAlpha(0.2f + 0.8f * reads_.pulses.Pulses().pulseMediumUnit);
      if (AnyKeyOrClick(reads_.objects.cursor)) {
        ShowPrompt(kMenuButtons);
        prompt->SetFont(FontName::kRegular);
        prompt->SetAlpha(1);
        // Without this, the press that dismissed the prompt could count twice: HandleBack runs
        // later in this same update, and with the state now kMenuButtons it would look at Escape.
        GuiResetInput();
      }
      break;
    case kMenuButtons: {
      // The hits are all read before any is acted on, since the actions below change the state and
      // what is visible.
      const bool play = hit("play") || (anim->Logo()->Button() && anim->Logo()->Button()->pointer.hit);
      const bool tutorial = hit("tutorial");
      const bool openOptions = hit("options");
      const bool credits = hit("credits");
      const bool exit = hit("exit");
      if (play) OpenWorldMap();
      if (tutorial) {
        OpenWorldMap();
        if (reads_.objects.app) reads_.objects.app->NewGame(kTutorialLevel);
      }
      if (openOptions && state != kMenuOptions) ShowPrompt(kMenuOptions);
      if (credits && state != kMenuCredits) ShowPrompt(kMenuCredits);
      if (exit && reads_.objects.app) reads_.objects.app->EndGracefully();
      break;
    }
    case kMenuWorldMap:
      worldMap->Update(zel);
      anim->Logo()->SetShown(false);
      break;
    case kMenuOptions:
      // The dialog can close itself, so its flag is polled here and the buttons return once it is
      // no longer active.
      if (!optionsModal->active) ShowButtons();
      break;
    default: break;
  }

  // Comes after the switch, so it works on the state that this update's clicks have led to.
  HandleBack();

  const ZelColor hoverTint(0.65f, 0.65f, 0.65f, 1);
  auto tintLabel = [&](ZelGuiShape* b) {
    if (!b || !b->label) return;
    if (b->Button() && b->Button()->pointer.hover) {
      b->label->tint = hoverTint;
    } else {
      b->label->tint.alpha = 0;
    }
  };
  for (auto& [name, b] : buttons) tintLabel(b);
  tintLabel(backButton);
  for (auto& [name, b] : buttons) {
    if (b) layout_.Note(name, *b, zel);
  }
  if (backButton) layout_.Note("back", *backButton, zel);
  subtitleHeight = state == kMenuOptions ? kSubtitleHeightUnderDialog : kSubtitleHeight;
}

void MainMenuWindow::HandleBack() {
  // Before the title buttons have been shown there is nothing to step back to.
  if (state < kMenuButtons) return;
  const bool back = (backButton->Button() && backButton->Button()->pointer.released) || Key::Hit("", kKeyEscape) > 0;
  if (!back) return;
  // An open options dialog closes (and saves) like its own Close button.
  if (optionsModal && optionsModal->active) optionsModal->Close(ModalResult{});
  if (reads_.objects.app && reads_.objects.app->currentMode) reads_.objects.app->currentMode->active = false;
  // With two or more map layers open, stepping back only zooms the map out; with fewer it returns
  // to the title buttons.
  if (state == kMenuWorldMap && worldMap && worldMap->OpenLayers() >= 2) {
    worldMap->ZoomOut();
  } else {
    ShowButtons();
  }
}

// Clears to the background colour, then draws the title picture, the GUI elements and, on the map
// screen, the map, in that order. Without a "hud" layer the picture is left out.
void MainMenuWindow::Render() {
  ZelCanvas& zel = Zel();
  DrawLayer* hud = zel.FindLayer("hud");
  zel.Clear(background.GetR(), background.GetG(), background.GetB(), 1);
  if (hud) anim->Draw(*hud);
  DrawGuiList("hud", zel, guiList);
  if (state == kMenuWorldMap && worldMap) worldMap->Draw(zel);
}
