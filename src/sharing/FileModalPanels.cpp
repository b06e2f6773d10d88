/*
 * Builds and updates the file window's two panels: the selector, where a name is typed or picked,
 * and the results, which show waiting and outcomes. The selector's Update settles the DISC/ONLINE
 * switch first, because the heading, the left button, the list and the trash and refresh buttons
 * all depend on it. SetList fills the list and notes its source in `shows`; using the switch sets
 * that back to kNothing, which tells the owner to fill the list again. Both panels remember what
 * they last printed, so the log gets a line on a change and not at every update.
 */
#include "sharing/FileModalPanels.h"

#include <algorithm>
#include <cmath>
#include <cstdint>

#include "app/FontNames.h"
#include "app/Log.h"
#include "app/MathUtils.h"
#include "app/Options.h"
#include "app/SharedObjects.h"
#include "gui/GuiFrame.h"
#include "gui/ZelCanvas.h"
#include "gui/widgets/ZelGuiButton.h"
#include "gui/widgets/ZelGuiGraphic.h"
#include "gui/widgets/ZelGuiLabel.h"
#include "gui/widgets/ZelGuiSwitch.h"
#include "gui/widgets/ZelGuiTextBox.h"
#include "gui/widgets/ZelGuiTextColumn.h"
#include "gui/widgets/ZelGuiTooltip.h"
#include "sharing/CreatureEntryHelper.h"
#include "sharing/CreatureServer.h"

namespace {

constexpr int kOrange = 0xE8AB31;
constexpr int kRed = 0xA71E39;

// Position is an offset from the screen centre.
void OnScreenCentre(ZelGuiElement* e) {
  e->CentreOnScreen();
  e->centred = true;
}

// Without a helper there is no fetch, so it is neither waiting nor failed.
bool FetchWaiting() { return TheCreatureEntryHelper() != nullptr && TheCreatureEntryHelper()->Waiting(); }
bool FetchFailed() { return TheCreatureEntryHelper() != nullptr && TheCreatureEntryHelper()->Failed(); }

}  // namespace

// Set up means only that the settings name an endpoint, not that a server answers there.
bool CreatureServerSetUp(const SharedObjects& objects) {
  return !CreatureServerSettings::Read(objects.options).endpoint.empty();
}

// Changes only the bytes a to z, so "herd 7" becomes "HERD 7" and the bytes of other UTF-8
// characters stay whole.
std::string UpperAscii(std::string text) {
  for (char& c : text) {
    if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 'a' + 'A');
  }
  return text;
}

// --- FileModalSelector ---

