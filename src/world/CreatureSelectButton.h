#pragma once
#include <functional>
#include <memory>
#include <string>

#include "app/AppState.h"
#include "app/SharedObjects.h"
#include "app/SharedSlot.h"
#include "gui/GuiList.h"
#include "gui/widgets/ZelGuiShape.h"

class HttpRequest;
class IFileWindow;

// How a select button downloads a server creature: the sharing layer
// installs the creature server's fetch, its done test and the words for a
// download that got no reply. Without the first two a server choice is
// refused with an ERROR line.
struct CreatureDownloads {
  static constexpr SharedSlot kSlot = SharedSlot::kCreatureDownloads;
  std::function<std::shared_ptr<HttpRequest>(const std::string& name, const std::string& pool)> fetch;
  std::function<bool(const std::shared_ptr<HttpRequest>&)> isDone;
  // Why a finished download from the pool has no reply (status 0): refused
  // before sending, no server reached (and how), or a reply over the cap.
  std::function<std::string(const HttpRequest&, const std::string& pool)> whyNoReply;
};
void SetCreatureDownloads(CreatureDownloads downloads);
// Both the fetch and its done test are installed.
bool HasCreatureDownloads();

// What a select button reads, each read when used: the game's shared objects
// (the settings: the pool a server creature downloads from) and the shared
// pulses (the blink while it downloads).
struct CreatureSelectButtonReads {
  const SharedObjects& objects;
  PulseReads pulses = {};
};

// A button that picks a stored creature without loading it: a click (the
// owner calls OpenFileWindow) opens the creature file window load only; the
// chosen name shows on the button, a server creature downloads in the
// background, and the owner asks for its JSON once HasCreature holds.
// Several buttons may share one window; each takes only the answers of the
// openings it made itself.
class CreatureSelectButton : public ZelGuiShape {
 public:
  static constexpr const char* kPlaceholder = "< load creature >";
  static constexpr int kHeight = 40;

  explicit CreatureSelectButton(CreatureSelectButtonReads reads);
  ~CreatureSelectButton() override;

  // A width x 40 button centred at (x, y), its clear button "X" inside its
  // right end (hidden) and its caption; joins the list when one is given.
  static std::unique_ptr<CreatureSelectButton> Build(int x, int y, int width, GuiList* list,
                                                     const SharedObjects& objects);
  // The window the button opens (not owned).
  void SetFileWindow(IFileWindow* window) { fileWindow = window; }
  bool Clicked() const;
  // Opens the file window on "creatures/", load only; the owner then
  // updates and draws it as its dialog. None without a window.
  IFileWindow* OpenFileWindow();
  // A name is chosen and its download, if any, ended with status 200.
  bool HasCreature() const;
  // The chosen creature's JSON text while HasCreature holds, else "".
  std::string GetCreatureJson() const;

  void Update(ZelCanvas& canvas) override;
  void DrawAll(DrawLayer& layer) override;

  ZelColor emptyColour = ZelColor::NewHex(0xE4E4E4);  // nothing chosen, or downloading
  ZelColor edgeColour = ZelColor::NewHex(0x403D39);
  ZelGuiShape* clearButton = nullptr;                  // "X"; shown while a name is chosen
  IFileWindow* fileWindow = nullptr;                   // not owned
  std::string chosenName;                              // empty while nothing is chosen
  std::shared_ptr<HttpRequest> request;                // the server download, or none (disc)
  std::string requestPool;                             // the pool it downloads from
  bool waitingForWindow = false;                       // from opening the window to taking its answer
  ZelColor chosenColour = ZelColor::NewHex(0x9BC53D);  // chosen and here

 private:
  void TakeWindowAnswer();
  void DropFailedDownload();
  bool DownloadDone() const;
  CreatureSelectButtonReads reads_;
};
