/*
 * Runs the strip that records the selected biobits' voltages to a CSV file, with Update driving it
 * as a small state machine: closed, ready, recording. MakeFileName copies the editor's selection
 * into the tracked ids, labels and name stem; StartRecording opens a temporary file and writes the
 * header from those labels; AppendSamples then adds one frame's rows per update. A non-null
 * stream_ means there is unsaved data: StopRecording commits it under its real name, FailWrite
 * discards it, and both leave it null. The data directory has to be set before a name is made,
 * because the free number is looked up in that folder.
 */
#include "workshop/panels/NeuronRecordingPanel.h"

#include <box2d/box2d.h>

#include <algorithm>

#include "app/Cursor.h"
#include "app/FontNames.h"
#include "app/Log.h"
#include "app/Options.h"
#include "app/sound/SoundGroup.h"
#include "app/time/TimeKeeper.h"
#include "app/files/UserData.h"
#include "app/SharedObjects.h"
#include "body/limbs/Branch.h"
#include "body/limbs/Limb.h"
#include "brain/Biobit.h"
#include "brain/cells/Cell.h"
#include "gui/GuiFrame.h"
#include "gui/ZelCanvas.h"
#include "gui/widgets/ZelGuiButton.h"
#include "gui/widgets/ZelGuiGraphic.h"
#include "gui/widgets/ZelGuiLabel.h"
#include "gui/widgets/ZelGuiTooltip.h"
#include "platform/files/Files.h"
#include "platform/data/Numbers.h"
#include "workshop/RecordingFormat.h"

namespace {

const ZelColor kBarColour{0, 0, 0, 0.95f};
const ZelColor kRecordingColour{0.65f, 0.18f, 0.18f, 1};
// Distance from the bottom of the GUI up to the strip's top edge: in a GUI 1080 high the strip
// starts at y = 850.
constexpr int kStripHeight = 190 + 40;

// Tooltips sit above their element on "tooltips".
void PlaceTooltip(ZelGuiTooltip& tooltip) {
  tooltip.SetMargin(20);
  tooltip.layerName = "tooltips";
  tooltip.HideNow();
}

// Without a time keeper the time stays 0, so a recording would show 0:00 throughout and not reach
// its time limit.
int64_t NowMs(const SharedObjects& objects) { return objects.timeKeeper != nullptr ? objects.timeKeeper->clock : 0; }

InputButton NoButton() { return {}; }

// The fallback is static because a reference to it is returned; an ordinary local would be gone
// before the caller reads it.
const InputButton& MouseButton(const SharedObjects& objects, bool right) {
  static const InputButton none = NoButton();
  if (objects.cursor == nullptr) return none;
  return right ? objects.cursor->right : objects.cursor->left;
}

// True on both edges of a click, the press and the release, so that a selection made on either one
// is noticed.
bool Pressed(const InputButton& b) { return b.hit || b.released; }

std::string ColumnOf(const Biobit& biobit) {
  return RecordingFormat::ColumnLabel(biobit.name,
                                      biobit.GetCell() != nullptr ? biobit.GetCell()->GetShortName(false) : "");
}

}  // namespace

// Both arguments are kept as references, so they have to outlive the panel.
NeuronRecordingPanel::NeuronRecordingPanel(IRecorderSource& source, const SharedObjects& objects)
    : source_(source), objects_(objects) {}

NeuronRecordingPanel::~NeuronRecordingPanel() { KeepAtExit(); }

void NeuronRecordingPanel::KeepAtExit() {
  // Tries again only while the name is taken, each time with a newly looked-up number; success or
  // another kind of failure ends the loop. It uses neither source_ nor objects_, so the destructor
  // can run it while the editor around the panel is being torn down.
  for (int tries = 0; stream_ && tries < 100; ++tries) {
    if (stream_->Commit(dataDirectory_ + fileName_) || !stream_->TargetTaken()) break;
    fileName_ = RecordingFormat::FreeFileName(dataDirectory_, stem_);
  }
  stream_.reset();
}

std::unique_ptr<NeuronRecordingPanel> NeuronRecordingPanel::Create(IRecorderSource& source, GuiList* guiList,
                                                                   const SharedObjects& objects) {
  auto panel = std::make_unique<NeuronRecordingPanel>(source, objects);
  panel->Build(static_cast<int>(GuiDeviceSize().y) - kStripHeight, guiList);
  return panel;
}

