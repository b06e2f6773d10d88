/*
 * Drives a NeuronRecordingPanel through mouse clicks and direct calls, and checks its states, the
 * file names it picks and the CSV files it leaves on disc. FakeRecorderSource answers the panel's
 * questions about selection, biobits and branches from plain fields, so a test changes a field and
 * the panel sees it on its next update or call. History fixes the voltage samples, Frame runs one
 * update that can turn them into rows, and Lines reads a saved file back. Samples must be set
 * before the frame that should record them, and the recording stopped before its file is read.
 */
#include "workshop/panels/NeuronRecordingPanel.h"

#include <box2d/box2d.h>
#include <gtest/gtest.h>

#include <set>
#include <string>
#include <vector>

#include "app/Options.h"
#include "app/files/PrintLogger.h"
#include "app/files/UserData.h"
#include "app/SharedObjects.h"
#include "gui/widgets/ZelGuiLabel.h"
#include "body/limbs/Branch.h"
#include "body/limbs/Limb.h"
#include "platform/files/Files.h"
#include "support/TempDir.h"
#include "workshop/BrainEditorKit.h"
#include "workshop/RecordingFormat.h"
#include "support/BiobitTestAccess.h"

namespace {

// The brain editor as the recorder sees it, set by hand.
class FakeRecorderSource : public IRecorderSource {
 public:
  std::vector<Biobit*> SelectedBiobits() const override { return selection; }
  Biobit* FindBiobit(int id) const override {
    // Ids in gone are checked first, so a biobit can vanish for the panel while the object and its
    // entry in all stay valid for the test.
    if (gone.count(id) > 0) return nullptr;
    for (Biobit* b : all) {
      if (b->Id() == id) return b;
    }
    return nullptr;
  }
  Branch* LimbToolBranch() const override { return limbBranch; }
  bool IsLiveBranch(const Branch* branch) const override { return branch != nullptr && branch == liveBranch; }
  bool NeuronPanelsShown() const override { return panels; }
  void ShowText(const std::string& text) override { texts.push_back(text); }
  std::string PickFolder(const std::string&, const std::string& start) override {
    pickedFrom = start;
    return picked;
  }

  std::vector<Biobit*> selection;
  std::vector<Biobit*> all;
  std::set<int> gone;
  Branch* limbBranch = nullptr;
  Branch* liveBranch = nullptr;
  bool panels = true;
  std::vector<std::string> texts;
  std::string picked;
  std::string pickedFrom;
};

Polygon Square() {
  Polygon piece;
  piece.vertices = MakeSharedVertices({{-1, -1}, {1, -1}, {1, 1}, {-1, 1}});
  return piece;
}

class RecorderTest : public braintest::BrainEditorTest {
 protected:
  void SetUp() override {
    BrainEditorTest::SetUp();
    settings.SetDefaults(1024, 768);
    settings.SetBool("enable_recorder", true, false);
    shared.SetOptions(&settings);
    // Lines splits on this same pair of characters, so a different line end here would make it
    // find no rows.
    logger.lineEnd = "\r\n";
    shared.SetLogger(&logger);
    motor = Soma(T(0, 0, 0));
    sense = Soma(T(2, -1, -1));
    // Both names have five letters, which is as much of a name as a column label keeps, so Column
    // can build the expected label from the uncut name.
    motor->name = "motor";
    sense->name = "sense";
    source.all = {motor, sense};
    source.selection = {motor, sense};
    branch = BranchPoly::Create(&world, {0, 0}, 0, {Square()}, std::nullopt, std::nullopt);
    // Box2D ignores a velocity set on a static body, so the branch must be dynamic for the speeds
    // set later to reach the rows.
    branch->body->SetType(b2_dynamicBody);
    limb.name = "flipper";
    limb.branches = {branch.get()};
    branch->limb = &limb;
    // The branch counts as live from the start, but limbBranch stays null, so recordings have no
    // velocity columns until a test sets that field.
    source.liveBranch = branch.get();
    panel = NeuronRecordingPanel::Create(source, &list, shared.Objects());
    panel->SetDataDirectory(folder.Path());
  }
  void TearDown() override {
    // The panel goes first, while the source, list and branch it works with still exist. After
    // that shared lets go of the logger and settings, which are members of this fixture and die
    // with it.
    panel.reset();
    branch.reset();
    shared.SetLogger(nullptr);
    shared.SetOptions(nullptr);
    BrainEditorTest::TearDown();
  }