void FileModalSelector::Build() {
  AddPanel();
  // The left button starts without a caption because Update writes one each time, depending on the
  // switches and the name.
  AddTwoButtons("", "Cancel");
  AddNameBox(kNameLength);
  // These are the rules for creature names. An owner with other needs changes them afterwards
  // through FileWindowOnMode::SetNameRules.
  nameBox->allowed.upper = false;
  nameBox->allowed.symbols = false;
  nameBox->allowed.digits = true;
  nameBox->allowed.minusPoint = true;
  AddTrashButton();
  trashButton->HideNow();

  targetSwitch = Make<ZelGuiSwitch>();
  targetSwitch->Build(172, "DISC", "ONLINE", FontName::kRegular);
  OnScreenCentre(targetSwitch);
  modeSwitch = Make<ZelGuiSwitch>();
  modeSwitch->Build(-172, "SAVE", "LOAD", FontName::kRegular);
  OnScreenCentre(modeSwitch);

  poolButton = Make<ZelGuiShape>();
  poolButton->Init(0, 0, 180, 26, 0);
  poolButton->SetParent(targetSwitch, 2, 0, 0);
  poolButton->centred = true;
  poolButton->position = {0, 13 - 4};
  poolButton->colour = ZelColor::NewHex(0x173F17);
  poolButton->AddButton(true);
  auto* poolCaption = poolButton->Make<ZelGuiLabel>();
  poolCaption->Init("Public server", FontName::kRegular, 0, 0);
  poolCaption->colour = ZelColor::NewHex(0xCACACA);
  poolButton->SetLabel(poolCaption);

  refreshButton = Make<ZelGuiShape>();
  refreshButton->Init(0, 0, 28, 28, 0);
  refreshButton->SetParent(targetSwitch, 3, 2, 0);
  refreshButton->centred = true;
  refreshButton->position = {20, 0};
  // The shape itself is invisible and only takes the clicks; the icon on it is what the player
  // sees.
  refreshButton->colour.alpha = 0;
  refreshButton->AddButton(true);
  refreshIcon = refreshButton->Make<ZelGuiGraphic>();
  refreshIcon->Init("gfx/unsheeted/menupanels/icon_refresh.png", 0, 0, 1);
  refreshButton->SetIcon(refreshIcon);
  refreshButton->HideNow();

  title = Make<ZelGuiLabel>();
  title->Init("", FontName::kPixel, 0, static_cast<int>(kTitleY));
  OnScreenCentre(title);
  // Light on the panel's dark middle.
  title->colour = ZelColor(0.85f, 0.85f, 0.85f, 1);

  list = Add(std::make_unique<ZelGuiTextColumn>());
  list->Build(-10, 540, 140, 3);
  OnScreenCentre(list);
  // The page count stands below the light list, on the panel's dark middle:
  // light as the title, or it cannot be read there.
  list->pageLabel->colour = title->colour;

  // Last, so that it stands over everything else.
  noServerTip = Make<ZelGuiTooltip>();
  // Half 1 is the ONLINE side. Update decides when the tip shows.
  noServerTip->AttachTo(targetSwitch->halves[1], 240);
  noServerTip->AddTitle("ONLINE");
  noServerTip->AddText(std::string(kNoServerText) + " Creatures are saved and loaded on disc only.");
}

void FileModalSelector::OnOpen() {
  EggModal::OnOpen();
  if (nameBox != nullptr) nameBox->SetText("", true);
}

// Half 0 is SAVE and half 1 is LOAD; on the target switch 0 is DISC and 1 is ONLINE. The order
// comes from the captions given in Build.
bool FileModalSelector::OnSave() const { return modeSwitch->activeHalf == 0; }
bool FileModalSelector::Online() const { return targetSwitch->activeHalf == 1; }
const std::string& FileModalSelector::Name() const { return nameBox->Text(); }

// Compares tags, which hold full names, since an entry's visible text may be shortened. Only
// entries the list shows at the moment count.
bool FileModalSelector::Listed(const std::string& name) const {
  for (const ZelGuiLabel* e : list->ShownEntries()) {
    if (e->tag == name) return true;
  }
  return false;
}

// Holds for DISC only; online, a name is taken when it is in the list.
bool FileModalSelector::Unavailable(const std::string& name) const {
  return !Online() && std::find(unavailable.begin(), unavailable.end(), name) != unavailable.end();
}

bool FileModalSelector::LeftEnabled() const { return leftButton->Button() && leftButton->Button()->enabled; }

// Keeps the end of a long name. If kShortenFrom were 20, a name of 25 bytes would be cut from byte
// 6, leaving "..." and its last 19 bytes. A cut that falls on a UTF-8 continuation byte moves
// forward, so the result can only get shorter.
std::string FileModalSelector::ShownName(const std::string& name) {
  if (name.size() < kShortenFrom) return name;
  size_t from = name.size() - (kShortenFrom - 1);
  // Never from the middle of a character.
  while (from < name.size() && (static_cast<unsigned char>(name[from]) & 0xC0) == 0x80) ++from;
  return "..." + name.substr(from);
}

