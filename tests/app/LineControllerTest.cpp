/*
 * Covers voice lines from the table on disk to the sound on the channel and the subtitle on
 * screen. LoadLineSet reads a tab-separated file into a set, LoadSounds gives its lines their
 * recordings, and the controller queues lines, plays them one at a time on channel 5 and steps
 * through the wrapped subtitle. The fixture's Update fixes the order within a frame: timekeeper,
 * sound channels, controller. The wrapping is preset by each test, so segment times follow from
 * known text lengths.
 */
#include <gtest/gtest.h>

#include <climits>

#include "AppTestSupport.h"
#include "FakeSoundChannels.h"
#include "app/LayerListCanvas.h"
#include "app/sound/LineController.h"
#include "app/sound/SoundGroup.h"
#include "app/time/TimeKeeper.h"
#include "app/SharedObjects.h"
#include "support/TempFolders.h"
#include "support/TestServices.h"

namespace {

// A subtitle view whose wrapping the test decides.
class PresetWrapView : public SubtitleStandIn {
 public:
  // Ignores both the text and the width. With lines left empty nothing is wrapped, so a playing
  // line shows no subtitle.
  std::vector<std::string> Wrap(const std::string&, int) override { return lines; }
  std::vector<std::string> lines;
};

// Static, so the pointer handed to the controller stays valid across updates and tests.
IModeCanvas* SomeCanvas() {
  static LayerListCanvas canvas;  // the view only passes it on
  return &canvas;
}

class LineTest : public ::testing::Test {
 protected:
  TestServices shared;  // the platform's and the game's shared state, fresh for each test
  void SetUp() override {
    CreateSoundGroups();
    keeper = &shared.MakeTimeKeeper(clock);
    // The columns are name, note, seconds and subtitle. The rows bring in a CRLF ending, spaces
    // around a number, a blank row, a number too large for an int and a repeated name.
    roots.WriteData("lines/passage.csv",
                    "hello\tnote one\t4\tHello there\r\n"
                    "Second.wav\t\t 3.5 \tThe second line\n"
                    "\n"
                    "silent\tbackers\t0\tNo sound here\n"
                    "huge\t\t99999999999999999999\tA long one\n"
                    "hello\tdup\t1\tA duplicate name\n");
    roots.WriteData("lines/other.csv", "hello\t\t2\tHello from elsewhere\nbye\t\t2\tGoodbye\n");
    // A recording is looked up under lines/, the set name and the line name with .ogg. "silent"
    // gets no file, as its 0 seconds mean that no sound is loaded.
    for (const char* f : {"lines/passage/hello.ogg", "lines/passage/Second.ogg", "lines/passage/huge.ogg",
                          "lines/other/hello.ogg", "lines/other/bye.ogg"}) {
      fake.AddFile(f);
    }
    auto view = std::make_unique<PresetWrapView>();
    // The controller takes ownership of the view in Build; wrap is only a way to look at it and
    // must not be deleted or used once the controller is gone.
    wrap = view.get();
    controller.Build(std::move(view));
  }
  // One update at 60 per second: the timekeeper ticks, channels free, the
  // controller runs with a canvas.
  void Update(int n = 1) {
    for (int i = 0; i < n; ++i) {
      // Steps of 17, 17 and 16 ms make 50 ms for three updates, which is 60 per second in whole
      // milliseconds. ticks is a member, so the pattern carries on across calls.
      clock.now += (++ticks % 3 == 0) ? 16 : 17;
      Shared().timeKeeper->Tick();
      // Channels are freed before the controller runs, so a channel that was stopped in one update
      // can be taken in the next.
      UpdateSoundChannels();
      controller.Update(SomeCanvas());
    }
  }
  LineRef Loaded(const std::string& name, const std::string& set) {
    // The set must exist, as the result is used unchecked. LoadSounds has to run before the line
    // is queued, because Enqueue turns away a line without a sound.
    LineSetRef s = LoadLineSet(set);
    s->LoadSounds();
    return FindLine(name, set);
  }

