/*
 * Remembers which stored creature the player picked and supplies its JSON on request, from disc or
 * from a background download. The owner reacts to a click by opening the shared file window; a
 * later Update collects the answer and starts a download if the creature is on the server. The
 * chosen name and the request together hold the state: no name is empty, a name without a request
 * is a disc creature, and a name with a request depends on how that download ends. Update must
 * keep running for answers and failed downloads to be noticed.
 */
#include "world/CreatureSelectButton.h"

#include "app/AppState.h"
#include "app/FontNames.h"
#include "app/Log.h"
#include "app/Options.h"
#include "gui/widgets/ZelGuiButton.h"
#include "gui/widgets/ZelGuiLabel.h"
#include "platform/http/HttpRequest.h"
#include "world/CreatureFiles.h"
#include "world/FileWindow.h"

namespace {

constexpr int kClearSize = 24;
constexpr int kClearInset = 30;

// One set of functions serves all the buttons and is looked up at each use, so functions installed
// later also reach buttons already built.
CreatureDownloads& Downloads() { return appState->Owned<CreatureDownloads>(); }

}  // namespace

void SetCreatureDownloads(CreatureDownloads downloads) { Downloads() = std::move(downloads); }

bool HasCreatureDownloads() { return Downloads().fetch && Downloads().isDone; }

// The reads hold a reference to the shared objects, not a copy, so those objects must outlive the
// button.
CreatureSelectButton::CreatureSelectButton(CreatureSelectButtonReads reads) : reads_(reads) {}
CreatureSelectButton::~CreatureSelectButton() = default;

std::unique_ptr<CreatureSelectButton> CreatureSelectButton::Build(int x, int y, int width, GuiList* list,
                                                                  const SharedObjects& objects) {
  auto made = std::make_unique<CreatureSelectButton>(CreatureSelectButtonReads{.objects = objects});
  made->Init(x, y, width, kHeight, 0, list);
  made->centred = true;
  made->colour = made->emptyColour;
  made->border.colour = made->edgeColour;
  made->border.width = 2;
  made->AddButton(true);

  ZelGuiShape* clear = made->Make<ZelGuiShape>();
  clear->Init(0, 0, kClearSize, kClearSize, 0);
  clear->SetParent(made.get(), 3, 2, 0);
  clear->position = {-static_cast<float>(kClearInset), 0};
  clear->centred = true;
  clear->colour = made->emptyColour;
  clear->border.colour = made->edgeColour;
  clear->border.width = 2;
  clear->AddButton(true);
  auto* cross = clear->Make<ZelGuiLabel>();
  cross->Init("X", FontName::kBold, 0, 0);
  cross->colour = ZelColor(0, 0, 0, 1);
  clear->SetLabel(cross);
  clear->HideNow();
  made->clearButton = clear;

  auto* caption = made->Make<ZelGuiLabel>();
  caption->Init(kPlaceholder, FontName::kRegular, 0, 0);
  caption->colour = ZelColor(0, 0, 0, 1);
  made->SetLabel(caption);
  return made;
}

bool CreatureSelectButton::Clicked() const { return Button() && Button()->pointer.clicked; }

IFileWindow* CreatureSelectButton::OpenFileWindow() {
  if (fileWindow == nullptr) return nullptr;
  // Marks the window's next answer as this button's own; without it a button sharing the window
  // would ignore the answer.
  waitingForWindow = true;
  fileWindow->Open("creatures/", "", true, ".json", FileListSource::kBoth);
  return fileWindow;
}

// False for a disc creature too, since it has no request; callers test for that case separately.
bool CreatureSelectButton::DownloadDone() const { return request && Downloads().isDone && Downloads().isDone(request); }

bool CreatureSelectButton::HasCreature() const {
  if (chosenName.empty()) return false;
  return !request || (DownloadDone() && request->Status() == 200);
}

