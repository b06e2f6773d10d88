#pragma once
#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "app/sound/SoundAsset.h"
#include "gui/GuiList.h"
#include "gui/LayoutPrint.h"
#include "gui/widgets/ZelGuiShape.h"
#include "platform/files/TempFileWriter.h"

class Biobit;
class Branch;
class ZelGuiGraphic;
class ZelGuiLabel;
class ZelGuiTooltip;
struct SharedObjects;

// What the recorder reads from the brain editor around it.
class IRecorderSource {
 public:
  virtual ~IRecorderSource() = default;
  // The selected biobits that still live, in selection order.
  virtual std::vector<Biobit*> SelectedBiobits() const = 0;
  // The live biobit with that id, or none.
  virtual Biobit* FindBiobit(int id) const = 0;
  // The branch the body editor's limb tool has selected, or none.
  virtual Branch* LimbToolBranch() const = 0;
  // The branch still belongs to the player creature.
  virtual bool IsLiveBranch(const Branch* branch) const = 0;
  // The neuron detail panel or the multi-trace panel shows.
  virtual bool NeuronPanelsShown() const = 0;
  // A short message on the level's HUD.
  virtual void ShowText(const std::string& text) = 0;
  // The folder the player picks, "" when cancelled; the game waits for it.
  virtual std::string PickFolder(const std::string& title, const std::string& start) = 0;
};

// The activity recorder of the brain editor: a strip at the lower left
// that saves up to 30 seconds of the selected biobits' voltages (and the
// speed and turning rate of one body part) to a CSV file in a folder the
// player chooses. A recording is written under a temporary name and gets
// its real name when it stops, so no earlier recording is ever replaced.
class NeuronRecordingPanel : public ZelGuiShape {
 public:
  enum State { kClosed = 0, kReady = 1, kRecording = 2 };
  static constexpr int kMaxSeconds = 30;

  // It reads the clock, the cursor and the settings (enable_recorder) of
  // `objects` when used.
  NeuronRecordingPanel(IRecorderSource& source, const SharedObjects& objects);
  ~NeuronRecordingPanel() override;

  // Built at the lower left, joined to the list when one is given (the
  // caller hides it).
  static std::unique_ptr<NeuronRecordingPanel> Create(IRecorderSource& source, GuiList* guiList,
                                                      const SharedObjects& objects);
  void Build(int y, GuiList* guiList);
  void Update(ZelCanvas& canvas) override;
  // The strip and its buttons.
  void DrawAll(DrawLayer& layer) override;
  // The strip on "hud", its tooltips on "tooltips".
  void Render(ZelCanvas& canvas);

  void Open();
  void Close();
  void StartRecording();
  void StopRecording();
  void AppendSamples();
  void MakeFileName();
  void ChooseDirectory();
  void SetDataDirectory(const std::string& path);

  int GetState() const { return state_; }
  // The recording's file name (numbered free in the folder) and its folder.
  const std::string& FileName() const { return fileName_; }
  const std::string& DataDirectory() const { return dataDirectory_; }
  // The body part whose speed and turning are recorded, or none.
  Branch* TrackedBranch() const { return trackedBranch_; }
  // A recording's file is open.
  bool IsWriting() const { return stream_ != nullptr; }
  // The game ends: what was recorded so far gets its name, quietly (no
  // sound, no message), under the next free number when the name was taken.
  void KeepAtExit();
  // The strip's time display.
  ZelGuiShape* TimeLabel() const { return timeLabel_.get(); }
  // The record button took this update's right press as its own click, so
  // the brain editor must not read it as a cancel as well.
  bool TookRightPress() const { return tookRightPress_; }

 private:
  void SetIcon(const std::string& path, float scale);
  void ShowFileName();
  // The editor's selection is no longer the tracked biobits.
  bool SelectionMoved() const;
  // Gives up the recording: the temporary file goes, the player is told.
  void FailWrite(const std::string& path, const std::string& reason);
  bool WriteLine(const std::string& line);
  Branch* LiveTrackedBranch() const;

  IRecorderSource& source_;
  const SharedObjects& objects_;
  std::unique_ptr<ZelGuiShape> recordButton_;
  std::unique_ptr<ZelGuiTooltip> recordTooltip_;
  std::unique_ptr<ZelGuiShape> timeLabel_;
  std::unique_ptr<ZelGuiShape> fileButton_;
  std::unique_ptr<ZelGuiTooltip> directoryTooltip_;
  LayoutPrint layout_{"recorder"};  // where the buttons stand, for drivers of real input
  SoundRef openSound_, startSound_, stopSound_, directorySound_, tapeLoopSound_;
  std::string dataDirectory_;
  std::vector<int> trackedBiobits_;         // ids, in selection order
  std::vector<std::string> trackedLabels_;  // their column labels when tracked
  std::string fileName_;
  Branch* trackedBranch_ = nullptr;  // checked with the source before each use
  std::string trackedPartLabel_;
  int state_ = kClosed;
  bool tookRightPress_ = false;
  std::unique_ptr<Files::TempFileWriter> stream_;
  int64_t startTime_ = 0;
  ZelGuiGraphic* icon_ = nullptr;
  ZelGuiLabel* timeText_ = nullptr;
  ZelGuiLabel* fileText_ = nullptr;
  ZelGuiLabel* directoryLine_ = nullptr;
  std::string stem_;         // the file name before its number
  bool headerPart_ = false;  // the open file has velocity columns
  std::string iconPath_;
};