  void Frame() {
    Step([&] { UpdateGuiList(canvas, list); });
  }
  // Press and release over the record button, one update each.
  void ClickRecord(int button = 1) {
    // The y comes to 558. Its 768 is the height given to SetDefaults in SetUp, so the two must
    // change together.
    MoveMouse(45, 768 - 230 + 20);
    Press(button);
    Frame();
    Release(button);
    Frame();
  }
  std::string Column(Biobit* b) const { return b->name + "-" + b->GetCell()->GetShortName(false); }
  std::string File(const std::string& name) {
    auto bytes = Files::LoadBytes(folder / name);
    // A file that cannot be loaded gives a marker text instead of a failure, so a test can also
    // check that a name does not exist yet.
    return bytes ? std::string(bytes->begin(), bytes->end()) : "<missing>";
  }
  std::vector<std::string> Lines(const std::string& name) {
    std::vector<std::string> out;
    const std::string text = File(name);
    for (size_t at = 0; at < text.size();) {
      const size_t end = text.find("\r\n", at);
      // Text after the last line end is dropped, so a row cut off before its line end is missing
      // from the result and shows up as a wrong line count.
      if (end == std::string::npos) break;
      out.push_back(text.substr(at, end - at));
      at = end + 2;
    }
    return out;
  }
  void History(std::vector<float> a, std::vector<float> b) {
    BiobitTestAccess::SetVoltageHistory(*motor, std::move(a));
    BiobitTestAccess::SetVoltageHistory(*sense, std::move(b));
  }

