#pragma once
#include <functional>
#include <memory>
#include <string>

#include "app/services/GuiServices.h"

class ZelCanvas;

// Which folders a file window lists.
enum class FileListSource { kBoth, kGameData, kUserData };

// The file window in which the player names, saves and loads files of a
// folder (creatures, level folders). The sharing layer builds the real one;
// the owner activates it as its mode's modal and reads the result once it
// has closed: "save" or "load" with the chosen name ("remote": "yes" when
// the choice was online); an empty result means nothing is to be done.
class IFileWindow : public IModal {
 public:
  // Prepares the window for one use and marks it open. Extension ".json",
  // "/" for folders, or empty for every file.
  virtual void Open(const std::string& folder, const std::string& initialName, bool loadOnly,
                    const std::string& extension, FileListSource source) = 0;
  // Name box rules in place of the creature names' ones: a-z and 0-9 (upper
  // case typed as lower), these punctuation characters, at most maxLength.
  virtual void SetNameRules(const std::string& punctuation, int maxLength) = 0;
  // Opened by the save key: the SAVE / LOAD switch goes to SAVE, wherever
  // it was left (a load-only window stays on LOAD).
  virtual void TurnToSave() {}
  // Inside another dialog, which updates and draws it on its own canvas
  // instead of activating it.
  virtual void UpdateInside(ZelCanvas& canvas) = 0;
  virtual void DrawInside(ZelCanvas& canvas) = 0;
};

// Makes the file windows of the game. The sharing layer installs its maker;
// making a window without one ends the run.
using FileWindowMaker = std::function<std::unique_ptr<IFileWindow>()>;
void SetFileWindowMaker(FileWindowMaker maker);
// A maker is installed.
bool HasFileWindowMaker();
std::unique_ptr<IFileWindow> MakeFileWindow();
