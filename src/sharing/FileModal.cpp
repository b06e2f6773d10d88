/*
 * Runs the modal window in which a name is picked for saving, loading or deleting. Each update
 * serves an open question first, then the pool chooser, and only then the window's own input,
 * which moves state_ between choosing, waiting and showing an outcome. Loads and disc saves end in
 * Finish, which closes the window with a result map, while server saves and deletions are sent
 * from here and polled until their requests are done. Build must run before Open, because Open
 * writes into widgets that Build makes. FileWindowOnMode wraps the window for a game mode and
 * moves the answer into its own result after the close.
 */
#include "sharing/FileModal.h"

#include <algorithm>

#include "app/files/Assets.h"
#include "app/files/SafeName.h"
#include "app/Dendrell.h"
#include "app/Key.h"
#include "app/Log.h"
#include "app/Options.h"
#include "app/SharedObjects.h"
#include "gui/GuiFrame.h"
#include "gui/GuiInput.h"
#include "gui/ModeCanvasOverZel.h"
#include "gui/ZelCanvas.h"
#include "gui/widgets/ZelGuiButton.h"
#include "gui/widgets/ZelGuiLabel.h"
#include "gui/widgets/ZelGuiShape.h"
#include "gui/widgets/ZelGuiSwitch.h"
#include "gui/widgets/ZelGuiTextBox.h"
#include "gui/widgets/ZelGuiTextColumn.h"
#include "platform/files/Files.h"
#include "platform/KeyCodes.h"
#include "sharing/CreatureEntryHelper.h"
#include "sharing/CreatureServer.h"
#include "sharing/NameFilter.h"
#include "world/CreatureFiles.h"
#include "world/GameWindow.h"
#include "world/PlayerSaveLoad.h"

namespace {

constexpr const char* kCreatures = "creatures/";

// A missing or hidden shape counts as not clicked, so callers need not ask first whether a button
// is on show.
bool Clicked(const ZelGuiShape* shape) {
  return shape != nullptr && shape->IsVisible() && shape->Button() && shape->Button()->pointer.clicked;
}

// An empty request is never done. While there is a creature server it is the one asked; otherwise
// the request's own word counts.
bool Done(const std::shared_ptr<HttpRequest>& request) {
  if (!request) return false;
  return TheCreatureServer() != nullptr ? TheCreatureServer()->IsDone(request) : request->Finished();
}

void DrawElements(ZelCanvas& canvas, const GuiList& elements) {
  DrawLayer* layer = canvas.FindLayer("hudmodal");
  if (layer == nullptr) return;
  for (ZelGuiElement* e : elements) e->DrawAll(*layer);
}

}  // namespace

// Only a reference to the shared objects is kept, so they must outlive the window.
FileModal::FileModal(const SharedObjects& objects) : selector(objects), objects_(objects) {}
FileModal::~FileModal() = default;

void FileModal::Build() {
  AddBackdrop();
  selector.Build();
  results.Build();
  confirmation.Build();
  poolChooser.Build();
  poolChooser.serverSetUp = [this] { return CreatureServerSetUp(objects_); };
  deletePause_ = NewTimer(kDeletePauseMs, false);
  // The timer rests until a deletion has ended. Waiting takes an unpaused timer to mean that the
  // pause after a deletion is running.
  deletePause_.paused = true;
}