void NeuronRecordingPanel::Build(int y, GuiList* guiList) {
  Init(0, y, 90, 40, 0, guiList);
  colour = ZelColor{0, 0, 0, 0};
  AddButton(false);
  Button()->sounds.on = false;
  Button()->passive = true;

  recordButton_ = std::make_unique<ZelGuiShape>();
  recordButton_->Init(0, 0, 90, 40, 0);
  recordButton_->colour = kBarColour;
  icon_ = recordButton_->Make<ZelGuiGraphic>();
  icon_->Init("gfx/menus/icon_record.png", 0, 0, 1.0f);
  recordButton_->SetIcon(icon_);
  recordButton_->SetParent(this, -1, -1, 0);
  recordButton_->AddButton(true);
  // The button takes both mouse buttons; Update asks the cursor which one is down, left to start a
  // recording and right to close the strip.
  recordButton_->Button()->rightButton = true;
  recordButton_->Button()->sounds.on = false;
  // Has to name the image loaded above, because SetIcon compares against it to decide whether to
  // load again.
  iconPath_ = "gfx/menus/icon_record.png";

  recordTooltip_ = std::make_unique<ZelGuiTooltip>();
  recordTooltip_->AttachTo(recordButton_.get(), 320);
  recordTooltip_->AddTitle("Open Activity Recorder");
  recordTooltip_->AddText(
      "Save up to 30 seconds of activity from the currently-selected neuron(s) to an external .csv file.");
  PlaceTooltip(*recordTooltip_);

  const ZelColor grey{0.6f, 0.6f, 0.6f, 1};
  timeLabel_ = std::make_unique<ZelGuiShape>();
  timeLabel_->Init(0, 0, 80, 40, 0);
  timeLabel_->colour = kBarColour;
  timeText_ = timeLabel_->Make<ZelGuiLabel>();
  timeText_->Init("0:00", FontName::kBold, 0, 0);
  timeText_->colour = grey;
  timeLabel_->SetLabel(timeText_);
  timeLabel_->SetParent(recordButton_.get(), 3, -1, 0);
  timeLabel_->fade.transition = 1;
  timeLabel_->fade.slide = Vector2{-200, 0};
  timeLabel_->fade.speed = 0.3f;
  timeLabel_->HideNow();

  fileButton_ = std::make_unique<ZelGuiShape>();
  fileButton_->Init(0, 0, 400, 40, 0);
  fileButton_->colour = kBarColour;
  fileText_ = fileButton_->Make<ZelGuiLabel>();
  fileText_->Init("file.csv", FontName::kSmall, 0, 0);
  fileText_->colour = grey;
  fileButton_->SetLabel(fileText_);
  fileText_->SetAnchor(-1, 2, 0);
  auto* folder = fileButton_->Make<ZelGuiGraphic>();
  folder->Init("gfx/menus/icon_folder.png", -20, 0, 1.0f);
  fileButton_->secondIcon = folder;
  folder->SetParent(fileButton_.get(), 3, 2, 0);
  folder->centred = true;
  fileButton_->AddButton(true);
  fileButton_->Button()->sounds.on = false;
  fileButton_->SetParent(recordButton_.get(), 3, -1, 0);
  fileButton_->fade.transition = 1;
  fileButton_->fade.slide = Vector2{-800, 0};
  fileButton_->fade.speed = 0.3f;
  fileButton_->HideNow();

  directoryTooltip_ = std::make_unique<ZelGuiTooltip>();
  directoryTooltip_->AttachTo(fileButton_.get(), 500);
  directoryTooltip_->AddTitle("Data Directory");
  directoryTooltip_->AddText("Choose the file directory for recordings.");
  // Kept so that SetDataDirectory can rewrite this line when the folder changes.
  directoryLine_ = directoryTooltip_->AddText(UserDataPath("recordings/"));
  PlaceTooltip(*directoryTooltip_);

  openSound_ = LoadSoundAsset("sfx/ui/OPEN_CASE_01.ogg");
  startSound_ = LoadSoundAsset("sfx/ui/CASSETTE_RATTLE_25.ogg");
  stopSound_ = LoadSoundAsset("sfx/ui/MECHANISM_04.ogg");
  directorySound_ = LoadSoundAsset("sfx/ui/LOAD_CASSETTE_02.ogg");
  tapeLoopSound_ = LoadSoundAsset("sfx/ui/TAPE_LOOP_02.ogg");

  // These two calls come last and in this order: the first writes into the tooltip built above,
  // and the second looks for a free name in the folder just set and shows it in fileText_.
  SetDataDirectory(UserDataPath("recordings/"));
  MakeFileName();
}

