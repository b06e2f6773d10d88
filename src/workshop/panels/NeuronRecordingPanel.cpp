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
constexpr int kStripHeight = 190 + 40;

// Tooltips sit above their element on "tooltips".
void PlaceTooltip(ZelGuiTooltip& tooltip) {
  tooltip.SetMargin(20);
  tooltip.layerName = "tooltips";
  tooltip.HideNow();
}

int64_t NowMs() { return Shared().timeKeeper != nullptr ? Shared().timeKeeper->clock : 0; }

InputButton NoButton() { return {}; }

const InputButton& MouseButton(bool right) {
  static const InputButton none = NoButton();
  if (Shared().cursor == nullptr) return none;
  return right ? Shared().cursor->right : Shared().cursor->left;
}

bool Pressed(const InputButton& b) { return b.hit || b.released; }

std::string ColumnOf(const Biobit& biobit) {
  return RecordingFormat::ColumnLabel(biobit.name, biobit.cell != nullptr ? biobit.cell->GetShortName(false) : "");
}

}  // namespace

NeuronRecordingPanel::NeuronRecordingPanel(IRecorderSource& source) : source_(source) {}

NeuronRecordingPanel::~NeuronRecordingPanel() {
  // The game going away keeps what was recorded, quietly.
  for (int tries = 0; stream && tries < 100; ++tries) {
    if (stream->Commit(dataDirectory + fileName) || !stream->TargetTaken()) break;
    fileName = RecordingFormat::FreeFileName(dataDirectory, stem_);
  }
}

std::unique_ptr<NeuronRecordingPanel> NeuronRecordingPanel::Create(IRecorderSource& source, GuiList* guiList) {
  auto panel = std::make_unique<NeuronRecordingPanel>(source);
  panel->Build(static_cast<int>(GuiDeviceSize().y) - kStripHeight, guiList);
  return panel;
}

void NeuronRecordingPanel::Build(int y, GuiList* guiList) {
  Init(0, y, 90, 40, 0, guiList);
  colour = ZelColor{0, 0, 0, 0};
  AddButton(false);
  button->soundsOn = false;
  button->passive = true;

  recordButton = std::make_unique<ZelGuiShape>();
  recordButton->Init(0, 0, 90, 40, 0);
  recordButton->colour = kBarColour;
  icon_ = recordButton->Make<ZelGuiGraphic>();
  icon_->Init("gfx/menus/icon_record.png", 0, 0, 1.0f);
  recordButton->SetIcon(icon_);
  recordButton->SetParent(this, -1, -1, 0);
  recordButton->AddButton(true);
  recordButton->button->rightButton = true;
  recordButton->button->soundsOn = false;
  iconPath_ = "gfx/menus/icon_record.png";

  recordTooltip = std::make_unique<ZelGuiTooltip>();
  recordTooltip->AttachTo(recordButton.get(), 320);
  recordTooltip->AddTitle("Open Activity Recorder");
  recordTooltip->AddText(
      "Save up to 30 seconds of activity from the currently-selected neuron(s) to an external .csv file.");
  PlaceTooltip(*recordTooltip);

  const ZelColor grey{0.6f, 0.6f, 0.6f, 1};
  timeLabel = std::make_unique<ZelGuiShape>();
  timeLabel->Init(0, 0, 80, 40, 0);
  timeLabel->colour = kBarColour;
  timeText_ = timeLabel->Make<ZelGuiLabel>();
  timeText_->Init("0:00", FontName::kBold, 0, 0);
  timeText_->colour = grey;
  timeLabel->SetLabel(timeText_);
  timeLabel->SetParent(recordButton.get(), 3, -1, 0);
  timeLabel->transition = 1;
  timeLabel->slideVector = Vector2{-200, 0};
  timeLabel->fadeSpeed = 0.3f;
  timeLabel->HideNow();

  fileButton = std::make_unique<ZelGuiShape>();
  fileButton->Init(0, 0, 400, 40, 0);
  fileButton->colour = kBarColour;
  fileText_ = fileButton->Make<ZelGuiLabel>();
  fileText_->Init("file.csv", FontName::kSmall, 0, 0);
  fileText_->colour = grey;
  fileButton->SetLabel(fileText_);
  fileText_->SetAnchor(-1, 2, 0);
  auto* folder = fileButton->Make<ZelGuiGraphic>();
  folder->Init("gfx/menus/icon_folder.png", -20, 0, 1.0f);
  fileButton->secondIcon = folder;
  folder->SetParent(fileButton.get(), 3, 2, 0);
  folder->centred = true;
  fileButton->AddButton(true);
  fileButton->button->soundsOn = false;
  fileButton->SetParent(recordButton.get(), 3, -1, 0);
  fileButton->transition = 1;
  fileButton->slideVector = Vector2{-800, 0};
  fileButton->fadeSpeed = 0.3f;
  fileButton->HideNow();

  directoryTooltip = std::make_unique<ZelGuiTooltip>();
  directoryTooltip->AttachTo(fileButton.get(), 500);
  directoryTooltip->AddTitle("Data Directory");
  directoryTooltip->AddText("Choose the file directory for recordings.");
  directoryLine_ = directoryTooltip->AddText(UserDataPath("recordings/"));
  PlaceTooltip(*directoryTooltip);

  openSound = LoadSoundAsset("sfx/ui/OPEN_CASE_01.ogg");
  startSound = LoadSoundAsset("sfx/ui/CASSETTE_RATTLE_25.ogg");
  stopSound = LoadSoundAsset("sfx/ui/MECHANISM_04.ogg");
  directorySound = LoadSoundAsset("sfx/ui/LOAD_CASSETTE_02.ogg");
  tapeLoopSound = LoadSoundAsset("sfx/ui/TAPE_LOOP_02.ogg");

  SetDataDirectory(UserDataPath("recordings/"));
  MakeFileName();
}