void FileModal::Open(const std::string& newFolder, const std::string& initialName, bool isLoadOnly,
                     const std::string& newExtension, FileListSource source) {
  Log("opening file window for folder '" + newFolder + "' and extension '" + newExtension + "'");
  Modal::Open();
  saveName_.clear();
  loadName_.clear();
  // A save or deletion left waiting by an earlier opening ends without a
  // result screen: its late reply must not become this opening's.
  uploadRequest_.reset();
  deleteRequest_.reset();
  deletePause_.paused = true;
  state_ = kSave;
  // With both caches empty, the next Update reads the list anew through RefreshList; nothing is
  // listed here.
  cachedServerNames_.reset();
  cachedDiscNames_.reset();
  selector.shows = FileModalSelector::Shows::kNothing;
  selector.ForgetPrintedHeading();
  folder_ = newFolder;
  extension_ = newExtension;
  selector.nameBox->SetText(initialName, true);
  // Only 1 has an effect: Update then holds the switch on LOAD. With -1 the switch stays where it
  // was.
  initialMode_ = isLoadOnly ? 1 : -1;
  loadOnly_ = isLoadOnly;
  selector.SetLoadOnly(loadOnly_);
  listSource_ = source;
  // With the player's folder alone listed, the game's own names are kept
  // from saves: the player's file would hide the game's (a level folder
  // saved as "sandbox" would put the player's map in the shipped level's
  // place on the world map, and that level out of reach).
  selector.unavailable.clear();
  // ListedNames judges entries by folder_ and extension_, so both must be set before this.
  // ListDisc may add more names to the same vector later.
  if (source == FileListSource::kUserData && !Files::DataRoot().empty()) {
    selector.unavailable = ListedNames(Files::ListFolder(Files::DataRoot() + newFolder));
  }
  // Only the creatures folder has a server side. For other folders the selector hides the
  // DISC/ONLINE switch and puts it on DISC.
  if (folder_ == kCreatures) {
    ResetFetch();
    selector.EnableServer(true);
  } else {
    selector.EnableServer(false);
  }
  // A question left from the last opening comes first.
  if (confirmation.active) {
    Key::ClearOwner();
  } else {
    Key::SetOwner(selector.nameBox->ownerName);
  }
}

void FileModal::TurnToSave() {
  if (!loadOnly_) selector.modeSwitch->activeHalf = 0;
}

void FileModal::Update(ZelCanvas& canvas) {
  if (!active) return;
  if (confirmation.active) {
    confirmation.Update(canvas);
    // A question that closes in this update falls through, so its answer can be taken by the code
    // below without waiting for another update.
    if (confirmation.active) return;
  }
  if (poolChooser.active) {
    poolChooser.Update(canvas);
    if (poolChooser.active) return;
  }
  // Ask takes the keyboard away from the name box; it gets it back here once no question and no
  // chooser is open.
  Key::SetOwner(selector.nameBox->ownerName);
  // Repeated in every update because the selector's Update unlocks the mode switch again. Without
  // it Tab could turn a load-only window to SAVE.
  if (initialMode_ == 1) {
    selector.modeSwitch->activeHalf = 1;
    selector.modeSwitch->locked = true;
  }
  // Comes before the input, so that a press or Enter is judged against the list that belongs to
  // the switch as it stands.
  RefreshList();
  if (state_ == kSave || state_ == kLoad) {
    HandleInput(canvas);
  } else {
    results.ShowState(state_, selector.Name(), selector.Online(), canvas);
    if (state_ == kWaiting) Waiting();
  }
  HandleExitKeys();
  // Must follow HandleExitKeys, which compares the last update's value with the present buttons to
  // notice a release.
  mouseWasDown_ = GuiMouseDown(0) || GuiMouseDown(1);
  Modal::Update(canvas);
}

// Polls the two kinds of request. A finished deletion starts the pause of kDeletePauseMs, and only
// its end brings the selector back; a finished upload goes straight to its outcome screen.
void FileModal::Waiting() {
  if (deleteRequest_ && Done(deleteRequest_)) {
    deletePause_.paused = false;
    deletePause_.Reset();
    deleteRequest_.reset();
  }
  if (!deletePause_.paused && deletePause_.Update()) {
    deletePause_.paused = true;
    // RefreshList keeps running during the wait, so server names may have been cached again since
    // the reset made at sending, with the deleted one still among them.
    ResetFetch();
    // The list follows the deletion: the folder is read again, and the
    // name of what is gone leaves the entry with it.
    cachedDiscNames_.reset();
    selector.nameBox->SetText("", true);
    state_ = selector.OnSave() ? kSave : kLoad;
  }
  if (uploadRequest_ && Done(uploadRequest_)) {
    const int status = uploadRequest_->Status();
    uploadRequest_.reset();
    // Only status 200 is a save; every other status shows the failure screen.
    state_ = status == 200 ? kSaved : kFailed;
  }
}

