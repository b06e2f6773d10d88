#pragma once
#include <map>
#include <memory>
#include <string>

#include "app/AppState.h"
#include "app/ModeKinds.h"
#include "app/SharedObjects.h"
#include "geometry/ZelColor.h"
#include "gui/GuiList.h"
#include "gui/LayoutPrint.h"
#include "gui/modals/ModalOnMode.h"
#include "gui/ZelCanvas.h"

class CreditsPanel;
class IWorldMap;
class MainMenuAnim;
class Modal;
class OptionsModal;
class ZelGuiLabel;
class ZelGuiShape;

// What the title screen reads, each read when used: the shared objects (the
// application: its start-up, the modes it starts, the end; the play mode it
// forgets on coming back; the settings of its dialogs) and the shared pulses
// (the "press any key" prompt).
struct MainMenuReads {
  MainMenuReads(SharedObjects& objects, PulseReads pulses = {}) : objects(objects), pulses(pulses) {}
  SharedObjects& objects;
  PulseReads pulses;
};

// The title screen: the mode the game starts in and returns to. It shows
// the title animation, waits for the start-up to finish, asks for any key,
// then offers play, tutorial, options, credits and exit. "play" opens the
// world map inside the menu; the tutorial (or a level chosen on the map)
// starts a game window, and the menu shows the loading prompt while it
// loads behind it. BACK and Escape step back.
class MainMenuWindow : public MainMenuMode {
 public:
  // The menu states.
  enum State {
    kMenuWait = 0,         // the title; "( Loading, please wait... )"
    kMenuPressAnyKey = 1,  // "( press any key )", pulsing
    kMenuButtons = 2,      // the five title buttons
    kMenuWorldMap = 3,     // the world map and BACK
    kMenuOptions = 4,      // the options dialog
    kMenuCredits = 5,      // the credits panel and BACK
    kMenuLoading = 6,      // another mode loads behind the menu
  };
  static constexpr const char* kLoadingText = "( Loading, please wait... )";
  static constexpr const char* kPressAnyKeyText = "( press any key )";
  static constexpr const char* kTutorialLevel = "tutorials/full/level.mc";
  // The voice lines' subtitle stands between the tutorial button and the
  // foot row (BACK, exit, the prompt), below the credits panel, at every
  // window height from 600 up.
  static constexpr float kSubtitleHeight = 0.87f;
  // With the options dialog open the foot row is empty: the subtitle stands
  // there, below the dialog.
  static constexpr float kSubtitleHeightUnderDialog = 0.93f;

  explicit MainMenuWindow(MainMenuReads reads);
  ~MainMenuWindow() override;

  void Build() override;
  void Update() override;
  void End() override {}
  void UpdateLoading() override;
  void Render() override;

  // Switches to a state and shows what belongs to it; nothing when the
  // state is the current one or 0.
  void ShowPrompt(int newState) override;
  int PromptState() const override { return state; }
  void SetStatus(const std::string& text) override;

  // Every title button shown or hidden (they fade).
  void SetButtonsVisible(bool visible);
  // Back to the title buttons.
  void ShowButtons();
  // Starts the map editor from the menu.
  void OpenMapEditor();

  GuiList guiList;                              // updated and drawn with the menu
  std::unique_ptr<MainMenuAnim> anim;           // the title animation
  std::map<std::string, ZelGuiShape*> buttons;  // the five title buttons by name
  std::unique_ptr<OptionsModal> optionsModal;   // the options dialog
  CreditsPanel* creditsPanel = nullptr;         // the credits text
  std::unique_ptr<IWorldMap> worldMap;          // the world map of levels
  int state = kMenuWait;
  ZelGuiLabel* prompt = nullptr;        // the line near the bottom
  ZelGuiShape* backButton = nullptr;    // BACK
  ZelColor background;                  // the clear colour
  ZelGuiLabel* versionLabel = nullptr;  // the version line near the top

 private:
  ZelCanvas& Zel();
  void SetState(int newState);
  void MakeTitleButtons();
  void HideCredits();
  void ShowCredits();
  void SetTitleShown(bool shown);
  void SetBackShown(bool shown);
  void OpenWorldMap();
  void HandleBack();
  std::unique_ptr<ModalOnMode> optionsOnMode_;
  std::vector<std::unique_ptr<ZelGuiElement>> owned_;
  MainMenuReads reads_;
  LayoutPrint layout_{"title"};
};