  Options settings;
  PrintLogger logger;
  TempDir folder;
  b2World world{b2Vec2(0, 0)};
  Limb limb;
  std::unique_ptr<BranchPoly> branch;
  Biobit* motor = nullptr;
  Biobit* sense = nullptr;
  FakeRecorderSource source;
  GuiList list;
  std::unique_ptr<NeuronRecordingPanel> panel;
};

TEST_F(RecorderTest, AWholeRecordingThroughTheButton) {
  const std::string stem = Column(motor) + "_" + Column(sense) + "_";
  source.limbBranch = branch.get();
  // From closed, the first click only opens the panel and names the file. The limb tool's branch
  // adds the part to the name, with flipper cut to flip.
  ClickRecord();
  EXPECT_EQ(panel->GetState(), NeuronRecordingPanel::kReady);
  EXPECT_EQ(panel->FileName(), stem + "flip_1.csv");
  // Empty histories keep the frames of the starting click from adding rows, so the rows come from
  // the two frames stepped below.
  History({}, {});
  ClickRecord();  // starts on the press; the release names nothing while recording
  ASSERT_EQ(panel->GetState(), NeuronRecordingPanel::kRecording);
  branch->body->SetLinearVelocity({12.5f, 0});
  branch->body->SetAngularVelocity(-0.5f);
  History({-70.0f}, {-65.3f});
  Frame();                          // one sample, 32 ms after the start, from a 16 ms frame
  History({-70.0f, 1.0f}, {0.0f});  // the second biobit is one short
  Frame();
  EXPECT_TRUE(Files::ListFolder(folder.Path()).size() == 1 && File(stem + "flip_1.csv") == "<missing>")
      << "the file has its name only once saved";
  History({}, {});
  ClickRecord();
  ASSERT_EQ(panel->GetState(), NeuronRecordingPanel::kReady);
  // A frame's samples are spread evenly from the frame's start. The first frame ends at 32 ms and
  // lasts 16, so its one sample is at 16 ms; the next ends at 48 ms, so its two samples are at 32
  // and 40 ms. The missing second sample leaves an empty field, which keeps the velocities in
  // their columns.
  EXPECT_EQ(
      Lines(stem + "flip_1.csv"),
      (std::vector<std::string>{"time (sec)," + Column(motor) + " (mv)," + Column(sense) +
                                    " (mv),flip linear velocity,flip angular velocity,",
                                "0.016000000759959221,-70.0,-65.300003051757812,12.5,-0.5,",
                                "0.032000001519918442,-70.0,0.0,12.5,-0.5,", "0.039999999105930328,1.0,,12.5,-0.5,"}));
  EXPECT_EQ(source.texts.back(), "Saved '" + stem + "flip_1.csv'");
  // The release of the stopping click made the next name.
  EXPECT_EQ(panel->FileName(), stem + "flip_2.csv");
}

TEST_F(RecorderTest, NamesAreFoundAgainAndNeverReplaceAFile) {
  const std::string stem = Column(motor) + "_" + Column(sense) + "_";
  panel->Open();
  EXPECT_EQ(panel->FileName(), stem + "1.csv");
  // Made by someone else after the name was shown.
  ASSERT_TRUE(Files::SaveAtomic(folder / (stem + "1.csv"), "theirs"));
  ASSERT_TRUE(Files::CreateFolders(folder / (stem + "2.csv")));
  // Starting looks for a free name again: 1 is now a file and 2 a folder, and both count as taken,
  // so 3 is chosen.
  panel->StartRecording();
  EXPECT_EQ(panel->FileName(), stem + "3.csv");
  ASSERT_TRUE(Files::SaveAtomic(folder / (stem + "3.csv"), "theirs too"));
  // Saving checks once more. Number 3 was taken during the recording, so the data goes to 4 and
  // the other file keeps its content.
  panel->StopRecording();
  EXPECT_EQ(panel->FileName(), stem + "4.csv");
  EXPECT_EQ(File(stem + "1.csv"), "theirs");
  EXPECT_EQ(File(stem + "3.csv"), "theirs too");
  EXPECT_EQ(Lines(stem + "4.csv").size(), 1u);

  source.selection.clear();
  panel->MakeFileName();
  EXPECT_EQ(panel->FileName(), "neuron_data.csv");
}

TEST_F(RecorderTest, TheNameFollowsASelectionChangedAfterTheClick) {
  source.selection = {motor};
  panel->Open();
  ASSERT_EQ(panel->FileName(), Column(motor) + "_1.csv");
  // The brain editor selects on the release, after the recorder's update.
  source.selection = {motor, sense};
  // One update is enough for the waiting panel to notice the new selection and rename the file
  // from one biobit to two.
  Frame();
  EXPECT_EQ(panel->FileName(), Column(motor) + "_" + Column(sense) + "_1.csv");
  History({}, {});
  ClickRecord();
  ASSERT_EQ(panel->GetState(), NeuronRecordingPanel::kRecording);
  panel->StopRecording();
  const auto header = Lines(Column(motor) + "_" + Column(sense) + "_1.csv");
  ASSERT_EQ(header.size(), 1u);
  EXPECT_EQ(header[0], "time (sec)," + Column(motor) + " (mv)," + Column(sense) + " (mv),");
}

TEST_F(RecorderTest, ARightClickDropsTheBodyPart) {
  source.limbBranch = branch.get();
  panel->Open();
  ASSERT_NE(panel->TrackedBranch(), nullptr);
  // The right click lands away from the record button, so it is the click itself, not a button
  // press, that drops the branch.
  MoveMouse(500, 300);
  Press(2);
  Frame();
  Release(2);
  Frame();
  EXPECT_EQ(panel->TrackedBranch(), nullptr);
  // The limb tool still has its branch: the press on the button names nothing.
  History({}, {});
  ClickRecord();
  ASSERT_EQ(panel->GetState(), NeuronRecordingPanel::kRecording);
  panel->StopRecording();
  const auto header = Lines(panel->FileName());
  ASSERT_EQ(header.size(), 1u);
  // Without a tracked branch both velocity columns are left out of the header, rather than kept
  // with empty values.
  EXPECT_EQ(header[0].find("velocity"), std::string::npos) << header[0];
}

TEST_F(RecorderTest, StopsAtThirtySecondsAndWhenHidden) {
  panel->Open();
  History({}, {});
  panel->StartRecording();
  // The clock counts milliseconds and a frame adds 16. The first check falls at 29.016 s, still
  // recording, and the second at 30.032 s, past the limit.
  clock.now += 29000;
  Frame();
  EXPECT_EQ(panel->GetState(), NeuronRecordingPanel::kRecording);
  clock.now += 1000;
  Frame();
  EXPECT_EQ(panel->GetState(), NeuronRecordingPanel::kReady);
  EXPECT_EQ(panel->TimeLabel()->label->text, "0:30");
  EXPECT_EQ(Files::ListFolder(folder.Path()).size(), 1u);

  panel->MakeFileName();
  panel->StartRecording();
  // Turning the option off during a recording closes the panel on the next update, and what was
  // recorded is still saved as a second file.
  settings.SetBool("enable_recorder", false, false);
  Frame();
  EXPECT_EQ(panel->GetState(), NeuronRecordingPanel::kClosed);
  EXPECT_FALSE(panel->IsWriting());
  EXPECT_EQ(Files::ListFolder(folder.Path()).size(), 2u);
}

TEST_F(RecorderTest, RowsFollowTheFirstBiobitAliveAndStopWithNone) {
  panel->Open();
  History({}, {});
  panel->StartRecording();
  source.gone = {motor->Id()};
  // With motor gone, sense decides the number of rows: two, although motor has one sample. Motor's
  // 5.0 is not written and its field stays empty.
  History({5.0f}, {-1.0f, -2.0f});
  Frame();
  EXPECT_EQ(panel->GetState(), NeuronRecordingPanel::kRecording);
  // With both gone the recording stops without adding rows, so the file holds the header and the
  // two earlier rows.
  source.gone = {motor->Id(), sense->Id()};
  Frame();
  EXPECT_EQ(panel->GetState(), NeuronRecordingPanel::kReady);
  const auto lines = Lines(panel->FileName());
  ASSERT_EQ(lines.size(), 3u);
  EXPECT_EQ(lines[1].substr(lines[1].find(',')), ",,-1.0,");
  EXPECT_EQ(lines[2].substr(lines[2].find(',')), ",,-2.0,");
}

TEST_F(RecorderTest, AFullRecordingStopsAtItsCap) {
  panel->Open();
  History({}, {});
  panel->StartRecording();
  History(std::vector<float>(20000, -70.0f), std::vector<float>(20000, -70.0f));
  // Forty frames are only 0.64 s, so the thirty second limit cannot be what ends this recording.
  // The bound also keeps a missing cap from looping forever.
  for (int i = 0; i < 40 && panel->GetState() == NeuronRecordingPanel::kRecording; ++i) Frame();
  ASSERT_EQ(panel->GetState(), NeuronRecordingPanel::kReady);
  const auto size = Files::LoadBytes(folder / panel->FileName());
  ASSERT_TRUE(size.has_value());
  EXPECT_LE(size->size(), RecordingFormat::kMaxBytes);
  // A row here is about 35 bytes, so ending within 100 bytes of the cap shows that rows were
  // written until hardly another one fitted.
  EXPECT_GT(size->size(), RecordingFormat::kMaxBytes - 100);
}

// Takes the place of the system write call and fails as a full disc does, with errno set and -1
// returned.
ssize_t DiscFull(int, const void*, size_t) {
  errno = ENOSPC;
  return -1;
}

TEST_F(RecorderTest, WriteFailuresKeepNothingAndSaySo) {
  panel->Open();
  History(std::vector<float>(20000, -70.0f), {});  // more than the write buffer holds
  Files::TempFileWriter::SetWriteFunction(&DiscFull);
  panel->StartRecording();
  Frame();
  // The write function is set on the class, not on one writer, so it must be put back before the
  // later recordings in this test.
  Files::TempFileWriter::SetWriteFunction(nullptr);
  EXPECT_EQ(panel->GetState(), NeuronRecordingPanel::kReady);
  EXPECT_TRUE(Files::ListFolder(folder.Path()).empty());
  const std::string said = "Recording not saved: could not write '" + folder.Path() + panel->FileName() + "' (";
  ASSERT_FALSE(source.texts.empty());
  // A search limited to position 0 tests for a prefix, which leaves the reason after the bracket
  // open.
  EXPECT_EQ(source.texts.back().rfind(said, 0), 0u) << source.texts.back();
  EXPECT_EQ(logLines.back(), "ERROR: " + source.texts.back());

  History({}, {});
  panel->StartRecording();
  // Seven seconds on the label make the later check for 0:00 meaningful, since a label that was
  // never reset would still show 0:07.
  clock.now += 7000;
  Frame();
  panel->StopRecording();
  ASSERT_EQ(panel->TimeLabel()->label->text, "0:07");
  panel->SetDataDirectory(folder.Path() + "file/");
  ASSERT_TRUE(Files::SaveAtomic(folder / "file", "x"));  // a file where the folder should be
  panel->StartRecording();
  EXPECT_EQ(panel->GetState(), NeuronRecordingPanel::kReady);
  EXPECT_EQ(source.texts.back(), "Could not create file '" + folder.Path() + "file/" + panel->FileName() + "'");
  // The time shown is this attempt's, not the last recording's.
  EXPECT_EQ(panel->TimeLabel()->label->text, "0:00");
  // The way out is in reach: the folder button, right of the record button,
  // picks another folder, and the next recording is kept there.
  source.picked = folder.Path() + "elsewhere";
  for (int i = 0; i < 30; ++i) Frame();
  MoveMouse(90 + 20, 768 - 230 + 20);
  Press(1);
  Frame();
  Release(1);
  Frame();
  ASSERT_EQ(panel->DataDirectory(), folder.Path() + "elsewhere/");
  // The test never creates the elsewhere folder, so a recording that starts and saves there shows
  // that a missing folder is made.
  panel->StartRecording();
  ASSERT_EQ(panel->GetState(), NeuronRecordingPanel::kRecording);
  panel->StopRecording();
  EXPECT_EQ(Files::ListFolder(folder.Path() + "elsewhere").size(), 1u);
}

TEST_F(RecorderTest, TheChosenFolderIsStoredWithForwardSlashes) {
  source.picked = "C:\\data\\runs";
  panel->ChooseDirectory();
  EXPECT_EQ(source.pickedFrom, folder.Path());
  EXPECT_EQ(panel->DataDirectory(), "C:/data/runs/");
  EXPECT_EQ(source.texts.back(), "Set data dir to 'C:/data/runs/'");
  // An empty answer from the picker means no choice: the folder stays as it was and the log says
  // so.
  source.picked.clear();
  panel->ChooseDirectory();
  EXPECT_EQ(panel->DataDirectory(), "C:/data/runs/");
  EXPECT_EQ(logLines.back(), "   No directory chosen");
}

}  // namespace