void NeuronRecordingPanel::SetIcon(const std::string& path, float scale) {
  if (icon_ == nullptr) return;
  // Update calls this every frame, so the image is set again only when the path differs; the scale
  // is cheap and is set regardless.
  if (path != iconPath_) icon_->SetImage(path);
  iconPath_ = path;
  icon_->SetScale(scale);
}

void NeuronRecordingPanel::Update(ZelCanvas& canvas) {
  ZelGuiShape::Update(canvas);
  const bool enabled = objects_.options != nullptr && objects_.options->GetBool("enable_recorder");
  if (enabled && source_.NeuronPanelsShown()) {
    SetShown(true);
  } else {
    // Hiding the strip also ends a running recording: Close goes through StopRecording, which
    // saves what was written so far. This branch runs on every update while hidden, which is
    // harmless because without a stream there is no sound, message or commit.
    SetShown(false);
    Close();
  }
  // Worked out anew each frame so that the strip follows a change of the GUI's height.
  position.y = GuiDeviceSize().y - kStripHeight;

  const bool overRecord = recordButton_->Button() && recordButton_->Button()->pointer.hover;
  const bool overFile = fileButton_->Button() && fileButton_->Button()->pointer.hover && fileButton_->IsVisible();
  recordTooltip_->SetShown(state_ != kRecording && overRecord);
  directoryTooltip_->SetShown(overFile);
  timeLabel_->Update(canvas);
  recordButton_->Update(canvas);
  fileButton_->Update(canvas);
  layout_.Note("record", *recordButton_, canvas);
  layout_.Note("file", *fileButton_, canvas);
  recordTooltip_->Update(canvas);
  directoryTooltip_->Update(canvas);

  const bool recordHit = recordButton_->Button() && recordButton_->Button()->pointer.hit && IsVisible();
  // Set before the switch and on every update, so it is cleared again on the next one and covers a
  // right press whatever state the strip is in.
  tookRightPress_ = recordHit && MouseButton(objects_, true).hit;
  switch (state_) {
    case kClosed:
      SetIcon("gfx/menus/icon_record.png", 1.0f);
      if (recordHit) Open();
      break;
    case kReady:
      SetIcon("gfx/menus/icon_play.png", 0.66f);
      if (recordHit) {
        // A right click closes the strip and a left click starts recording. The right button is
        // asked first, so it wins when both are down.
        if (MouseButton(objects_, true).down) {
          Close();
        } else if (MouseButton(objects_, false).down) {
          StartRecording();
        }
      } else {
        // The editor's tools change the selection after this update in the
        // same frame (a click selects on its release), so a name made on the
        // click alone would lag one click behind what the traces show.
        if (Pressed(MouseButton(objects_, false)) || Pressed(MouseButton(objects_, true)) || SelectionMoved()) {
          MakeFileName();
        }
        if (Pressed(MouseButton(objects_, true))) trackedBranch_ = nullptr;
        if (fileButton_->Button() && fileButton_->Button()->pointer.hit && fileButton_->IsVisible()) ChooseDirectory();
      }
      break;
    case kRecording: {
      SetIcon("gfx/menus/icon_stop_square.png", 0.66f);
      // Whole seconds since the start, held to 0..30: 7900 ms gives 7, shown as 0:07, and 12345 ms
      // gives 12, shown as 0:12.
      const int64_t seconds = std::clamp<int64_t>((NowMs(objects_) - startTime_) / 1000, 0, kMaxSeconds);
      timeText_->SetText("0:" + std::string(seconds < 10 ? "0" : "") + std::to_string(seconds));
      AppendSamples();
      // AppendSamples may already have ended the recording, through a write failure, the size
      // limit or the loss of all tracked biobits, so the state is checked again. Since it runs
      // first, the frame that reaches the limit is still written.
      if (state_ == kRecording && (seconds >= kMaxSeconds || recordHit)) StopRecording();
      break;
    }
    default: break;
  }
  if ((overRecord || overFile) && objects_.cursor != nullptr && IsVisible()) objects_.cursor->MarkUsed();
}