void FileModal::HandleInput(ZelCanvas& canvas) {
  if (Clicked(selector.poolButton)) {
    const std::string pool = PoolSetting();
    Log("choosing the server pool");
    // The public pool is handed to the chooser as an empty text, the same as having no pool set.
    poolChooser.Setup(pool == CreatureServer::kPublicPool ? "" : pool);
    poolChooser.Open();
  }
  if (!poolChooser.active && poolChooser.HasResultMap()) {
    const ModalResult chosen = *poolChooser.TakeResult();
    auto bucket = chosen.find("bucket");
    // A result without "bucket" leaves the setting and the fetched names alone.
    if (bucket != chosen.end()) {
      if (objects_.options != nullptr) objects_.options->SetString("pool", bucket->second, true);
      ResetFetch();
      selector.targetSwitch->activeHalf = 1;
    }
  }
  const std::string& owner = selector.nameBox->ownerName;
  if (GuiKeyHit(owner, KeyCode::kTab) > 0 && !selector.modeSwitch->locked) selector.modeSwitch->Toggle();
  // The state follows the switch before the steps below, since a deletion or a server save may
  // then set it to kWaiting. Done after them, this would wipe out the wait.
  state_ = selector.OnSave() ? kSave : kLoad;
  if (Clicked(selector.refreshButton) && selector.refreshButton->Button()->enabled) {
    ResetFetch();
    // After a failed fetch the selector has forced the switch to DISC, yet still shows the refresh
    // button; this turns it back to ONLINE for the new try.
    selector.targetSwitch->activeHalf = 1;
  }
  // A copy, not a reference: Name() refers to the box's own text, which Finish empties while the
  // name is still in use here.
  const std::string name = selector.Name();
  const bool online = selector.Online();
  if (Clicked(selector.trashButton)) {
    Ask("Delete creature " + name + " from the " + (online ? "server?" : "disc?"), "delete", false);
  }
  if (confirmation.TakeAnswer("delete")) {
    IPlayerSaveLoad* helper = SaveLoad();
    // With no helper the request stays empty, which is treated below like a deletion that is
    // already over.
    deleteRequest_ = helper != nullptr ? helper->Delete(name, online) : nullptr;
    state_ = kWaiting;
    ResetFetch();
    if (!deleteRequest_) {
      // Done at once (on disc, or nothing could be sent): only the pause.
      deletePause_.paused = false;
      deletePause_.Reset();
    }
  }
  // LeftEnabled still holds what the selector's last Update decided, as this update's call comes
  // at the end of the method.
  bool choose = selector.LeftEnabled() && (GuiKeyHit(owner, KeyCode::kEnter) > 0 || Clicked(selector.leftButton));
  // A first click on an entry only copies its name into the box, in the selector's Update. Hitting
  // the entry whose name already stands there chooses it.
  for (const ZelGuiLabel* e : selector.list->ShownEntries()) {
    if (e->IsShown() && e->Button() && e->Button()->pointer.hit && e->tag == name) choose = true;
  }
  if (choose && !name.empty()) Choose(name);
  if (confirmation.TakeAnswer("overwrite")) SaveAs(name, true);
  selector.Update(state_, canvas);
}

// Carries out the choice for the current state. A refused name closes the window without "save" or
// "load" in the answer; a question CheckName has asked stays active through that and comes first
// at the next opening.
void FileModal::Choose(const std::string& name) {
  if (name.empty() || !CheckName(name)) {
    Finish();
    return;
  }
  if (state_ == kSave) {
    // The window simply stays open; the selector's left button already says that the name is not
    // available.
    if (selector.Unavailable(name)) return;
    if (selector.Listed(name)) {
      // The question shows the pool; the print must not.
      Ask(OverwriteText(name, selector.Online()), "overwrite", false, OverwriteText(name, selector.Online(), true));
    } else {
      SaveAs(name, false);
    }
  } else if (state_ == kLoad) {
    loadName_ = name;
    Finish();
  }
}

// With the pool set to "herd", the name "rex" gives "Overwrite 'rex' on server 'HERD'?" on screen.
// The printed form takes the pool's text from ShownPool instead.
std::string FileModal::OverwriteText(const std::string& name, bool remote, bool forPrint) const {
  if (!remote) return "Overwrite '" + name + "' on disc?";
  const std::string pool = PoolSetting();
  const std::string shown = forPrint ? CreatureServer::ShownPool(pool) : UpperAscii(pool);
  return "Overwrite '" + name + "' on server '" + shown + "'?";
}