void NeuronRecordingPanel::SetIcon(const std::string& path, float scale) {
  if (icon_ == nullptr) return;
  if (path != iconPath_) icon_->SetImage(path);
  iconPath_ = path;
  icon_->SetScale(scale);
}

void NeuronRecordingPanel::Update(ZelCanvas& canvas) {
  ZelGuiShape::Update(canvas);
  const bool enabled = Shared().options != nullptr && Shared().options->GetBool("enable_recorder");
  if (enabled && source_.NeuronPanelsShown()) {
    shown = true;
  } else {
    shown = false;
    Close();
  }
  position.y = GuiDeviceSize().y - kStripHeight;

  const bool overRecord = recordButton->button && recordButton->button->hover;
  const bool overFile = fileButton->button && fileButton->button->hover && fileButton->IsVisible();
  recordTooltip->shown = state != kRecording && overRecord;
  directoryTooltip->shown = overFile;
  timeLabel->Update(canvas);
  recordButton->Update(canvas);
  fileButton->Update(canvas);
  recordTooltip->Update(canvas);
  directoryTooltip->Update(canvas);

  const bool recordHit = recordButton->button && recordButton->button->hit && IsVisible();
  switch (state) {
    case kClosed:
      SetIcon("gfx/menus/icon_record.png", 1.0f);
      if (recordHit) Open();
      break;
    case kReady:
      SetIcon("gfx/menus/icon_play.png", 0.66f);
      if (recordHit) {
        if (MouseButton(true).down) {
          Close();
        } else if (MouseButton(false).down) {
          StartRecording();
        }
      } else {
        if (Pressed(MouseButton(false)) || Pressed(MouseButton(true))) MakeFileName();
        if (Pressed(MouseButton(true))) trackedBranch = nullptr;
        if (fileButton->button && fileButton->button->hit && fileButton->IsVisible()) ChooseDirectory();
      }
      break;
    case kRecording: {
      SetIcon("gfx/menus/icon_stop_square.png", 0.66f);
      const int64_t seconds = std::clamp<int64_t>((NowMs() - startTime) / 1000, 0, kMaxSeconds);
      timeText_->SetText("0:" + std::string(seconds < 10 ? "0" : "") + std::to_string(seconds));
      AppendSamples();
      if (state == kRecording && (seconds >= kMaxSeconds || recordHit)) StopRecording();
      break;
    }
    default: break;
  }
  if ((overRecord || overFile) && Shared().cursor != nullptr && IsVisible()) Shared().cursor->MarkUsed();
}

void NeuronRecordingPanel::DrawAll(DrawLayer& layer) {
  ZelGuiShape::DrawAll(layer);
  timeLabel->DrawAll(layer);
  fileButton->DrawAll(layer);
  recordButton->DrawAll(layer);
}

