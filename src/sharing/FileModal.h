#pragma once
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "app/time/Timer.h"
#include "gui/modals/ConfirmModal.h"
#include "gui/modals/Modal.h"
#include "sharing/BucketModal.h"
#include "sharing/FileModalPanels.h"
#include "world/FileWindow.h"

class HttpRequest;
class IPlayerSaveLoad;
struct SharedObjects;

// The modal window in which the player names, saves, loads and deletes
// creatures on disc or in the current server pool, and in which the map
// editor picks level folders. Its owner reads the result map after it
// closes: "save" (a disc save), "load", and "remote" -> "yes" when the
// DISC/ONLINE switch stood on ONLINE. Server saves and deletions it carries
// out itself; they never appear in the map.
class FileModal : public Modal {
 public:
  enum State { kSave = 0, kLoad = 1, kSaved = 2, kFailed = 3, kWaiting = 4 };
  static constexpr int32_t kDeletePauseMs = 1500;

  // Reads the pool from the settings in `objects` and ends through its application.
  explicit FileModal(const SharedObjects& objects);
  ~FileModal() override;

  void Build();
  // Prepares the window for one use and marks it open. Extension ".json",
  // "/" for folders, or empty for every file.
  void Open(const std::string& folder, const std::string& initialName, bool loadOnly, const std::string& extension,
            FileListSource source);
  // The switch on SAVE, unless the window only loads.
  void TurnToSave();
  void Update(ZelCanvas& canvas) override;
  void Draw(ZelCanvas& canvas) override;
  // Closes with the result map.
  void Finish();

  void HandleInput(ZelCanvas& canvas);
  void HandleExitKeys();
  void Choose(const std::string& name);
  void SaveAs(const std::string& name, bool overwrite);
  // The overwrite question; for the print, a private pool is not named.
  std::string OverwriteText(const std::string& name, bool remote, bool forPrint = false) const;
  // Names chosen for ONLINE pass the name filter; on DISC every name passes.
  bool CheckName(const std::string& name);
  void RefreshList();
  bool AcceptsFile(const std::string& entry) const;
  bool FollowsNameRules(const std::string& name) const;
  // The names a folder listing offers: accepted entries without their
  // extension, each a name the folder's rule admits. Entries of the
  // player's own folder (ownFolder, when given) whose names are unsafe, or
  // that a link leads out of it, are left out with an ERROR line, the latter
  // names added to leadingOut.
  std::vector<std::string> ListedNames(const std::vector<std::string>& entries, const std::string& ownFolder = "",
                                       std::vector<std::string>* leadingOut = nullptr) const;
  // An owner's name rules (IFileWindow::SetNameRules): listed names keep to
  // them too, so nothing is offered that the owner refuses. 0: none set.
  void SetNameRules(const std::string& punctuation, int maxLength);
  // One of State.
  int GetState() const { return state_; }
  // The folder the window was opened on.
  const std::string& Folder() const { return folder_; }

  FileModalSelector selector;
  FileModalResults results;
  ConfirmModal confirmation;
  BucketModal poolChooser;

  // Where saves and deletions go: the current game window's helper unless set.
  std::function<IPlayerSaveLoad*()> saveLoad;
  // Ends the game after too many refused names: the graceful end unless set.
  std::function<void()> endProgram;

 private:
  // Asks the question; the print gets `printed` instead when it is given.
  void Ask(const std::string& question, const std::string& key, bool escapeAnswer, const std::string& printed = "");
  void ResetFetch();
  void Waiting();
  IPlayerSaveLoad* SaveLoad() const;
  // The names on disc; the player's that a link leads out of their folder
  // become unavailable to saves.
  std::vector<std::string> ListDisc();
  // The "pool" setting; "" while there are no settings.
  std::string PoolSetting() const;

  const SharedObjects& objects_;
  // Set by Open.
  std::string folder_;
  std::string extension_;
  int initialMode_ = -1;
  bool loadOnly_ = false;
  FileListSource listSource_ = FileListSource::kBoth;
  // Set by SetNameRules.
  std::string namePunctuation_;
  int nameMaxLength_ = 0;
  // The answer Finish hands the owner.
  std::string saveName_;
  std::string loadName_;
  // The last listings shown; a fetch, an opening or a deletion forgets them.
  std::optional<std::vector<std::string>> cachedServerNames_;
  std::optional<std::vector<std::string>> cachedDiscNames_;
  int state_ = kSave;
  Timer deletePause_;
  std::shared_ptr<HttpRequest> deleteRequest_;
  std::shared_ptr<HttpRequest> uploadRequest_;
  bool mouseWasDown_ = false;
};

// The file window as a game mode's modal, or inside another dialog.
class FileWindowOnMode final : public IFileWindow {
 public:
  explicit FileWindowOnMode(const SharedObjects& objects);
  void Open(const std::string& folder, const std::string& initialName, bool loadOnly, const std::string& extension,
            FileListSource source) override;
  void SetNameRules(const std::string& punctuation, int maxLength) override;
  void TurnToSave() override { window.TurnToSave(); }
  void Update(IModeCanvas& canvas) override;
  void Draw(IModeCanvas& canvas) override;
  void UpdateInside(ZelCanvas& canvas) override;
  void DrawInside(ZelCanvas& canvas) override;
  void Close(std::map<std::string, std::string> answer) override;

  FileModal window;
};