void NeuronRecordingPanel::DrawAll(DrawLayer& layer) {
  ZelGuiShape::DrawAll(layer);
  timeLabel_->DrawAll(layer);
  fileButton_->DrawAll(layer);
  recordButton_->DrawAll(layer);
}

void NeuronRecordingPanel::Render(ZelCanvas& canvas) {
  if (DrawLayer* hud = canvas.FindLayer("hud")) DrawAll(*hud);
  if (DrawLayer* tips = canvas.FindLayer("tooltips")) {
    recordTooltip_->DrawAll(*tips);
    directoryTooltip_->DrawAll(*tips);
  }
}

void NeuronRecordingPanel::Open() {
  state_ = kReady;
  PlaySampleInGroup(openSound_, "gui", false, false, 0.25f);
  if (ZelGuiLabel* title = recordTooltip_->GetFirstLine()) title->SetText("Start Recording");
  // While the strip is closed Update does not follow the selection, so the tracked biobits are
  // taken afresh here.
  MakeFileName();
  timeLabel_->HideNow();
  fileButton_->SetShown(true);
}

void NeuronRecordingPanel::Close() {
  // Has to come first: StopRecording sets the state to ready and shows the file button, and the
  // lines below override both.
  StopRecording();
  state_ = kClosed;
  if (ZelGuiLabel* title = recordTooltip_->GetFirstLine()) title->SetText("Open Activity Recorder");
  timeLabel_->HideNow();
  fileButton_->HideNow();
}

Branch* NeuronRecordingPanel::LiveTrackedBranch() const {
  // The stored pointer may be stale, so it is handed to the source for checking and not
  // dereferenced until the source confirms it.
  return trackedBranch_ != nullptr && source_.IsLiveBranch(trackedBranch_) ? trackedBranch_ : nullptr;
}

void NeuronRecordingPanel::StartRecording() {
  // A second start while recording is ignored; otherwise the open stream would be replaced without
  // being committed.
  if (dataDirectory_.empty() || fileName_.empty() || state_ == kRecording) return;
  state_ = kRecording;
  // Shown in either case below: never the last recording's length.
  timeText_->SetText("0:00");
  PlaySampleInGroup(startSound_, "gui", false, false, 0.5f);
  recordButton_->colour = kRecordingColour;
  icon_->colour = ZelColor{0, 0, 0, 1};
  // The number is looked for again: the folder may have changed since.
  fileName_ = RecordingFormat::FreeFileName(dataDirectory_, stem_);
  ShowFileName();
  const std::string path = dataDirectory_ + fileName_;
  stream_ = std::make_unique<Files::TempFileWriter>();
  // The temporary file is created inside this folder, so the folder has to exist first.
  Files::CreateFolders(dataDirectory_);
  if (stream_->Create(dataDirectory_)) {
    Log("Started neuron recording.");
    // The time display and the seconds column of the rows both count from this moment.
    startTime_ = NowMs(objects_);
    PlaySampleInGroup(tapeLoopSound_, "gui", true, false, 0.25f);
    // Fixed for the whole file: if the branch dies during the recording, the rows keep their
    // motion columns and so still match the header.
    headerPart_ = !trackedPartLabel_.empty() && trackedBranch_ != nullptr;
    WriteLine(RecordingFormat::HeaderLine(trackedLabels_, headerPart_ ? std::optional(trackedPartLabel_) : std::nullopt,
                                          RecordingFormat::LineEnd(objects_.logger)));
  } else {
    stream_.reset();
    source_.ShowText("Could not create file '" + path + "'");
    Log("ERROR in creating file '" + path + "'");
    // Ready again with the folder button in reach: another folder is the way out.
    StopRecording();
    return;
  }
  timeLabel_->SetShown(true);
  fileButton_->HideNow();
}

// Returns false once the recording has ended, in which case stream_ is already null and the caller
// must stop writing.
bool NeuronRecordingPanel::WriteLine(const std::string& line) {
  if (!stream_) return false;
  // Checked before writing, so the file does not grow past the limit. A line that lands exactly on
  // it is still written; one that would pass it is left out, and the recording is saved as it
  // stands.
  if (stream_->Size() + line.size() > RecordingFormat::kMaxBytes) {
    StopRecording();
    return false;
  }
  if (stream_->Write(line)) return true;
  FailWrite(dataDirectory_ + fileName_, stream_->Reason());
  return false;
}