void FileModalSelector::SetList(const std::vector<std::string>& names, Shows source) {
  list->ClearEntries();
  list->ClearFilter();
  // The entry shows the short form and carries the full name as its tag, which is what goes into
  // the box and is compared.
  for (const std::string& name : names) list->AddEntry(ShownName(name), name);
  list->FilterEntries();
  // The pages must be counted again before one is picked from that count below.
  list->CountPages();
  // A list of several pages opens on one picked at random; with a single page or none it is page
  // 0.
  list->SetPage(list->PageCount() > 1 ? RandomInt(0, list->PageCount() - 1) : 0);
  list->KeepPage();
  shows = source;
  // The pool the names came from: the fetch was made for the setting of now.
  const std::string pool = PoolSetting();
  // Disc names may be printed whatever the pool is; server names only when they come from the
  // public one.
  namesPrintable_ = source != Shows::kServer || pool.empty() || pool == CreatureServer::kPublicPool;
  printedTotal_ = SIZE_MAX;  // a new list is printed even when its counts repeat
}

// The left button moves to the middle when it stands alone. Hiding the right button also keeps the
// trash away, because Update offers that only while the right button is shown.
void FileModalSelector::SetLoadOnly(bool loadOnly) {
  leftButton->position.x = loadOnly ? 0 : -187;
  if (loadOnly) {
    rightButton->HideNow();
  } else {
    rightButton->ShowNow();
  }
}

void FileModalSelector::EnableServer(bool on) {
  serverEnabled = on;
  if (on) {
    targetSwitch->ShowNow();
    if (targetSwitch->Button()) targetSwitch->Button()->enabled = true;
    return;
  }
  targetSwitch->HideNow();
  if (targetSwitch->Button()) targetSwitch->Button()->enabled = false;
  targetSwitch->activeHalf = 0;
  // Set along with the switch, so that the next Update does not take this for a change by the
  // player and clear the list.
  lastTarget_ = 0;
}

std::string FileModalSelector::PoolSetting() const {
  return objects_.options != nullptr ? objects_.options->GetString("pool") : "";
}