std::string CreatureSelectButton::GetCreatureJson() const {
  if (!HasCreature()) return "";
  // The disc file is read anew at each call, so the text follows the file as it is now and is
  // empty when it cannot be read.
  return request ? request->Body() : ReadCreatureFile(chosenName);
}

// A download that ended with an error body is no creature: the choice goes.
void CreatureSelectButton::DropFailedDownload() {
  // A download still running is left alone, and status 200 is the one ending that keeps the
  // choice.
  if (!DownloadDone() || request->Status() == 200) return;
  const int status = request->Status();
  // Status 0 is no answer at all: say which way it failed.
  const std::string why = status == 0 && Downloads().whyNoReply ? ": " + Downloads().whyNoReply(*request, requestPool)
                                                                : " (status " + std::to_string(status) + ")";
  Log("ERROR: could not download creature '" + chosenName + "'" + why);
  chosenName.clear();
  request.reset();
}

void CreatureSelectButton::TakeWindowAnswer() {
  if (!waitingForWindow || fileWindow == nullptr || fileWindow->open) return;
  const std::map<std::string, std::string> answer = std::move(fileWindow->result);
  // A moved-from map may still hold entries, so it is cleared to keep this answer from reaching
  // another button that shares the window.
  fileWindow->result.clear();
  // The wait ends even when nothing was loaded, and the earlier choice then stays as it was.
  waitingForWindow = false;
  auto load = answer.find("load");
  if (load == answer.end()) return;
  chosenName = load->second;
  // Drops the download of the previous choice; otherwise a new disc creature would be judged by
  // the old request's status.
  request.reset();
  const bool remote = answer.count("remote") > 0;
  Log("creature chosen: '" + chosenName + "'" + (remote ? " (server)" : ""));
  if (!remote) return;
  requestPool = reads_.objects.options != nullptr ? reads_.objects.options->GetString("pool") : "";
  if (Downloads().fetch) request = Downloads().fetch(chosenName, requestPool);
  // Reached with no request when no fetch is installed or the fetch returned none. The name goes
  // as well, or the choice would pass for a disc creature.
  if (!request) {
    Log("ERROR: could not download creature '" + chosenName + "'");
    chosenName.clear();
  }
}

void CreatureSelectButton::Update(ZelCanvas& canvas) {
  ZelGuiShape::Update(canvas);
  if (clearButton != nullptr) {
    if (chosenName.empty()) {
      clearButton->HideNow();
    } else {
      clearButton->ShowNow();
    }
    clearButton->Update(canvas);
    if (clearButton->Button() && clearButton->Button()->pointer.clicked) {
      chosenName.clear();
      request.reset();
    }
  }
  // Runs before the caption is chosen, so a failed download shows the placeholder in this same
  // update.
  DropFailedDownload();
  std::string caption = kPlaceholder;
  colour = emptyColour;
  if (!chosenName.empty() && (!request || DownloadDone())) {
    caption = chosenName;
    colour = chosenColour;
  } else if (!chosenName.empty()) {
    // A name is chosen but its download is still running: the caption alternates with the shared
    // blink, or stays at "-_<" without a pulse state.
    caption = reads_.pulses.state != nullptr && reads_.pulses.Pulses().blinkOn ? ">_-" : "-_<";
  }
  if (label != nullptr) label->SetText(caption);
  const bool overClear = clearButton != nullptr && clearButton->IsVisible() && clearButton->Button() &&
                         clearButton->Button()->pointer.hover;
  // The X lies on top of the button, so the button is disabled while the pointer is over it; a
  // click there should clear the choice without also opening the window.
  if (Button()) Button()->enabled = !overClear;
  // Taken last, so a new choice first shows in the caption at the next update.
  TakeWindowAnswer();
}

void CreatureSelectButton::DrawAll(DrawLayer& layer) {
  ZelGuiShape::DrawAll(layer);
  // Drawn after the button itself so that the X is not covered by it.
  if (clearButton != nullptr) clearButton->DrawAll(layer);
}