// On disc this only notes the name and closes, and `overwrite` makes no difference, as the owner
// does the writing. On the server the save is sent here and Waiting follows it.
void FileModal::SaveAs(const std::string& name, bool overwrite) {
  if (!selector.Online()) {
    saveName_ = name;
    Finish();
    return;
  }
  ErrorIf(overwrite, "Cannot directly overwrite server creatures!");
  IPlayerSaveLoad* helper = SaveLoad();
  uploadRequest_ = helper != nullptr ? helper->Save(name, true) : nullptr;
  // Nothing sent is a failed save at once.
  state_ = uploadRequest_ ? kWaiting : kFailed;
}

// On DISC the filter is not even called. Online, a refusal with the count at 3 to 5 asks the
// player to stop, and from 6 on it also ends the program, through endProgram when that is set and
// otherwise through the application.
bool FileModal::CheckName(const std::string& name) {
  if (!selector.Online() || IsNameAllowed(name)) return true;
  const int refusals = NameRefusals();
  if (refusals > 2) Ask("Hey, could you please cool it? Thanks.", "shucks", true);
  if (refusals > 5) {
    if (endProgram) {
      endProgram();
    } else if (objects_.app != nullptr) {
      objects_.app->EndGracefully();
    }
  }
  return false;
}

// An answer with neither "save" nor "load" means the owner has nothing to do: Cancel, Escape and a
// completed server save all end that way. "remote" depends on the switch alone, so it can stand in
// the map by itself.
void FileModal::Finish() {
  state_ = kSave;
  selector.nameBox->SetText("", true);
  results.lines[0]->SetText("");
  ModalResult answer;
  if (!saveName_.empty()) answer["save"] = saveName_;
  if (!loadName_.empty()) answer["load"] = loadName_;
  if (selector.Online()) answer["remote"] = "yes";
  // The keyboard is given up only if the name box holds it; another owner keeps it.
  if (Key::Owner() == selector.nameBox->ownerName) Key::ClearOwner();
  Log("closing file window");
  Close(std::move(answer));
}

void FileModal::HandleExitKeys() {
  // HandleInput may have finished the window earlier in this same update, and a closed window
  // takes no exit keys.
  if (!active) return;
  if (state_ == kSaved || state_ == kFailed) {
    bool key = false;
    while (!key && GuiHasChar()) key = GuiTakeChar() >= 1;
    // A release counts, not a press: a button was down at the last update and both are up now.
    if (!key && mouseWasDown_ && !GuiMouseDown(0) && !GuiMouseDown(1)) key = true;
    if (!key) return;
    // After a failure the window goes back to saving with the name still in the box, so the player
    // can change it. After a success it closes.
    if (state_ == kFailed) {
      state_ = kSave;
    } else {
      Finish();
    }
    return;
  }
  const std::string& owner = selector.nameBox->ownerName;
  // A load-only window has no Cancel button, so Escape is the way out, and it leads out of the
  // game mode after a question. The answer is taken here in a later update.
  if (loadOnly_) {
    if (GuiKeyHit(owner, KeyCode::kEscape) > 0) Ask("Return to the main menu?", "exit", false);
    if (confirmation.TakeAnswer("exit")) {
      Finish();
      // The game window's own leave: a design that leaving would lose gets
      // its warning first, as at every other exit.
      if (GameWindow* window = CurrentGameWindow(objects_)) window->Leave();
    }
    return;
  }
  // This also works while a request is waiting. The window then closes without an outcome, and the
  // next Open drops the request.
  if (GuiKeyHit(owner, KeyCode::kEscape) > 0 || Clicked(selector.rightButton)) Finish();
}