  TempRoots roots;
  // Declared ahead of the controller so that it is destroyed after it: the fake installs itself as
  // the sound channels when built and takes itself out when destroyed.
  FakeSoundChannels fake;
  FakeMilliClock clock;
  TimeKeeper* keeper = nullptr;
  int ticks = 0;
  LineController controller{shared.Objects()};
  PresetWrapView* wrap = nullptr;
};

TEST_F(LineTest, SetLoadsOnceUnderAnyFormOfItsName) {
  LogCapture log;
  LineSetRef a = LoadLineSet("passage");
  LineSetRef b = LoadLineSet("passage.csv");
  LineSetRef c = LoadLineSet("lines/passage.csv");
  LineSetRef d = LoadLineSet("PASSAGE");
  ASSERT_TRUE(a);
  EXPECT_EQ(a, b);
  EXPECT_EQ(a, c);
  EXPECT_EQ(a, d);
  int announced = 0;
  // rfind with position 0 tests for a prefix. The four lines count the calls, not the loads: the
  // announcement comes even when the set is already there.
  for (const auto& line : log.lines) announced += line.rfind("LOADING LINESET ", 0) == 0;
  EXPECT_EQ(announced, 4);
  EXPECT_EQ(a->name, "passage");
  EXPECT_FALSE(LoadLineSet("missing")) << "a missing file gives none";
  EXPECT_FALSE(LoadLineSet("missing")) << "and is not entered";
}

TEST_F(LineTest, RowsFillTheirColumns) {
  LineSetRef set = LoadLineSet("passage");
  ASSERT_EQ(set->lines.size(), 5u) << "the blank row is skipped, duplicates kept";
  struct Want {
    const char* name;
    const char* note;
    int seconds;
    const char* subtitle;
  };
  const Want want[] = {{"hello", "note one", 4, "Hello there"},
                       {"Second.wav", "", 3, "The second line"},
                       {"silent", "backers", 0, "No sound here"},
                       {"huge", "", INT_MAX, "A long one"},
                       {"hello", "dup", 1, "A duplicate name"}};
  for (size_t i = 0; i < 5; ++i) {
    const Line& l = *set->lines[i];
    EXPECT_EQ(l.name, want[i].name);
    EXPECT_EQ(l.note, want[i].note);
    EXPECT_EQ(l.seconds, want[i].seconds) << l.name;
    EXPECT_EQ(l.subtitle, want[i].subtitle);
    // The set owns its lines and each line points back through a weak pointer, so the two do not
    // keep each other alive.
    EXPECT_EQ(l.lineSet.lock(), set);
  }
  set->LoadSounds();
  EXPECT_EQ(set->lines[0]->sound->path, "lines/passage/hello.ogg");
  // Only the extension changes: the capital S stays in the path, although lookups by name ignore
  // case.
  EXPECT_EQ(set->lines[1]->sound->path, "lines/passage/Second.ogg") << "the extension is replaced";
  EXPECT_FALSE(set->lines[2]->sound) << "seconds 0: no sound";
}

TEST_F(LineTest, SecondsReadLikeAtoiWithoutOverflow) {
  struct Case {
    const char* text;
    int value;
  };
  const Case cases[] = {{"4", 4},
                        {"  -12x", -12},
                        {"3.5", 3},
                        {"", 0},
                        {"abc", 0},
                        {"+7", 7},
                        {"2147483647", INT_MAX},
                        {"2147483648", INT_MAX},
                        {"-2147483648", INT_MIN},
                        {"-99999999999999999999999", INT_MIN}};
  for (const Case& c : cases) EXPECT_EQ(ReadLineSeconds(c.text), c.value) << c.text;
  // 62 spaces and the digit make exactly 63 characters. One more space pushes the 9 to place 64,
  // where it is not read, and blanks alone give 0.
  std::string late = std::string(62, ' ') + "9";
  EXPECT_EQ(ReadLineSeconds(late), 9);
  EXPECT_EQ(ReadLineSeconds(std::string(63, ' ') + "9"), 0) << "only 63 characters are read";
}

TEST_F(LineTest, FindLineIsCaseBlindAndReportsMisses) {
  LoadLineSet("passage");
  LogCapture log;
  // Both names are lowered before the search, which is why the reports below show 'passage' and
  // 'nowhere' in lower case.
  LineRef line = FindLine("HELLO", "Passage");
  ASSERT_TRUE(line);
  EXPECT_EQ(line->note, "note one") << "the first of two namesakes";
  EXPECT_FALSE(FindLine("nope", "Passage"));
  EXPECT_FALSE(FindLine("hello", "Nowhere"));
  EXPECT_EQ(log.lines, (std::vector<std::string>{"Could not find line 'nope' in lineset 'passage'",
                                                 "ERROR: could not find lineset 'nowhere'"}));
}

TEST_F(LineTest, UnsafeSetAndLineNamesAreRefused) {
  roots.WriteData("lines/bad.csv", "../../../etc/x\t\t3\tEscape\nok\t\t3\tFine\n");
  LogCapture log;
  // A set name with a parent folder, a subfolder, a space or a leading dot is turned down before a
  // file is opened. "lines/..csv" leaves just "." once the folder and the extension are off.
  for (const char* name : {"../secret", "lines/sub/set.csv", "a b", ".hidden", "lines/..csv"}) {
    EXPECT_FALSE(LoadLineSet(name)) << name;
  }
  LineSetRef bad = LoadLineSet("bad");
  ASSERT_TRUE(bad);
  bad->LoadSounds();
  EXPECT_FALSE(bad->lines[0]->sound);
  int errors = 0;
  for (const auto& line : log.lines) errors += line.rfind("ERROR: refused", 0) == 0;
  // Five set names and one line name. The bad row costs only its own sound; the set itself still
  // loads.
  EXPECT_EQ(errors, 6);
  controller.Enqueue(bad->lines[0], false);
  EXPECT_TRUE(controller.queue.empty()) << "a line without a sound is never queued";
}

TEST_F(LineTest, LineNameIsQueuedOnceWhateverItsSet) {
  LineRef mine = Loaded("hello", "passage");
  LineRef theirs = Loaded("hello", "other");
  controller.Enqueue(mine, false);
  // Turned away, because the controller remembers line names without their set and "hello" is
  // taken. The queue thus holds the first "hello" and "bye".
  controller.Enqueue(theirs, false);
  controller.QueueLine("bye", "other", false);
  EXPECT_EQ(controller.queue.size(), 2u);
  // Empties only the memory of names and leaves the queue alone, so the same name can now join a
  // second time and make three.
  controller.ForgetQueued();
  controller.Enqueue(theirs, false);
  EXPECT_EQ(controller.queue.size(), 3u);
  controller.defaultSet = "other";
  controller.ForgetQueued();
  controller.queue.clear();
  // An empty set name falls back to defaultSet, and the line is found whatever its case.
  controller.QueueLine("BYE", "", false);
  ASSERT_EQ(controller.queue.size(), 1u);
  EXPECT_EQ(controller.queue.front()->subtitle, "Goodbye");
}

TEST_F(LineTest, LinePlaysWithItsSubtitleAfterTheStartDelay) {
  LogCapture log;
  // Has to be set before the update that starts the line, since the subtitle is wrapped at that
  // point.
  wrap->lines = {"Hello there"};
  controller.Enqueue(Loaded("hello", "passage"), false);
  Update();
  EXPECT_TRUE(controller.IsPlaying());
  EXPECT_EQ(fake.channels[5].sample, fake.files["lines/passage/hello.ogg"]);
  EXPECT_FALSE(fake.channels[5].loop);
  EXPECT_FLOAT_EQ(fake.channels[5].volume, 0.5f) << "volume_sound (1 without settings) x 0.5";
  EXPECT_EQ(wrap->Text(), "Hello there");
  EXPECT_TRUE(wrap->panelShown);
  // The panel takes 8 per character plus 16: 11 characters give 104. Its height is 16 for the one
  // line plus 12, so 28.
  EXPECT_FLOAT_EQ(wrap->panelSize.x, 11 * 8 + 16);
  EXPECT_FLOAT_EQ(wrap->panelSize.y, 16 + 12);
  EXPECT_EQ(wrap->place.y, 0.78f);
  EXPECT_NE(std::find(log.lines.begin(), log.lines.end(), "                          %% playing line 'hello' %%"),
            log.lines.end());
  EXPECT_NE(std::find(log.lines.begin(), log.lines.end(), " %% Hello there"), log.lines.end());
}

TEST_F(LineTest, SubtitleSegmentsFollowTheRecording) {
  std::string first(60, 'a');
  std::string second(40, 'b');
  wrap->lines = {first, second};
  roots.WriteData("lines/seg.csv", "long\t\t5\t" + first + second + "\n");
  fake.AddFile("lines/seg/long.ogg");
  controller.Enqueue(Loaded("long", "seg"), false);
  Update();
  EXPECT_EQ(wrap->Text(), first);
  // Each segment gets its share of the characters: 60 of 100 is 60 % of 5 s, or 3000 ms.
  EXPECT_EQ(controller.segmentTimer.duration, 3000);
  // Counts updates until the text changes. At 60 per second 180 updates make 3000 ms, and the
  // tolerance of 20 allows about one update either way. The limit of 1000 ends the loop if the
  // text does not change.
  int updates = 0;
  while (wrap->Text() == first && updates < 1000) Update(), ++updates;
  EXPECT_NEAR(updates * 1000.0 / 60, 3000, 20);
  EXPECT_EQ(wrap->Text(), second);
  EXPECT_EQ(controller.segmentTimer.duration, 3000) << "2000 ms for its share, 1000 more as the last";
  updates = 0;
  while (wrap->Text() == second && updates < 1000) Update(), ++updates;
  EXPECT_NEAR(updates * 1000.0 / 60, 3000, 20);
  EXPECT_EQ(wrap->Text(), "");
  // The text goes first and the panel is hidden one update later. The fake's sound is still
  // playing here, so the subtitle ends by its own timer and not with the recording.
  Update();
  EXPECT_FALSE(wrap->panelShown);
}

TEST_F(LineTest, HugeSecondsSaturateTheSegment) {
  wrap->lines = {"A long", "one"};
  controller.Enqueue(Loaded("huge", "passage"), false);
  Update();
  EXPECT_EQ(wrap->Text(), "A long");
  // The line lasts INT_MAX seconds, so its share in milliseconds does not fit into 32 bits; a
  // product that wrapped round could come out negative or zero.
  EXPECT_GT(controller.segmentTimer.duration, 0);
  // The last segment adds 1000 ms on top of its share, and the sum stays at the largest value as
  // well.
  controller.ShowSegment(1);
  EXPECT_EQ(controller.segmentTimer.duration, INT32_MAX);
  // The index is held to 31 at most. With only two wrapped lines that place is empty, so the text
  // is cleared and the timer is paused.
  controller.ShowSegment(500);
  EXPECT_EQ(controller.segment, 31);
  EXPECT_EQ(wrap->Text(), "");
  EXPECT_TRUE(controller.segmentTimer.paused);
}

TEST_F(LineTest, InterruptCutsTheCurrentLineAfterItsFade) {
  wrap->lines = {"x"};
  controller.Enqueue(Loaded("hello", "passage"), false);
  controller.Enqueue(Loaded("second.wav", "passage"), false);
  Update();
  ASSERT_TRUE(controller.IsPlaying());
  // The interrupting line replaces whatever is waiting, so "Second.wav" goes and only "bye"
  // remains. The line on the channel is not stopped here but starts to fade.
  controller.Enqueue(Loaded("bye", "other"), true);
  EXPECT_EQ(controller.queue.size(), 1u) << "the waiting line is dropped";
  float heard = fake.channels[5].volume;
  // For 19 updates the old line still plays, each time quieter than before; the twentieth, after
  // the loop, stops it.
  for (int i = 1; i < 20; ++i) {
    Update();
    ASSERT_TRUE(controller.IsPlaying()) << i;
    EXPECT_LT(fake.channels[5].volume, heard) << "the playing line itself fades, update " << i;
    heard = fake.channels[5].volume;
  }
  EXPECT_LT(FindSoundGroup("lines")->volume, 0.1f) << "the voice volume follows the fade";
  EXPECT_LT(heard, 0.05f) << "nearly silent before it is stopped, not cut at full volume";
  Update();
  // The new line is not on the channel yet, but fade is already back at 1, so that it will not
  // start at the volume the old line ended with.
  EXPECT_FALSE(fake.channels[5].sample == fake.files["lines/other/bye.ogg"]);
  EXPECT_EQ(controller.fade, 1.0f);
  EXPECT_FALSE(controller.fadingOut);
  Update(2);
  EXPECT_TRUE(controller.IsPlaying());
  EXPECT_EQ(fake.channels[5].sample, fake.files["lines/other/bye.ogg"]);
}

TEST_F(LineTest, AFadeLeftOffByAPauseGivesTheLineBackItsVolume) {
  controller.Enqueue(Loaded("hello", "passage"), false);
  Update();
  controller.fadingOut = true;  // as a level that finished loading sets it
  Update(5);
  ASSERT_LT(fake.channels[5].volume, 0.5f);
  // A paused channel does not report kPlaying, so the controller sees no playing line to fade. It
  // gives up the fade and restores the volume; without that the line would go on half faded after
  // Resume.
  fake.Pause(5);
  Update();
  fake.Resume(5);
  Update();
  EXPECT_FALSE(controller.fadingOut);
  EXPECT_FLOAT_EQ(fake.channels[5].volume, 0.5f);
  EXPECT_TRUE(controller.IsPlaying());
}

TEST_F(LineTest, LineThatCannotStartIsRetriedTwentyTimesThenDropped) {
  LineRef hello = Loaded("hello", "passage");
  LineRef second = Loaded("second.wav", "passage");
  // The lines already have their sounds and are accepted into the queue, but with the files gone
  // HasSample is false, so starting them fails.
  fake.files.erase("lines/passage/hello.ogg");  // its sample is gone
  fake.files.erase("lines/passage/Second.ogg");
  controller.Enqueue(hello, false);
  controller.Enqueue(second, false);
  LogCapture log;
  // Each update makes one attempt. After 20 the line is still at the front; the next failure drops
  // it and moves the second line up.
  Update(20);
  EXPECT_EQ(controller.retries, 20);
  EXPECT_EQ(controller.queue.front(), hello);
  Update();
  ASSERT_EQ(controller.queue.size(), 1u);
  EXPECT_EQ(controller.queue.front(), second);
  std::vector<std::string> errors;
  for (const auto& line : log.lines) {
    // Keeps only the failure reports. One pair for 21 failed attempts shows that the error is
    // logged when the line is dropped and not at each attempt.
    if (line.rfind("ERROR", 0) == 0 || line.rfind("     ( retried", 0) == 0) errors.push_back(line);
  }
  EXPECT_EQ(errors,
            (std::vector<std::string>{"ERROR: 'hello' in set 'passage' failed to play. Check name/did you buffer it?",
                                      "     ( retried 20 times)"}));
  Update();
  EXPECT_TRUE(controller.queue.empty()) << "retries stay spent: the next failure drops at once";
  EXPECT_EQ(wrap->Text(), "") << "the preset view wraps nothing";
}

}  // namespace