void FileModalSelector::Update(int state, ZelCanvas& canvas) {
  const std::string pool = PoolSetting();
  const bool publicPool = pool.empty() || pool == CreatureServer::kPublicPool;
  UpdateGuiList(canvas, elements);
  layout_.Note("SAVE / LOAD", *modeSwitch, canvas);
  layout_.Note("DISC / ONLINE", *targetSwitch, canvas);
  layout_.Note("pool", *poolButton, canvas);
  layout_.Note("list", *list, canvas);

  const bool targetPressed = targetSwitch->Button() && targetSwitch->Button()->pointer.hit;
  // A press counts even if the half stays the same. The list is emptied here, and the owner's next
  // RefreshList fills it for the chosen side.
  if (targetSwitch->activeHalf != lastTarget_ || targetPressed) {
    list->ClearEntries();
    shows = Shows::kNothing;
  }
  // Both locks are worked out anew each time. Only the target switch's is set again here; the
  // owner of a load-only window must lock the mode switch itself.
  modeSwitch->locked = false;
  targetSwitch->locked = false;
  if (!targetSwitch->IsShown() || FetchFailed()) {
    targetSwitch->activeHalf = 0;
    targetSwitch->locked = true;
  }
  // Noted after a forced return to DISC, so that the next update does not see that as a change.
  lastTarget_ = targetSwitch->activeHalf;
  // The greyed ONLINE half says why it cannot be reached.
  const bool hovered = targetSwitch->Button() && targetSwitch->Button()->pointer.hover;
  // A switch locked by a failed fetch gives no tip when a server is set up, as the text would then
  // be untrue.
  const bool tip = hovered && targetSwitch->IsShown() && targetSwitch->locked && !CreatureServerSetUp(objects_);
  // Printed only as the tip appears, not while it stays up.
  if (tip && !noServerTip->IsShown()) Log("file window tip: " + std::string(kNoServerText));
  noServerTip->SetShown(tip);

  // A save or delete just sent (state 4) keeps the heading of its switch.
  const bool saving = state == 0 || (state != 1 && OnSave());
  const std::string heading = std::string(saving ? "SAVE to " : "LOAD from ") + (Online() ? "SERVER" : "DISC");
  title->SetText(heading);
  if (heading != printedHeading_) Log("file window: " + heading);
  printedHeading_ = heading;
  list->colour = state == 0 ? ZelColor(1, 1, 1, 1) : ZelColor(0.9f, 0.9f, 0.9f, 1);
  // Starts enabled in each update, and the cases below may only disable it. Thus no earlier
  // refusal can linger.
  EnableLeftButton();
  leftButton->colour = ZelColor::NewHex(kOrange);
  leftButton->label->SetText(heading);

  const std::string& name = Name();
  if (name.empty()) DisableLeftButton();
  const bool listed = Listed(name);
  if (list->ShownEntries().empty() && state == 1) DisableLeftButton();
  // While saving, a taken name is refused online but may be replaced on disc, where the button
  // turns red. While loading it is the other way round: a name that is not listed disables the
  // button.
  if (state == 0 && (Unavailable(name) || (listed && Online()))) {
    leftButton->label->SetText("Name not available");
    DisableLeftButton();
  } else if (listed && state == 0) {
    leftButton->label->SetText("OVERWRITE");
    leftButton->colour = ZelColor::NewHex(kRed);
  } else if (!listed && state == 1) {
    DisableLeftButton();
  }

  // The tag goes into the box, never the shown text, which may have lost its beginning.
  for (const ZelGuiLabel* e : list->ShownEntries()) {
    if (e->Button() && e->Button()->pointer.released) {
      nameBox->SetText(e->tag, true);
      break;
    }
  }
  // An empty box also sets the filter, so that the whole list is shown again.
  if (nameBox->changed || nameBox->Text().empty()) list->SetFilter(nameBox->Text());
  // The box takes one typed character an update, and Enter acts on what it
  // holds then: the print says what it holds after each one.
  if (nameBox->changed) Log("file window name: '" + PrintableText(nameBox->Text(), 40) + "'");
  // Comes after the filter, so that the counts printed are those of the narrowed list.
  PrintShownNames();

  // Only a name in the list: one typed for no creature would be asked about
  // and "deleted" with nothing there. On disc only the player's own file.
  const bool own = Online() || std::find(ownNames.begin(), ownNames.end(), name) != ownNames.end();
  // Creatures of the public server cannot be deleted from here. serverEnabled is set only for the
  // creatures folder, so entries of other folders get no trash even on disc.
  const bool trash =
      listed && own && !nameBox->Text().empty() && !(Online() && publicPool) && rightButton->IsShown() && serverEnabled;
  if (trash) {
    trashButton->ShowNow();
  } else {
    trashButton->HideNow();
  }

  poolButton->label->SetText(publicPool ? std::string("Public server") : UpperAscii(pool));

  // Shown on DISC as well after a failed fetch: ONLINE is locked then, and this button is the way
  // to try again.
  if (FetchFailed() || Online()) {
    refreshButton->ShowNow();
    if (FetchWaiting()) {
      // The icon turns while the fetch runs, and the button is disabled so that a second fetch
      // cannot be started on top of it.
      refreshAngle -= kRefreshSpin;
      refreshButton->Button()->enabled = false;
    } else {
      // Eases back to rest by a fifth of the angle each update: -10, -8, -6.4 and so on. Such
      // steps alone would go on far too long, so a tiny remainder is set to zero.
      refreshAngle -= refreshAngle * 0.2f;
      if (std::fabs(refreshAngle) < 0.0001f) refreshAngle = 0;
      refreshButton->Button()->enabled = true;
    }
  } else {
    refreshButton->HideNow();
  }
  refreshIcon->rotation = refreshAngle;
}