// Fills the selector's list only when its source changes or its cache is empty or outdated. The
// selector sets `shows` to kNothing when the target switch is used, which makes the list come back
// from the cache here without a new reading.
void FileModal::RefreshList() {
  using Shows = FileModalSelector::Shows;
  if (selector.Online()) {
    // Until the names have arrived the list stays as it is.
    if (folder_ != kCreatures || TheCreatureEntryHelper() == nullptr || !TheCreatureEntryHelper()->Received()) return;
    const std::vector<std::string>& names = TheCreatureEntryHelper()->names;
    // Only the counts are compared: 40 cached names against 41 received ones replace the list, 40
    // against 40 do not. A new fetch must therefore go through ResetFetch, which drops the cache.
    if (cachedServerNames_ && cachedServerNames_->size() == names.size()) {
      if (selector.shows != Shows::kServer) selector.SetList(*cachedServerNames_, Shows::kServer);
      return;
    }
    cachedServerNames_ = names;
    selector.SetList(*cachedServerNames_, Shows::kServer);
    return;
  }
  if (cachedDiscNames_) {
    if (selector.shows != Shows::kDisc) selector.SetList(*cachedDiscNames_, Shows::kDisc);
    return;
  }
  cachedDiscNames_ = ListDisc();
  selector.SetList(*cachedDiscNames_, Shows::kDisc);
}

// Merges the game's names with the player's. If the game has a and b and the player b and c, the
// list is a, b, c and ownNames is b, c; the selector offers the trash on disc only for the latter.
std::vector<std::string> FileModal::ListDisc() {
  std::vector<std::string> names;
  selector.ownNames.clear();
  if (listSource_ != FileListSource::kUserData && !Files::DataRoot().empty()) {
    names = ListedNames(Files::ListFolder(Files::DataRoot() + folder_));
  }
  if (listSource_ != FileListSource::kGameData && !Files::UserRoot().empty()) {
    const std::string folder = Files::UserRoot() + folder_;
    std::vector<std::string> leadingOut;
    for (std::string& name : ListedNames(Files::ListFolder(folder), folder, &leadingOut)) {
      // Copied before the line below may move the name away.
      selector.ownNames.push_back(name);
      // The player's file of a game's name takes its place: one entry.
      if (std::find(names.begin(), names.end(), name) == names.end()) names.push_back(std::move(name));
    }
    // A save there would be refused after the window closed, said only in
    // the log: the window refuses the name itself, as it does the game's.
    for (std::string& name : leadingOut) selector.unavailable.push_back(std::move(name));
  }
  return names;
}

// Entries pass the extension test, then the folder's rule, then the owner's name rules, and last
// the link test. Only the player's folder is logged; game entries that fail are dropped silently.
std::vector<std::string> FileModal::ListedNames(const std::vector<std::string>& entries, const std::string& ownFolder,
                                                std::vector<std::string>* leadingOut) const {
  std::vector<std::string> names;
  for (const std::string& entry : entries) {
    if (!AcceptsFile(entry)) continue;
    std::string name = StripExtension(entry);
    // Only names that could be loaded or deleted again are offered: the
    // player's entries that a link leads out of their folder are not.
    const bool usable = folder_ == kCreatures ? IsCreatureFileName(name) : Files::IsSafeName(name);
    // The player who copied a file in hears why it is not offered.
    if (!usable && !ownFolder.empty()) {
      Log("ERROR: refused unsafe file name '" + PrintableText(entry, 80) + "' under '" + ownFolder + "'");
    }
    if (usable && !FollowsNameRules(name) && !ownFolder.empty()) {
      Log("ERROR: left out '" + PrintableText(entry, 80) + "' under '" + ownFolder + "': at most " +
          std::to_string(nameMaxLength_) + " letters, digits or '" + namePunctuation_ + "' here");
    }
    if (!usable || !FollowsNameRules(name)) continue;
    // The test needs the entry as it stands on disc, extension included. The two are joined
    // without a separator, so ownFolder must end in a slash.
    if (!ownFolder.empty() && !StaysUnderOrLog(ownFolder, ownFolder + entry)) {
      if (leadingOut != nullptr) leadingOut->push_back(std::move(name));
      continue;
    }
    names.push_back(std::move(name));
  }
  return names;
}

// With a limit of 8 and "-_" as punctuation, "level-2" passes, while "my level" fails on its
// space. The length is counted in bytes.
bool FileModal::FollowsNameRules(const std::string& name) const {
  if (nameMaxLength_ <= 0) return true;
  if (name.empty() || name.size() > static_cast<size_t>(nameMaxLength_)) return false;
  // Capitals too: the box types lower case, but a folder made by hand is
  // the player's all the same and its owner takes it.
  return std::all_of(name.begin(), name.end(), [&](char c) {
    return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') ||
           namePunctuation_.find(c) != std::string::npos;
  });
}

