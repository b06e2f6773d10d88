#pragma once
#include <string>
#include <vector>

#include "app/AppState.h"
#include "gui/LayoutPrint.h"
#include "gui/modals/EggModal.h"

struct SharedObjects;
class ZelGuiGraphic;
class ZelGuiLabel;
class ZelGuiSwitch;
class ZelGuiTextColumn;
class ZelGuiTooltip;

// Pool names as the player sees them: a-z upper-cased, the rest unchanged.
std::string UpperAscii(std::string text);

// What the file window and its pool chooser say on screen while the
// settings in `objects` name no creature server.
inline constexpr const char* kNoServerText = "No creature server is set up.";
bool CreatureServerSetUp(const SharedObjects& objects);

// The panel of the file window's save and load states: the name entry, the
// list of names, the SAVE/LOAD and DISC/ONLINE switches, the pool, refresh
// and trash buttons and the two bottom buttons. Once per update it works out
// their captions, colours and which of them are enabled. The file window
// updates and draws its elements; it is never activated on its own.
class FileModalSelector : public EggModal {
 public:
  // The modal's own Update(canvas) stays callable beside Update(state, canvas).
  using EggModal::Update;
  static constexpr int kNameLength = 19;
  static constexpr size_t kShortenFrom = 20;  // names this long show their last 19 after "..."
  static constexpr float kRefreshSpin = 5;    // degrees per update while the list is fetched

  // What the list shows: nothing yet, the server's names or the folder's.
  enum class Shows { kNothing, kServer, kDisc };

  // Shows the pool the settings in `objects` name, read at each update.
  explicit FileModalSelector(const SharedObjects& objects) : objects_(objects) {}

  void Build();
  // Empties the name entry.
  void OnOpen() override;
  // The per-update step of the save (0) and load (1) states.
  void Update(int state, ZelCanvas& canvas);
  // Replaces the list by the names, in order, and opens it at a random page.
  void SetList(const std::vector<std::string>& names, Shows source);
  // Load only: the left button centred and Cancel hidden.
  void SetLoadOnly(bool loadOnly);
  // Shows the DISC/ONLINE switch, or hides it, set to DISC (its folder has
  // no server side; nothing there is deleted from here either).
  void EnableServer(bool on);

  bool OnSave() const;
  bool Online() const;
  const std::string& Name() const;
  // The name is the full name of an entry the list shows (any page, after filtering).
  bool Listed(const std::string& name) const;
  // A save under the name is refused (in `unavailable`, on DISC).
  bool Unavailable(const std::string& name) const;
  bool LeftEnabled() const;
  // The entry text of a name: itself, or "..." and its last 19 characters.
  static std::string ShownName(const std::string& name);

  ZelGuiSwitch* targetSwitch = nullptr;  // DISC / ONLINE
  ZelGuiSwitch* modeSwitch = nullptr;    // SAVE / LOAD
  ZelGuiShape* poolButton = nullptr;
  ZelGuiShape* refreshButton = nullptr;
  ZelGuiGraphic* refreshIcon = nullptr;
  float refreshAngle = 0;  // degrees
  ZelGuiLabel* title = nullptr;
  ZelGuiTextColumn* list = nullptr;
  // On the greyed ONLINE half while no creature server is set up.
  ZelGuiTooltip* noServerTip = nullptr;
  Shows shows = Shows::kNothing;
  bool serverEnabled = true;
  // Names not to be saved under on disc, listed or not: the left button
  // says "Name not available" for them in the save state.
  std::vector<std::string> unavailable;
  // The listed names on disc that are the player's own files: only those
  // can be deleted there (the game's own files never are).
  std::vector<std::string> ownNames;

  // The next update prints the heading again (a new opening).
  void ForgetPrintedHeading() { printedHeading_.clear(); }

 private:
  void PrintShownNames();
  // The "pool" setting; "" while there are no settings.
  std::string PoolSetting() const;

  const SharedObjects& objects_;
  // Where the switches, the pool button and the list stand, for drivers of
  // real input.
  LayoutPrint layout_{"file window"};
  std::string printedHeading_;
  int lastTarget_ = 0;
  Shows printedShows_ = Shows::kNothing;
  bool namesPrintable_ = true;  // the list is not a private pool's
  size_t printedShown_ = 0, printedTotal_ = 0;
};

// The panel of the waiting, saved and failed states: four lines of text.
class FileModalResults : public EggModal {
 public:
  // The waiting line blinks with `pulses`.
  explicit FileModalResults(PulseReads pulses = {}) : pulses_(pulses) {}
  void Build();
  // Empties line 0.
  void OnOpen() override;
  // Updates the elements and sets the lines for the state (2 saved, 3
  // failed, 4 waiting).
  void ShowState(int state, const std::string& name, bool remote, ZelCanvas& canvas);

  ZelGuiLabel* lines[4] = {};

 private:
  std::string printedOutcome_;
  PulseReads pulses_;
};