// What the list shows goes to the print whenever it changes: the counts,
// and a few names unless they are of a private pool; never the pool.
void FileModalSelector::PrintShownNames() {
  const size_t shown = list->ShownEntries().size();
  const size_t total = list->Entries().size();
  // A new list with the same counts still gets through, because SetList puts printedTotal_ at a
  // value no list reaches.
  if (shows == printedShows_ && shown == printedShown_ && total == printedTotal_) return;
  printedShows_ = shows;
  printedShown_ = shown;
  printedTotal_ = total;
  // An emptied list prints nothing but has been noted above, so the list that follows it counts as
  // a change.
  if (shows == Shows::kNothing) return;
  std::string line = "file window lists " + std::to_string(shown) + " of " + std::to_string(total) + " names from " +
                     (shows == Shows::kServer ? "the server" : "disc");
  // A private pool's creatures are the player's secret, as its name is.
  if (!namesPrintable_) {
    Log(line + " (private pool)");
    return;
  }
  constexpr size_t kNamesPrinted = 8;
  // Three shown of twelve on disc give "file window lists 3 of 12 names from disc: a, b, c". With
  // nine shown, eight are named and ", ..." follows.
  for (size_t i = 0; i < shown && i < kNamesPrinted; ++i) {
    line += (i == 0 ? ": " : ", ") + PrintableText(list->ShownEntries()[i]->tag, 40);
  }
  if (shown > kNamesPrinted) line += ", ...";
  Log(line);
}

// --- FileModalResults ---

void FileModalResults::Build() {
  AddPanel();
  // Heights as offsets from the screen centre. The last line stands apart from the others and
  // holds the prompt to press a key.
  const int ys[4] = {-30, 20, 60, 130};
  for (int i = 0; i < 4; ++i) {
    lines[i] = Make<ZelGuiLabel>();
    lines[i]->Init("", FontName::kBold, 0, ys[i]);
    OnScreenCentre(lines[i]);
    // Light on the panel's dark middle, as the selector's title.
    lines[i]->colour = ZelColor(0.85f, 0.85f, 0.85f, 1);
  }
}

void FileModalResults::OnOpen() {
  EggModal::OnOpen();
  lines[0]->SetText("");
  printedOutcome_.clear();
}

// The numbers are those of FileModal::State: 4 waiting, 2 saved, 3 failed. Each of these branches
// writes all four lines, as texts of the screen before would otherwise remain; other states leave
// the lines alone.
void FileModalResults::ShowState(int state, const std::string& name, bool remote, ZelCanvas& canvas) {
  UpdateGuiList(canvas, elements);
  if (state == 4) {
    // The two texts alternate with the blinking; without a pulse state the second one simply
    // stands.
    lines[0]->SetText(pulses_.state != nullptr && pulses_.Pulses().blinkOn ? ">_-" : "-_<");
    for (int i = 1; i < 4; ++i) lines[i]->SetText("");
  } else if (state == 2) {
    lines[0]->SetText(std::string(remote ? "Saved ONLINE as '" : "Saved LOCALLY as '") + name + "'!");
    lines[1]->SetText("");
    lines[2]->SetText("");
    lines[3]->SetText("Press any key to continue.");
  } else if (state == 3) {
    lines[0]->SetText("Failed to save as '" + name + "'.");
    lines[1]->SetText("Request failed or");
    lines[2]->SetText("name was unavailable.");
    lines[3]->SetText("Press any key to continue.");
  }
  // The outcome goes to the print once per showing.
  const std::string outcome = state == 2 || state == 3 ? lines[0]->text : "";
  if (outcome != printedOutcome_ && !outcome.empty()) Log("file window: " + outcome);
  // Waiting makes the outcome empty and so clears this, which lets the same failure be printed
  // again after another try that had to wait.
  printedOutcome_ = outcome;
}