bool FileModal::AcceptsFile(const std::string& entry) const {
  if (extension_.empty()) return true;
  // A folder is told from a file by its name alone: "sandbox" is taken, "rex.json" is not.
  if (extension_ == "/") return entry.find('.') == std::string::npos;
  // The length is tested first because the subtraction in the comparison would wrap around for an
  // entry shorter than the extension.
  return entry.size() >= extension_.size() &&
         entry.compare(entry.size() - extension_.size(), extension_.size(), extension_) == 0;
}

void FileModal::Draw(ZelCanvas& canvas) {
  if (!active) return;
  // The pool chooser replaces the whole window while it is open, whereas a question is drawn last,
  // over the panel.
  if (poolChooser.active) {
    poolChooser.Draw(canvas);
    return;
  }
  Modal::Draw(canvas);
  DrawElements(canvas, state_ == kSave || state_ == kLoad ? selector.elements : results.elements);
  confirmation.Draw(canvas);
}

// The key names the question, and TakeAnswer must be called with the same one. The name box loses
// the keyboard so that keys meant for the question are not typed into it.
void FileModal::Ask(const std::string& question, const std::string& key, bool escapeAnswer,
                    const std::string& printed) {
  Log("asking: " + (printed.empty() ? question : printed));
  confirmation.Ask(question, key, escapeAnswer);
  confirmation.Open();
  Key::ClearOwner();
}

void FileModal::ResetFetch() {
  if (TheCreatureEntryHelper() != nullptr) TheCreatureEntryHelper()->Reset();
  // A new list of the same length must not show the old names.
  cachedServerNames_.reset();
}

// May return null when there is no game window. SaveAs then shows a failed save, and a deletion
// goes straight to its pause.
IPlayerSaveLoad* FileModal::SaveLoad() const {
  if (saveLoad) return saveLoad();
  GameWindow* window = CurrentGameWindow(objects_);
  return window != nullptr ? window->saveLoad.get() : nullptr;
}

std::string FileModal::PoolSetting() const {
  return objects_.options != nullptr ? objects_.options->GetString("pool") : "";
}

void FileModal::SetNameRules(const std::string& punctuation, int maxLength) {
  namePunctuation_ = punctuation;
  nameMaxLength_ = maxLength;
}

// --- FileWindowOnMode ---

FileWindowOnMode::FileWindowOnMode(const SharedObjects& objects) : window(objects) { window.Build(); }

void FileWindowOnMode::Open(const std::string& folder, const std::string& initialName, bool loadOnly,
                            const std::string& extension, FileListSource source) {
  window.Open(folder, initialName, loadOnly, extension, source);
  open = true;
  // An answer from an earlier use must not be read as this one's.
  result.clear();
}

// The rules go to two places that must agree: the box limits what can be typed, the window what is
// listed. They stay in force for later openings, as Open does not reset them.
void FileWindowOnMode::SetNameRules(const std::string& punctuation, int maxLength) {
  ZelGuiTextBox& box = *window.selector.nameBox;
  // The box keeps the size that fits its bar; a longer name scrolls in it.
  box.maxLength = maxLength;
  box.allowed.minusPoint = false;
  box.allowed.extra = punctuation;
  window.SetNameRules(punctuation, maxLength);
}

void FileWindowOnMode::Update(IModeCanvas& canvas) { UpdateInside(ZelCanvasOrSpare(canvas)); }

void FileWindowOnMode::Draw(IModeCanvas& canvas) { DrawInside(ZelCanvasOrSpare(canvas)); }

void FileWindowOnMode::UpdateInside(ZelCanvas& canvas) {
  window.Update(canvas);
  open = window.active;
  if (open) return;
  std::optional<ModalResult> answer = window.TakeResult();
  // A later update that finds no answer left puts an empty map here, so the owner should read the
  // result before updating again.
  result = answer ? std::move(*answer) : ModalResult();
}

void FileWindowOnMode::DrawInside(ZelCanvas& canvas) { window.Draw(canvas); }

// The inner window's own result is taken and dropped, so the answer reaches the owner once,
// through IModal::Close. The move comes last because the inner Close needs the answer too.
void FileWindowOnMode::Close(std::map<std::string, std::string> answer) {
  if (window.active) window.Close(answer);
  window.TakeResult();
  IModal::Close(std::move(answer));
}