void NeuronRecordingPanel::Render(ZelCanvas& canvas) {
  if (DrawLayer* hud = canvas.FindLayer("hud")) DrawAll(*hud);
  if (DrawLayer* tips = canvas.FindLayer("tooltips")) {
    recordTooltip->DrawAll(*tips);
    directoryTooltip->DrawAll(*tips);
  }
}

void NeuronRecordingPanel::Open() {
  state = kReady;
  PlaySampleInGroup(openSound, "gui", false, false, 0.25f);
  if (ZelGuiLabel* title = recordTooltip->GetFirstLine()) title->SetText("Start Recording");
  MakeFileName();
  timeLabel->HideNow();
  fileButton->shown = true;
}

void NeuronRecordingPanel::Close() {
  StopRecording();
  state = kClosed;
  if (ZelGuiLabel* title = recordTooltip->GetFirstLine()) title->SetText("Open Activity Recorder");
  timeLabel->HideNow();
  fileButton->HideNow();
}

Branch* NeuronRecordingPanel::LiveTrackedBranch() const {
  return trackedBranch != nullptr && source_.IsLiveBranch(trackedBranch) ? trackedBranch : nullptr;
}

void NeuronRecordingPanel::StartRecording() {
  if (dataDirectory.empty() || fileName.empty() || state == kRecording) return;
  state = kRecording;
  PlaySampleInGroup(startSound, "gui", false, false, 0.5f);
  recordButton->colour = kRecordingColour;
  icon_->colour = ZelColor{0, 0, 0, 1};
  // The number is looked for again: the folder may have changed since.
  fileName = RecordingFormat::FreeFileName(dataDirectory, stem_);
  ShowFileName();
  const std::string path = dataDirectory + fileName;
  stream = std::make_unique<Files::TempFileWriter>();
  Files::CreateFolders(dataDirectory);
  if (stream->Create(dataDirectory)) {
    Log("Started neuron recording.");
    startTime = NowMs();
    PlaySampleInGroup(tapeLoopSound, "gui", true, false, 0.25f);
    headerPart_ = !trackedPartLabel.empty() && trackedBranch != nullptr;
    WriteLine(RecordingFormat::HeaderLine(trackedLabels, headerPart_ ? std::optional(trackedPartLabel) : std::nullopt));
  } else {
    stream.reset();
    source_.ShowText("Could not create file '" + path + "'");
    Log("ERROR in creating file '" + path + "'");
    StopRecording();
  }
  timeLabel->shown = true;
  fileButton->HideNow();
}

bool NeuronRecordingPanel::WriteLine(const std::string& line) {
  if (!stream) return false;
  if (stream->Size() + line.size() > RecordingFormat::kMaxBytes) {
    StopRecording();
    return false;
  }
  if (stream->Write(line)) return true;
  FailWrite(dataDirectory + fileName, stream->Reason());
  return false;
}

void NeuronRecordingPanel::FailWrite(const std::string& path, const std::string& reason) {
  // The path and reason may live in the stream: read them before it goes.
  const std::string text = "Recording not saved: could not write '" + path + "' (" + reason + ")";
  if (stream) stream->Discard();
  stream.reset();
  StopSoundGroup("gui");
  source_.ShowText(text);
  Log("ERROR: " + text);
  StopRecording();
}

void NeuronRecordingPanel::AppendSamples() {
  if (!stream) {
    Log("ERROR in neuron recording; could not append new data.");
    StopRecording();
    return;
  }
  std::vector<Biobit*> live;
  for (int id : trackedBiobits) live.push_back(source_.FindBiobit(id));
  const auto first = std::find_if(live.begin(), live.end(), [](Biobit* b) { return b != nullptr; });
  // Nothing left to follow: what was recorded is kept.
  if (first == live.end()) {
    StopRecording();
    return;
  }
  const size_t n = (*first)->voltageHistory.size();
  if (n == 0) return;
  const float d = FrameMs();
  const int64_t t = NowMs();
  const int64_t frameStart = ToInt64Checked(static_cast<double>(t) - d);
  const int64_t step = ToInt64Checked(d / static_cast<float>(n));
  std::optional<RecordingFormat::PartMotion> motion;
  if (Branch* branch = LiveTrackedBranch(); branch != nullptr && branch->body != nullptr) {
    motion =
        RecordingFormat::PartMotion{branch->body->GetLinearVelocity().Length(), branch->body->GetAngularVelocity()};
  }
  std::vector<std::optional<float>> voltages(live.size());
  for (size_t i = 0; i < n; ++i) {
    const float seconds = static_cast<float>(frameStart + static_cast<int64_t>(i) * step - startTime) / 1000.0f;
    for (size_t k = 0; k < live.size(); ++k) {
      voltages[k] = live[k] != nullptr && i < live[k]->voltageHistory.size() ? std::optional(live[k]->voltageHistory[i])
                                                                             : std::nullopt;
    }
    if (!WriteLine(RecordingFormat::RowLine(seconds, voltages, headerPart_, motion))) return;
  }
}