void NeuronRecordingPanel::FailWrite(const std::string& path, const std::string& reason) {
  // The path and reason may live in the stream: read them before it goes.
  const std::string text = "Recording not saved: could not write '" + path + "' (" + reason + ")";
  if (stream_) stream_->Discard();
  // The stream has to be gone before StopRecording runs below. With it still set, StopRecording
  // would try to commit again and could end up back here.
  stream_.reset();
  // Ends the tape loop here, because StopRecording stops the sounds only when it finds an open
  // stream.
  StopSoundGroup("gui");
  source_.ShowText(text);
  Log("ERROR: " + text);
  StopRecording();
}

void NeuronRecordingPanel::AppendSamples() {
  if (!stream_) {
    Log("ERROR in neuron recording; could not append new data.");
    StopRecording();
    return;
  }
  std::vector<Biobit*> live;
  // Biobits are found by id every frame because they can die during a recording. A dead one stays
  // in the list as null to hold its column: with ids 4, 7 and 9 and 7 gone, the rows hold a value,
  // a blank and a value.
  for (int id : trackedBiobits_) live.push_back(source_.FindBiobit(id));
  const auto first = std::find_if(live.begin(), live.end(), [](Biobit* b) { return b != nullptr; });
  // Nothing left to follow: what was recorded is kept.
  if (first == live.end()) {
    StopRecording();
    return;
  }
  // The first living biobit sets how many rows this frame gets; one with a shorter history leaves
  // blanks in the rows it cannot fill.
  const size_t n = (*first)->VoltageHistory().size();
  // Also keeps the division by n below from dividing by zero.
  if (n == 0) return;
  const float d = FrameMs();
  const int64_t t = NowMs(objects_);
  // The samples are spread evenly over the frame that ends now. With a start at 5000, t = 5016, d
  // = 16 and n = 4, the frame begins at 5000, the step is 4, and the rows are stamped 0, 0.004,
  // 0.008 and 0.012 seconds.
  const int64_t frameStart = ToInt64Checked(static_cast<double>(t) - d);
  const int64_t step = ToInt64Checked(d / static_cast<float>(n));
  std::optional<RecordingFormat::PartMotion> motion;
  // Read once per frame, so the rows of one frame share the same speed and turning rate.
  if (Branch* branch = LiveTrackedBranch(); branch != nullptr && branch->body != nullptr) {
    motion =
        RecordingFormat::PartMotion{branch->body->GetLinearVelocity().Length(), branch->body->GetAngularVelocity()};
  }
  std::vector<std::optional<float>> voltages(live.size());
  for (size_t i = 0; i < n; ++i) {
    const float seconds = static_cast<float>(frameStart + static_cast<int64_t>(i) * step - startTime_) / 1000.0f;
    for (size_t k = 0; k < live.size(); ++k) {
      voltages[k] = live[k] != nullptr && i < live[k]->VoltageHistory().size()
                        ? std::optional(live[k]->VoltageHistory()[i])
                        : std::nullopt;
    }
    const std::string lineEnd = RecordingFormat::LineEnd(objects_.logger);
    // After a failed write the stream is gone and the strip is reset, so the rest of the frame is
    // dropped.
    if (!WriteLine(RecordingFormat::RowLine(seconds, voltages, headerPart_, motion, lineEnd))) return;
  }
}

// Can be called in any state: without an open stream it just puts the strip back to its ready
// look, which StartRecording and FailWrite rely on after a failure.
void NeuronRecordingPanel::StopRecording() {
  state_ = kReady;
  recordButton_->colour = kBarColour;
  icon_->colour = ZelColor{1, 1, 1, icon_->colour.alpha};
  if (stream_) {
    StopSoundGroup("gui");
    PlaySampleInGroup(stopSound_, "gui", false, false, 0.5f);
    // Never over another file: a name taken meanwhile gets the next number.
    bool saved = stream_->Commit(dataDirectory_ + fileName_);
    for (int tries = 0; !saved && stream_->TargetTaken() && tries < 100; ++tries) {
      fileName_ = RecordingFormat::FreeFileName(dataDirectory_, stem_);
      saved = stream_->Commit(dataDirectory_ + fileName_);
    }
    if (!saved) {
      // FailWrite drops the stream and calls StopRecording again. That inner call finds no stream
      // and resets the strip, so this one returns at once.
      FailWrite(dataDirectory_ + fileName_, stream_->Reason().empty() ? "file exists" : stream_->Reason());
      return;
    }
    // The name may have moved to another number in the loop above.
    ShowFileName();
    source_.ShowText("Saved '" + fileName_ + "'");
    Log("Closing recording file stream.");
    stream_.reset();
  }
  timeLabel_->HideNow();
  fileButton_->SetShown(true);
}

