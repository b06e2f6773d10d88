#pragma once
#include <memory>
#include <string>

#include "gui/GuiList.h"
#include "gui/LayoutPrint.h"
#include "workshop/menus/MenuItems.h"
#include "workshop/WorkshopPanels.h"

class EditorControlsMenu;
class ExperimentMenu;
class HamburgerMenu;
class ModalOnMode;
class OptionsModal;
class PlayPauseMenu;
class TimeMenu;
class WorkshopWindow;
struct WorkshopMakers;

// Every in-game menu and dialog of the workshop: the play/pause, speed and
// editor-controls bars along the top, the hamburger menu at the right, the
// level objective, the help panels and the options, file and contestant
// dialogs. Turns the file window's answer into a save or load, clicks on
// named items into level events, and closes the topmost panel on Escape.
class NaviMenu {
 public:
  NaviMenu(WorkshopWindow& workshop, const WorkshopMakers& makers);
  ~NaviMenu();

  // Builds every menu into the workshop's GUI list.
  void Build(GuiList* list);
  void Update(ZelCanvas& canvas);
  // Draws the opened pattern, the help panels and the GIF popout.
  void RegisterLayers(ZelCanvas& canvas);
  // Closes the options dialog, else the File row, else the speed slider,
  // else drops the opened pattern, else hides the GIF popout, the pattern book or the cheatsheet,
  // in that order; whether one was closed.
  bool CloseTopmost();
  void TogglePatternBook();
  void ToggleControlsCheatsheet();
  // The GIF popout of that name; an empty name hides the current one.
  void SetGifPopout(const std::string& name, const std::string& title);
  // The hamburger and editor controls while editing; the play button's state.
  void ShowLiveState(bool live);
  void SetMenusVisible(bool visible);
  // The options dialog becomes the game window's active dialog.
  void OpenOptions();
  // The creature file window, load-only when asked.
  void OpenFileModal(bool loadOnly);
  // The open file window on SAVE, wherever its switch was left.
  void TurnFileModalToSave();

  NamedItems namedItems;
  std::unique_ptr<PlayPauseMenu> playPause;
  std::unique_ptr<TimeMenu> time;
  std::unique_ptr<EditorControlsMenu> editorControls;
  std::unique_ptr<IObjectiveBox> objective;
  std::unique_ptr<ExperimentMenu> experiment;
  std::unique_ptr<HamburgerMenu> hamburger;
  std::unique_ptr<IHelpPanel> patternBook;
  std::unique_ptr<IHelpPanel> openedPattern;
  std::unique_ptr<IHelpPanel> cheatsheet;
  std::unique_ptr<IHelpPanel> gifPopout;
  std::unique_ptr<OptionsModal> optionsModal;
  std::unique_ptr<IFileModal> fileModal;

  // The window below the top bars (and the File row dropped under them)
  // and above the bottom toolbar: where panels and the brain view fit.
  PanelBox FreeArea() const;

 private:
  void PlaceAfter(ZelGuiElement* element, ZelGuiElement* parent);
  void TakeFileResult();
  void KeepFileMenuClear();
  void DropOpenedPattern();

  WorkshopWindow& workshop_;
  const WorkshopMakers& makers_;
  std::unique_ptr<ModalOnMode> optionsOnMode_;
  bool fileRowDropped_ = false;
  LayoutPrint layout_{"workshop"};
};