void NeuronRecordingPanel::StopRecording() {
  state = kReady;
  recordButton->colour = kBarColour;
  icon_->colour = ZelColor{1, 1, 1, icon_->colour.alpha};
  if (stream) {
    StopSoundGroup("gui");
    PlaySampleInGroup(stopSound, "gui", false, false, 0.5f);
    // Never over another file: a name taken meanwhile gets the next number.
    bool saved = stream->Commit(dataDirectory + fileName);
    for (int tries = 0; !saved && stream->TargetTaken() && tries < 100; ++tries) {
      fileName = RecordingFormat::FreeFileName(dataDirectory, stem_);
      saved = stream->Commit(dataDirectory + fileName);
    }
    if (!saved) {
      FailWrite(dataDirectory + fileName, stream->Reason().empty() ? "file exists" : stream->Reason());
      return;
    }
    ShowFileName();
    source_.ShowText("Saved '" + fileName + "'");
    Log("Closing recording file stream.");
    stream.reset();
  }
  timeLabel->HideNow();
  fileButton->shown = true;
}

void NeuronRecordingPanel::MakeFileName() {
  Log("generating file name");
  trackedBiobits.clear();
  trackedLabels.clear();
  const std::vector<Biobit*> selection = source_.SelectedBiobits();
  if (!selection.empty()) {
    for (Biobit* biobit : selection) {
      trackedBiobits.push_back(biobit->id);
      trackedLabels.push_back(ColumnOf(*biobit));
    }
    if (Branch* picked = source_.LimbToolBranch();
        picked != nullptr && picked->limb != nullptr && !picked->limb->branches.empty()) {
      trackedBranch = picked->limb->branches.front();
      trackedPartLabel = RecordingFormat::PartLabel(picked->limb->name);
    }
    const bool part = LiveTrackedBranch() != nullptr;
    if (!part) trackedBranch = nullptr;
    stem_ = RecordingFormat::NameStem(trackedLabels, part ? std::optional(trackedPartLabel) : std::nullopt);
    fileName = RecordingFormat::FreeFileName(dataDirectory, stem_);
  } else {
    stem_.clear();
    fileName = RecordingFormat::kDefaultName;
  }
  ShowFileName();
}

void NeuronRecordingPanel::ShowFileName() {
  if (fileText_ == nullptr) return;
  fileText_->SetText(fileName);
  fileText_->MeasureSize();
  fileText_->position.x = fileText_->size.x / 2 + 14;
  fileButton->size.x = fileText_->size.x + 14 + 40;
  size.x = timeLabel->size.x + recordButton->size.x + fileButton->size.x;
}

void NeuronRecordingPanel::ChooseDirectory() {
  Log("Opening file requester, starting at: '" + dataDirectory + "'");
  const std::string folder = source_.PickFolder("Save data to directory:", dataDirectory);
  if (Shared().timeKeeper != nullptr) Shared().timeKeeper->Tick();
  PlaySampleInGroup(directorySound, "gui", false, false, 0.25f);
  if (!folder.empty()) {
    Log("   Directory chosen : " + folder);
    SetDataDirectory(folder);
  } else {
    Log("   No directory chosen");
  }
}

void NeuronRecordingPanel::SetDataDirectory(const std::string& path) {
  std::string dir = path.empty() ? Files::AbsolutePath(UserDataPath("recordings/")) : path;
  std::replace(dir.begin(), dir.end(), '\\', '/');
  if (dir.empty() || dir.back() != '/') dir += '/';
  dataDirectory = dir;
  source_.ShowText("Set data dir to '" + dataDirectory + "'");
  if (directoryLine_ != nullptr) {
    directoryLine_->SetText(dataDirectory);
    directoryLine_->MeasureSize();
    directoryTooltip->size.x = std::max(400.0f, directoryLine_->size.x + 24);
  }
  Log("Set target dir path: '" + dataDirectory + "'");
}