void NeuronRecordingPanel::MakeFileName() {
  Log("generating file name");
  // Ids and labels are filled side by side, so the same index means the same biobit in both, and
  // their order becomes the column order.
  trackedBiobits_.clear();
  trackedLabels_.clear();
  const std::vector<Biobit*> selection = source_.SelectedBiobits();
  if (!selection.empty()) {
    for (Biobit* biobit : selection) {
      trackedBiobits_.push_back(biobit->Id());
      trackedLabels_.push_back(ColumnOf(*biobit));
    }
    if (Branch* picked = source_.LimbToolBranch();
        picked != nullptr && picked->limb != nullptr && !picked->limb->branches.empty()) {
      // The limb's first branch is tracked, whichever of its branches was picked. With nothing
      // picked in the limb tool, the earlier branch stays tracked as long as it is live.
      trackedBranch_ = picked->limb->branches.front();
      trackedPartLabel_ = RecordingFormat::PartLabel(picked->limb->name);
    }
    const bool part = LiveTrackedBranch() != nullptr;
    if (!part) trackedBranch_ = nullptr;
    stem_ = RecordingFormat::NameStem(trackedLabels_, part ? std::optional(trackedPartLabel_) : std::nullopt);
    fileName_ = RecordingFormat::FreeFileName(dataDirectory_, stem_);
  } else {
    stem_.clear();
    fileName_ = RecordingFormat::kDefaultName;
  }
  ShowFileName();
}

// Compares ids position by position, so a mere change of order counts too: 4, 7 against 7, 4 is a
// move, because the columns would swap.
bool NeuronRecordingPanel::SelectionMoved() const {
  const std::vector<Biobit*> selection = source_.SelectedBiobits();
  if (selection.size() != trackedBiobits_.size()) return true;
  for (size_t i = 0; i < selection.size(); ++i) {
    if (selection[i]->Id() != trackedBiobits_[i]) return true;
  }
  return false;
}

void NeuronRecordingPanel::ShowFileName() {
  if (fileText_ == nullptr) return;
  fileText_->SetText(fileName_);
  fileText_->MeasureSize();
  // Fits the file button to the name and the strip to its three parts. A name 100 wide is placed
  // at x = 64 and gives a button of 154; with the time label at 80 and the record button at 90,
  // the strip becomes 324 wide.
  fileText_->position.x = fileText_->size.x / 2 + 14;
  fileButton_->size.x = fileText_->size.x + 14 + 40;
  size.x = timeLabel_->size.x + recordButton_->size.x + fileButton_->size.x;
}

void NeuronRecordingPanel::ChooseDirectory() {
  Log("Opening file requester, starting at: '" + dataDirectory_ + "'");
  const std::string folder = source_.PickFolder("Save data to directory:", dataDirectory_);
  // The game stands still while the player picks a folder, so the clock is ticked as soon as the
  // call returns.
  if (objects_.timeKeeper != nullptr) objects_.timeKeeper->Tick();
  PlaySampleInGroup(directorySound_, "gui", false, false, 0.25f);
  if (!folder.empty()) {
    Log("   Directory chosen : " + folder);
    SetDataDirectory(folder);
  } else {
    Log("   No directory chosen");
  }
}

void NeuronRecordingPanel::SetDataDirectory(const std::string& path) {
  std::string dir = path.empty() ? Files::AbsolutePath(UserDataPath("recordings/")) : path;
  // Brings the path to one form, since file paths are made by plain joining of folder and name:
  // C:\data\runs becomes C:/data/runs/.
  std::replace(dir.begin(), dir.end(), '\\', '/');
  if (dir.empty() || dir.back() != '/') dir += '/';
  dataDirectory_ = dir;
  source_.ShowText("Set data dir to '" + dataDirectory_ + "'");
  if (directoryLine_ != nullptr) {
    directoryLine_->SetText(dataDirectory_);
    directoryLine_->MeasureSize();
    // The tooltip grows with the path but keeps a minimum width: a line of 500 gives 524, a line
    // of 300 gives 400.
    directoryTooltip_->size.x = std::max(400.0f, directoryLine_->size.x + 24);
  }
  Log("Set target dir path: '" + dataDirectory_ + "'");
}
