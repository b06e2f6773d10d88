// The level's game functions, run as small level scripts in a game played
// headless: a room with markers, a beacon, two creatures beside the
// player's, two eggs, plankton and tagged rocks, a recording workshop,
// the voice lines of the null services and a hand-moved clock.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <filesystem>
#include <fstream>
#include <map>
#include <set>

#include "app/sound/LineController.h"
#include "app/AppTestSupport.h"
#include "bindings/CreatureDocument.h"
#include "app/FakeSoundChannels.h"
#include "app/sound/SoundGroup.h"
#include "app/time/TimeKeeper.h"
#include "gui/ZelCanvas.h"
#include "platform/data/Numbers.h"
#include "render/DrawLayer.h"
#include "body/limbs/Limb.h"
#include "brain/Choice.h"
#include "brain/channels/IonChannel.h"
#include "brain/channels/IonTrigger.h"
#include "brain/cells/Synapse.h"
#include "script/ScriptCosts.h"
#include "script/vm/VMConversions.h"
#include "script/vm/VMScope.h"
#include "support/CreatureSamples.h"
#include "support/TestSupport.h"
#include "world/items/Item.h"
#include "world/levels/LevelBudget.h"
#include "world/levels/LevelScriptInterface.h"
#include "world/levels/PlayFixture.h"
#include "world/levels/WorldLog.h"
#include "world/levels/RecordingWorkshop.h"
#include "world/WorldObjects.h"
#include "support/BiobitTestAccess.h"

namespace {

// Every test here runs in the same game. The level's update script runs whatever sub-script
// level.row names, so a test writes a script file, puts its name in row and ticks once. The game
// objects are reached through raw pointers that the game, the dish or the brain owns, and they go
// stale if their owner drops them.
class LevelGameFunctionsTest : public playtest::PlayTest {
 protected:
  void SetUp() override {
    PlayTest::SetUp();
    // Installed before PlayInRoom starts the game, so that the game gets the recording workshop.
    // The game owns it; the test keeps only a borrowed pointer, taken before the unique_ptr is
    // given away.
    SetGameWorkshopMaker([this](GameWindow&) {
      auto made = std::make_unique<RecordingWorkshop>();
      workshop = made.get();
      return made;
    });
    // The sample creature is stored under the name pip because the level script below asks for it
    // by that name, so it has to be on disk before the room is played.
    roots.WriteData("creatures/pip.json", ReadFile(SourceDir() + "/tests/fixtures/creatures/base.json"));
    // The first text sets the room up once; the second runs on every update and does nothing while
    // level.row is empty. The two eggs count as items, not as creatures, until they hatch.
    PlayInRoom(
        playtest::LevelText("level.swimmer = level.add_creature(\"pip\", \"pos:300,200\");"
                            "level.diver = level.add_creature(\"pip\", \"pos:600,300\");"
                            "level.add_creature(\"pip\", \"egg\", \"pos:700,150\");"
                            "level.add_creature(\"pip\", \"egg\", \"pos:750,150\");",
                            "if (level.row != \"\") { level.runscript(level.row); }"));
    DishEngine& dish = *window->dish;
    window->room->SetMarker("nest", Vector2(400, 200));
    // The dish lists the player's creature first, then the added ones in script order, so index 1
    // is the swimmer and 2 the diver. Adding a creature ahead of them in the level text would
    // shift both.
    swimmer = static_cast<Creature*>(dish.creatures.at(1).get());
    diver = static_cast<Creature*>(dish.creatures.at(2).get());
    diver->name = "Diver";
    Tileset* reef = FindTileset("reef");
    ASSERT_NE(reef, nullptr);
    // Leaves items as plankton, rock, rock. With the two eggs the dish then holds five items, the
    // number the counting test expects.
    for (const char* tile : {"plankton", "rock", "rock"}) {
      const int id = reef->GetTile(tile, 0)->Spawn(dish, *window->room, Vector2(200, 500));
      items.push_back(dynamic_cast<Item*>(dish.FindItemById(id)));
      ASSERT_NE(items.back(), nullptr) << tile;
    }
    // The tag is doubled on purpose for the tests: counting by tag gives 2, one for each rock, and
    // clearing the tag once takes a single copy from each, so the first rock is still counted
    // afterwards.
    items[1]->tags = {"shiny", "shiny"};
    items[2]->tags = {"shiny"};
    const Vector2 centre = window->Player()->GetCenter();
    // 100 to the right of the player's centre on the same height, which is 4 of the 25-wide units
    // that distances are given in.
    TheLevel().AddBeacon("goal", Vector2(centre.x + 100, centre.y));
    // Defined as empty text so that the update script's comparison finds nothing to run until a
    // test names a sub-script.
    TheLevel().variables["row"] = "";
  }

  // The player creature becomes one with a brain worth asking about: two
  // limbs named fin, two muscles, somas motor and sensor (sensor with a
  // leak, a synaptic and a voltage-gated channel) and an excite synapse
  // from motor to sensor.
  void GiveThePlayerABrain() {
    // The raw pointer is taken now because ownership moves to the dish at the end; the creature
    // must be in the dish before the window is told it is the player's.
    std::unique_ptr<Creature> made = SampleCreature(*window->dish, 2, 4);
    Creature* creature = made.get();
    for (Branch* branch : creature->branches) {
      // The base branch and branches that already carry a limb are passed over, so the sample's
      // own limbs stay as they are and exactly two new fins are added at most.
      if (branch == creature->baseBranch || branch->limb != nullptr) continue;
      auto limb = std::make_unique<Limb>();
      limb->name = "fin";
      Limb* adopted = creature->AdoptLimb(std::move(limb));
      branch->limb = adopted;
      if (++limbs == 2) break;
    }
    Brain& brain = *creature->brain;
    // Every biobit first gets a name made of its id, so no name left over from the sample can
    // match the ones the tests ask for. Motor and sensor are then renamed; Motor is capitalised so
    // that lookups show they ignore case.
    for (const auto& biobit : brain.Biobits()) biobit->name = "n" + std::to_string(biobit->Id());
    motor = brain.Biobits().at(0).get();
    sensor = brain.Biobits().at(2).get();
    motor->name = "Motor";
    sensor->name = "sensor";
    // The sample's own channels go first, so that indexes 0, 1 and 2 are leak_k, ampa and na_fast.
    // Tests address the channels by these positions.
    BiobitTestAccess::Channels(*sensor).clear();
    for (const char* name : {"leak_k", "ampa", "na_fast"}) {
      auto channel = std::make_shared<IonChannel>();
      channel->Init(sensor);
      channel->SetName(name);
      sensor->AddChannel(channel);
    }
    // Of the three channels only ampa is given a transmitter trigger here, which is what makes it
    // the synaptic one. It has to be in the sensor's list before it can be fetched by index.
    sensor->Channels()[1]->AddTrigger(TriggerTransmitter::Create(sensor->Channels()[1].get(), 0));
    motor->AddSynapse(sensor, "excite");
    window->dish->AddCreature(std::move(made));
    window->SetPlayerCreature(creature);
  }

  // Runs the code as one update's sub-script and gives the text the code
  // left in level.result ("" when it left none).
  std::string Run(const std::string& code) {
    // The level caches sub-scripts under their file name, so each run takes a fresh number.
    // Writing new code under a used name could run the cached script instead.
    const std::string name = "row" + std::to_string(rows++);
    roots.WriteUser("levels/t/" + name + ".mc", "var level = registerlevel();\n" + code);
    // Erased first so that a script stopped before it sets a result reads as empty text and not as
    // the answer of the run before.
    TheLevel().variables.erase("result");
    TheLevel().variables["row"] = name;
    Tick();
    // Without this the same sub-script would run again on the next tick, whichever helper or test
    // causes it.
    TheLevel().variables["row"] = "";
    return TheLevel().variables.count("result") > 0 ? TheLevel().variables["result"] : "";
  }
  // One update whose frame lasted that long.
  void Frame(int ms) {
    // The tick accounts for the usual 16 ms itself, so only the rest is added beforehand:
    // Frame(250) moves the clock by 234 here.
    clock.now += ms - 16;
    Tick();
  }
  struct Row {
    const char* code;
    const char* result;
  };
  // The rows share one level and run in order, one update each, so a row may rely on timers, focus
  // or tags left by the rows above it.
  void RunRows(const std::vector<Row>& table) {
    for (const Row& row : table) EXPECT_EQ(Run(row.code), row.result) << row.code;
  }

  // Null until the game makes its workshop in SetUp. Tests read the calls recorded there and also
  // set its mode and drop-down state to steer what the game sees.
  RecordingWorkshop* workshop = nullptr;
  Creature* swimmer = nullptr;
  Creature* diver = nullptr;
  // Both stay null until GiveThePlayerABrain runs, and they point into that creature's brain.
  Biobit* motor = nullptr;
  Biobit* sensor = nullptr;
  std::vector<Item*> items;
  // The number rows gives scripts their file names. A local table also called rows hides it within
  // a test, which is harmless as long as that test names its scripts through Run.
  int rows = 0, limbs = 0;
};

TEST_F(LevelGameFunctionsTest, TimersCountDownOnlyWhenTickedAndOnlyWhileTheDishRuns) {
  // Each row is a frame of its own, yet the timer still stands at 2.5 with nothing elapsed,
  // because only timer_tick moves it. Creating t again with 9 changes nothing while t exists, and
  // an unknown timer reads as zero in all three calls.
  RunRows({
      {"level.timer_create(\"t\", 2.5); level.result = level.timer_current(\"t\");", "2.5"},
      {"level.result = level.timer_elapsed(\"t\");", "0.0"},
      {"level.timer_create(\"t\", 9); level.result = level.timer_current(\"t\");", "2.5"},
      {"level.result = level.timer_current(\"none\") + level.timer_elapsed(\"none\") + level.timer_tick(\"none\");",
       "0.0"},
  });
  // Written by hand and not through Run, since the same script has to run on several frames in a
  // row while row keeps its name.
  roots.WriteUser("levels/t/tick.mc", "var level = registerlevel(); level.timer_tick(\"t\");");
  TheLevel().variables["row"] = "tick";
  // Four frames of 250 ms with one tick each take a full second off: 2.5 becomes 1.5. The
  // remaining time is given in seconds but the elapsed time in milliseconds, hence 1000.0 below.
  for (int i = 0; i < 4; ++i) Frame(250);
  TheLevel().variables["row"] = "";
  RunRows({
      {"level.result = level.timer_current(\"t\");", "1.5"},
      {"level.result = level.timer_elapsed(\"t\");", "1000.0"},
  });
  // At speed zero a whole second passes and the script does tick the timer, yet it must still read
  // 1.5 afterwards. The speed is set back before the rows that follow.
  window->dish->SetSpeed(0.0f);
  TheLevel().variables["row"] = "tick";
  Frame(1000);
  TheLevel().variables["row"] = "";
  window->dish->SetSpeed(1.0f);
  // The tick calls give 0.0 as long as the timer has not just run out, so the sum of two ticks on
  // t is 0.0. A reset brings back the full 2.5 it was created with, not the value it had last.
  RunRows({
      {"level.result = level.timer_current(\"t\");", "1.5"},
      {"level.result = level.timer_tick(\"t\") + level.timer_tick(\"t\");", "0.0"},
      {"level.timer_reset(\"t\"); level.result = level.timer_current(\"t\");", "2.5"},
      // Done from the start: a tick does not run it out again.
      {"level.timer_create(\"zero\", 0); level.result = level.timer_tick(\"zero\");", "0.0"},
      {"level.timer_loop(\"t\", 1); level.timer_loop(\"zero\", 0);", ""},
  });
  // The loop call's second argument sets repeat: 1 turns it on for t, 0 turns it off for zero.
  EXPECT_TRUE(FindTimer(TheLevel().timers, "t")->repeat);
  EXPECT_FALSE(FindTimer(TheLevel().timers, "zero")->repeat);
}

TEST_F(LevelGameFunctionsTest, TheWorkshopIsReadAndSteered) {
  // Focus is 1 for the body and 0 for the brain. A value outside these two is refused with an
  // error and the focus stays as it was, which is why the row after the call with 5 still reads
  // 0.0.
  RunRows({
      {"level.result = level.window_focus();", "1.0"},
      {"level.window_set_focus(0); level.result = level.window_focus();", "0.0"},
      {"level.window_set_focus(5); level.result = level.window_focus();", "0.0"},
      {"level.result = level.brain_painting();", "motor"},
      {"level.result = level.brain_stimulator();", "1.0"},
      {"level.result = level.editor_category();", "Fins"},
      {"level.result = level.editor_symmetry();", "1.0"},
      {"level.result = level.mouse_down();", "0.0"},
      {"level.set_max_undo(\"7.9\"); level.open_creature_file_modal();", ""},
      {"level.set_gif_popout(\"swim\");", ""},
  });
  EXPECT_EQ(Logged("ERROR: level.window_set_focus wants 0 (brain) or 1 (body), not 5"), 1);
  // The limit arrived as the text 7.9: it is turned into a number and cut down to 7, not rounded
  // to 8.
  EXPECT_EQ(workshop->maxUndo, 7);
  EXPECT_EQ(workshop->fileModals, 1);
  EXPECT_EQ(workshop->popout, "swim|Gif");
  // Each call flips the state once, so the second run must bring live play back to off.
  Run("level.toggle_live();");
  EXPECT_TRUE(window->live);
  Run("level.toggle_live();");
  EXPECT_FALSE(window->live);
}

TEST_F(LevelGameFunctionsTest, VoiceLinesQueueOnTheController) {
  LineController& lines = *window->Lines();
  // A start value unlike the expected one, so that the 1000 checked below can only come from the
  // script's calls.
  lines.lineTimer.duration = 5;
  // A line that is merely queued does not count as playing, so line_playing gives 0.0 right after
  // play_line. The interrupt is accepted all the same and starts the fade.
  RunRows({
      {"level.load_lineset(\"tutorial\"); level.play_line(\"hello\");", ""},
      {"level.result = level.line_playing();", "0.0"},
      {"level.interrupt_line();", ""},
  });
  EXPECT_EQ(lines.defaultSet, "tutorial");
  EXPECT_EQ(lines.lineTimer.duration, 1000);
  EXPECT_TRUE(lines.fadingOut);
}

// On sound channels that keep books: a soft interrupt replaces what waits
// and lets the line that plays finish; an interrupt also cuts that line.
TEST_F(LevelGameFunctionsTest, AnInterruptCutsTheLinePlayingASoftInterruptLetsItFinish) {
  // The fake has to be in place before the sound groups are made and before any line plays, since
  // the test reads the channels' states and ends their sounds through it.
  FakeSoundChannels sound;
  CreateSoundGroups();
  const char* const names[] = {"first", "waits", "soft", "later", "cut"};
  std::string csv;
  std::map<uint32_t, std::string> lineOfSample;
  // Each name becomes one tab-separated row of the line set and one sound file. The sample number
  // the fake gives the file is mapped back to the name, so a channel's sample tells which line is
  // heard.
  for (const char* name : names) {
    csv += std::string(name) + "\t\t2\t" + name + "\n";
    lineOfSample[sound.AddFile(std::string("lines/talk/") + name + ".ogg")] = name;
  }
  // Written before the script calls load_lineset, which reads the set by the name talk.
  roots.WriteData("lines/talk.csv", csv);
  LineController& lines = *window->Lines();
  // The voice lines' updates of that many frames, as the game runs them.
  auto frames = [&](int n) {
    for (int i = 0; i < n; ++i)
      Step([&] {
        // The channels are updated before the controller in every step, so the controller sees a
        // sound that ended in this frame and not one frame later.
        UpdateSoundChannels();
        lines.Update(nullptr);
      });
  };
  // A copy of the group's channel numbers. Only these are searched, so a sound on a channel of
  // another group is not mistaken for a voice line.
  const std::vector<int> channels = *GetSoundGroupChannels("lines");
  auto playing = [&]() -> std::string {
    for (int channel : channels) {
      const FakeSoundChannels::Channel& c = sound.channels[channel];
      if (c.state == ISoundChannels::kPlaying) return lineOfSample[c.sample];
    }
    return "";
  };
  // The names of the lines still waiting. The line being heard is no longer in the queue, so it
  // does not appear here.
  auto queued = [&] {
    std::vector<std::string> out;
    for (const LineRef& line : lines.queue) out.push_back(line->name);
    return out;
  };

  Run("level.load_lineset(\"talk\"); level.play_line(\"first\");");
  // Seventy frames outlast the one-second hold, so the first line has left the queue and is heard.
  frames(70);  // each call holds the next line back for a second
  ASSERT_EQ(playing(), "first");

  // The soft interrupt drops waits from the queue and puts soft there, while first goes on
  // playing: the queue holds one line, line_playing gives 1.0 and no fade begins.
  RunRows({
      {"level.play_line(\"waits\"); level.play_line_softinterrupt(\"soft\");", ""},
      {"level.result = level.line_playing();", "1.0"},
  });
  EXPECT_EQ(queued(), std::vector<std::string>({"soft"}));
  EXPECT_FALSE(lines.fadingOut);
  // Well past the hold of a second, so what keeps soft waiting is the line still playing and not
  // the timer.
  frames(120);
  EXPECT_EQ(playing(), "first");  // not cut short
  // Ends the sound as if it had run to its natural end. The hold is long over by then, so two
  // frames are enough for soft to start.
  for (int channel : channels) sound.End(channel);
  frames(2);
  EXPECT_EQ(playing(), "soft");

  // The hard interrupt also clears the queue, so later is never heard, and in addition it begins
  // fading out the line that plays.
  Run("level.play_line(\"later\"); level.play_line_interrupt(\"cut\");");
  EXPECT_EQ(queued(), std::vector<std::string>({"cut"}));
  EXPECT_TRUE(lines.fadingOut);
  // Silence is expected here: the old line is gone, but cut is still held back. These 30 frames
  // and the next 40 make up the same 70 that were needed for the first line.
  frames(30);  // faded out and stopped
  EXPECT_EQ(playing(), "");
  frames(40);
  EXPECT_EQ(playing(), "cut");
  EXPECT_TRUE(lines.queue.empty());
}

TEST_F(LevelGameFunctionsTest, ThePlayersBodyAndBrainAreCountedAndSwitched) {
  GiveThePlayerABrain();
  // Part names must match in case, so Fin finds nothing, while neuron and synapse names match in
  // any case. For a synapse the second argument is the receiver and the third the sender, and
  // empty text accepts any: excite runs from motor to sensor, so asking for motor as receiver
  // gives 0.0.
  RunRows({
      {"level.result = level.creature_has_part(\"fin\");", "2.0"},
      {"level.result = level.creature_has_part(\"Fin\");", "0.0"},
      {"level.result = level.creature_has_muscle();", "2.0"},
      {"level.result = level.creature_has_neuron(\"MOTOR\");", "1.0"},
      {"level.result = level.creature_has_synapse(\"Excite\");", "1.0"},
      {"level.result = level.creature_has_synapse(\"excite\", \"\");", "1.0"},
      {"level.result = level.creature_has_synapse(\"excite\", \"motor\");", "0.0"},
      {"level.result = level.creature_has_synapse(\"excite\", \"sensor\", \"MOTOR\");", "1.0"},
      {"level.result = level.creature_has_synapse(\"excite\", \"\", \"sensor\");", "0.0"},
      {"level.result = level.creature_is_saved();", "0.0"},
      {"level.opened_save_window = 1; level.result = level.creature_is_saved();", "0.0"},
      {"level.opened_save_window = \"true\"; level.result = level.creature_is_saved();", "1.0"},
      {"level.result = level.creature_width() > 0;", "1.0"},
      {"level.result = level.creature_disable_neurons(\"sensor\");", "0.0"},
  });
  // Disabling a neuron switches off only its voltage-gated channel; the leak and the synaptic
  // channel keep working. The checks rely on the channel order set up with the brain.
  EXPECT_TRUE(sensor->Channels()[0]->IsEnabled());   // leak
  EXPECT_TRUE(sensor->Channels()[1]->IsEnabled());   // synaptic
  EXPECT_FALSE(sensor->Channels()[2]->IsEnabled());  // voltage-gated
  Run("level.creature_enable_neurons(\"SENSOR\");");
  for (const auto& channel : sensor->Channels()) EXPECT_TRUE(channel->IsEnabled()) << channel->Name();
  // Without a name this reaches every channel of every biobit, the leak and synaptic ones
  // included, unlike disabling by neuron above.
  Run("level.creature_disable_channels();");
  for (const auto& owned : window->Player()->brain->Biobits())
    for (const auto& channel : owned->Channels()) EXPECT_FALSE(channel->IsEnabled()) << channel->Name();
  // With a name only the matching channel comes back on, so ampa is enabled again while the leak
  // stays off.
  Run("level.creature_enable_channels(\"ampa\"); level.creature_hide_neurons(\"motor\");");
  EXPECT_TRUE(sensor->Channels()[1]->IsEnabled());
  EXPECT_FALSE(sensor->Channels()[0]->IsEnabled());
  EXPECT_TRUE(motor->look.hidden);

  Brain& brain = *window->Player()->brain;
  // The ions, the ablated flags, the opto type and the light are all moved away from their reset
  // values first, so that each check below fails if its reset did nothing.
  brain.outsideIons.Set(1.0f, 0);
  for (const auto& cell : brain.Cells()) {
    cell->inside.Set(3.0f, 1);
    cell->ablated = true;
  }
  motor->SetOptoType(2);
  brain.optogeneticsLight = 1;
  Run("level.creature_reset_ions(); level.creature_unablate_neurons(); level.creature_reset_optogenetics();"
      "level.creature_jolt_neurons();");
  EXPECT_EQ(brain.outsideIons.Get(0), 150.0f);
  EXPECT_EQ(brain.outsideIons.Get(1), 4.0f);
  for (const auto& cell : brain.Cells()) {
    EXPECT_EQ(cell->inside.Get(0), 15.0f);
    EXPECT_EQ(cell->inside.Get(1), 150.0f);
    EXPECT_FALSE(cell->ablated);
  }
  EXPECT_EQ(brain.optogeneticsLight, 0);
  // Collects the jolt's stimulation values. A set is sorted, so its first and last entries are the
  // lowest and highest, and checking these two bounds them all to 0 through 2. The brain must not
  // be empty, or there would be no first entry to read.
  std::set<int> levels;
  for (const auto& biobit : brain.Biobits()) {
    EXPECT_EQ(biobit->OptoType(), 0);
    levels.insert(biobit->stimulation);
  }
  EXPECT_TRUE(*levels.begin() >= 0 && *levels.rbegin() <= 2);
  // Only the opening bracket is checked: the player's JSON is a list at its top level.
  EXPECT_EQ(Run("level.result = level.get_player_json();").substr(0, 1), "[");
}

// A wire's ends, or a neuron, asked for by a mark after their names: the
// sender's key option as chosen, the side of the creature's length the
// receiver's organ sits on, taken along the base branch however it is
// turned; an organ on that line is on neither side.
TEST_F(LevelGameFunctionsTest, SynapsesAndNeuronsAreCountedByTheKeyAndTheSideOfTheirEnds) {
  GiveThePlayerABrain();
  auto key = std::make_shared<ChoiceVariant>();
  // The last argument picks the chosen variant, counted from 0, so 1 means Right. Its capital
  // letter is there to show that the mark after the colon is compared without regard to case.
  key->SetVariants("key", "left", "Right", "up", "down", 1);
  motor->AddOption(key);
  // The smallest organ that can tie a branch to a neuron: SomaId names the biobit, and the
  // branch's position then gives the side that this neuron counts as being on.
  struct SensorOrgan : IOrgan {
    int id = 0;
    void Update() override {}
    int SomaId() const override { return id; }
  };
  Creature& player = *window->Player();
  auto organ = std::make_unique<SensorOrgan>();
  organ->id = sensor->Id();
  Branch* eye = player.branches.at(1);
  eye->organ = player.AdoptOrgan(std::move(organ));
  const Vector2 core = player.baseBranch->GetPosition();
  // Smaller y is higher up, so 20 less puts the eye above the core while the base branch is at
  // angle 0. The 5 sideways lies along the length and has no say in the side.
  eye->SetPosition(Vector2(core.x + 5, core.y - 20));
  // The mark may follow either end: motor is matched by its key and sensor by its organ's side.
  // Motor gets no such organ in this test and is not counted as above.
  RunRows({
      {"level.result = level.creature_has_synapse(\"excite\", \"sensor\", \"motor:right\");", "1.0"},
      {"level.result = level.creature_has_synapse(\"excite\", \"sensor\", \"MOTOR:Right\");", "1.0"},
      {"level.result = level.creature_has_synapse(\"excite\", \"sensor\", \"motor:left\");", "0.0"},
      {"level.result = level.creature_has_synapse(\"excite\", \"sensor:above\", \"motor\");", "1.0"},
      {"level.result = level.creature_has_synapse(\"excite\", \"sensor:below\");", "0.0"},
      {"level.result = level.creature_has_synapse(\"excite\", \"\", \"motor:above\");", "0.0"},
      {"level.result = level.creature_has_neuron(\"SENSOR:above\") + level.creature_has_neuron(\"motor:right\");",
       "2.0"},
      {"level.result = level.creature_has_neuron(\"sensor:below\") + level.creature_has_neuron(\"motor:left\") + "
       "level.creature_has_neuron(\"motor:above\");",
       "0.0"},
  });
  // Only the base branch turns; the eye stays where it is. Sides are taken from the creature's own
  // direction, so a half turn makes the same eye count as below.
  player.baseBranch->SetAngleDegrees(180);
  // The last row subtracts so that one number checks both: it is 1.0 only if below counts one more
  // than above.
  RunRows({
      {"level.result = level.creature_has_synapse(\"excite\", \"sensor:below\");", "1.0"},
      {"level.result = level.creature_has_synapse(\"excite\", \"sensor:above\");", "0.0"},
      {"level.result = level.creature_has_neuron(\"sensor:below\") - level.creature_has_neuron(\"sensor:above\");",
       "1.0"},
  });
  // Level with the core, the eye lies on the line of the base branch itself. None of the four
  // counts can be negative, so a sum of 0.0 means that each is zero.
  eye->SetPosition(Vector2(core.x + 20, core.y));
  RunRows({
      {"level.result = level.creature_has_synapse(\"excite\", \"sensor:below\") + "
       "level.creature_has_synapse(\"excite\", \"sensor:above\") + level.creature_has_neuron(\"sensor:below\") + "
       "level.creature_has_neuron(\"sensor:above\");",
       "0.0"},
  });
}

// A limb's branches counted by how far their heading turns off the base
// branch's, to either side and across the wrap of a turn.
TEST_F(LevelGameFunctionsTest, PartsAreCountedByTheirTurnOffTheHeading) {
  GiveThePlayerABrain();
  Creature& player = *window->Player();
  std::vector<Branch*> fins;
  for (Branch* branch : player.branches) {
    if (branch->limb != nullptr && branch->limb->name == "fin") fins.push_back(branch);
  }
  ASSERT_EQ(fins.size(), 2u);
  // The turn is measured the short way round and both limits count as inside. With heading 350,
  // fins at 20 and 300 are 30 and 50 degrees off, so both are counted; with heading 0, fins at 20
  // and 60 sit exactly on the limits and still give 2.0.
  const struct {
    float heading, first, second;
    const char* between20And60;
  } rows[] = {
      {0, 30, -45, "2.0"}, {0, 10, -15, "0.0"},   {0, 75, 180, "0.0"},
      {0, 20, 60, "2.0"},  {350, 20, 300, "2.0"}, {180, 150, 220, "2.0"},
  };
  for (const auto& row : rows) {
    SCOPED_TRACE(testing::Message() << row.heading << ": " << row.first << ", " << row.second);
    player.baseBranch->SetAngleDegrees(row.heading);
    fins[0]->SetAngleDegrees(row.first);
    fins[1]->SetAngleDegrees(row.second);
    EXPECT_EQ(Run("level.result = level.creature_has_part_turned(\"fin\", 20, 60);"), row.between20And60);
  }
  // The range covers any turn, so only the capital letter can keep the fins out: part names are
  // matched with their case here too.
  EXPECT_EQ(Run("level.result = level.creature_has_part_turned(\"Fin\", 0, 180);"), "0.0");
}

TEST_F(LevelGameFunctionsTest, WithoutAPlayerTheCreatureFunctionsGiveNothing) {
  window->RemovePlayerCreature();
  // Adding the calls up lets one row check them all. With a game but no player they quietly give
  // nothing, and no error is logged; having no game at all is a different case with its own test.
  RunRows({
      {"level.result = level.creature_has_part(\"fin\") + level.creature_has_muscle() + "
       "level.creature_has_neuron(\"a\") + level.creature_has_synapse(\"a\") + level.creature_width() + "
       "level.creature_height() + level.creature_hide_neurons(\"a\") + level.creature_disable_channels() + "
       "level.creature_has_part_turned(\"fin\", 0, 180);",
       "0.0"},
      {"level.creature_reset_ions(); level.creature_jolt_neurons(); level.result = level.get_player_json();", ""},
  });
  EXPECT_EQ(Logged("ERROR: level."), 0);
}

TEST_F(LevelGameFunctionsTest, TheObjectiveShowsDistancesCaloriesAndTimers) {
  // With distance or calories the text is read as a number and rounded up: 12.3 shows as 13.0,
  // where rounding to the nearest would give 12. The kind is matched in any case.
  RunRows({
      {"level.set_objective(\"12.3\", \"distance\");", ""},
  });
  EXPECT_EQ(workshop->objective, "13.0 m");
  Run("level.set_objective(\"12.3\", \"Calories\");");
  EXPECT_EQ(workshop->objective, "13.0 calories remaining");
  // When the second argument names a timer, the objective shows that timer's remaining time and
  // the first argument is not shown.
  Run("level.timer_create(\"race\", 75); level.set_objective(\"anything\", \"race\");");
  EXPECT_EQ(workshop->objective, FindTimer(TheLevel().timers, "race")->RemainingText());
  EXPECT_NE(workshop->objective, "anything");
  Run("level.set_objective(\"Swim!\");");
  EXPECT_EQ(workshop->objective, "Swim!");
  // Completing the level clears the objective, and a text set afterwards in the same run does not
  // bring it back.
  Run("level.complete(); level.set_objective(\"after\");");
  EXPECT_EQ(workshop->objective, "");
  EXPECT_EQ(workshop->mode, 1);
}

TEST_F(LevelGameFunctionsTest, ThePointerAimsAtTheElementsCentreOrHides) {
  // Each row is one call with the state it depends on. The position is compared only for rows
  // where the pointer should be visible, so the hidden rows leave it empty.
  const struct {
    const char* call;
    bool dropDownOpen;
    bool withPlayer;
    int mode;
    bool visible;
    const char* at;
  } rows[] = {
      {"level.set_tutorialpointer(\"hud\", \"save\");", false, true, 1, true, "310, 405"},
      {"level.set_tutorialpointer(\"HUD\", \"Save\");", true, true, 1, true, "110, 205"},
      {"level.set_tutorialpointer(\"creature\", \"x\");", false, true, 1, true, "20, 25"},
      {"level.set_tutorialpointer(\"creature\", \"x\");", false, false, 1, false, ""},
      {"level.set_tutorialpointer(\"circuit\", \"motor\");", false, true, 1, false, ""},
      {"level.set_tutorialpointer(\"nowhere\", \"x\");", false, true, 1, true, "1, 2"},
  };
  TutorialPointer& pointer = TheLevel().tutorialPointer;
  for (const auto& row : rows) {
    // Puts the pointer at a known spot and shows it before each call. The row with an unknown
    // place expects exactly this 1, 2 again, which proves that the call left the pointer alone.
    pointer.PointAt(Vector2(1, 2));
    workshop->dropDownOpen = row.dropDownOpen;
    workshop->mode = row.mode;
    if (!row.withPlayer) window->RemovePlayerCreature();
    Run(row.call);
    EXPECT_EQ(pointer.shown, row.visible) << row.call;
    if (row.visible) {
      EXPECT_EQ(pointer.position.ToString(true), row.at) << row.call;
    }
    // Brings the player back so that the next row starts with one; the two rows for the creature
    // differ only in this.
    if (!row.withPlayer) window->SpawnPlayerCreature();
  }
  GiveThePlayerABrain();
  // Circuit elements can be pointed at only in mode 0; the same call in mode 1 hid the pointer in
  // the table above. The workshop answers with the neuron's id as x and 7 as y, so the check shows
  // that the right neuron was looked up.
  workshop->mode = 0;
  Run("level.set_tutorialpointer(\"circuit\", \"MOTOR\");");
  EXPECT_EQ(pointer.position.ToString(true), std::to_string(motor->Id()) + ", 7");
  Run("level.set_tutorialpointer(\"circuit\", \"excite\"); level.hide_tutorialpointer();");
  EXPECT_FALSE(pointer.shown);

  // The pointer is drawn on "tooltips": screen points become that layer's.
  DrawLayer& tips = *window->Zel()->FindLayer("tooltips");
  // With the layer moved by (10, 20) and scaled by 2, the save button at 310, 405 becomes (310 -
  // 10) / 2 = 150 and (405 - 20) / 2 = 192.5. The neuron's y of 7 becomes (7 - 20) / 2 = -6.5 in
  // the same way.
  tips.position = {10, 20};
  tips.scale = 2;
  // Applies the new position and scale before the next call converts its screen point.
  window->Zel()->UpdateProjection();
  workshop->mode = 1;
  Run("level.set_tutorialpointer(\"hud\", \"save\");");
  EXPECT_EQ(pointer.position.x, 150);
  EXPECT_EQ(pointer.position.y, 192.5f);
  workshop->mode = 0;
  Run("level.set_tutorialpointer(\"circuit\", \"motor\");");
  EXPECT_EQ(pointer.position.x, (static_cast<float>(motor->Id()) - 10) / 2);
  EXPECT_EQ(pointer.position.y, -6.5f);
}

// The distance text of a place from (0, 0).
std::string FromOrigin(const Vector2& at) {
  // The squares are summed in double and only the result is narrowed to float, then written as the
  // script writes numbers, so the texts can be compared exactly. For (400, 200) that is about
  // 447.2 / 25, or 17.9.
  return NumberText(
      static_cast<float>(std::sqrt(static_cast<double>(at.x) * at.x + static_cast<double>(at.y) * at.y) / 25.0));
}

TEST_F(LevelGameFunctionsTest, PlacesAreMeasuredInUnitsOfTwentyFive) {
  const std::string toSwimmer = "level.result = level.check_distance(\"" + std::to_string(swimmer->id) + "\", \"\");";
  RunRows({
      {"level.result = level.check_distance(\"player\", \"goal\");", "4.0"},
      {"level.result = level.check_distance(\"Player\", \"\");", "0.0"},
  });
  // An empty second place stands for the point (0, 0), so the marker's distance can be worked out
  // from its coordinates alone.
  EXPECT_EQ(Run("level.result = level.check_distance(\"nest\", \"\");"), FromOrigin(Vector2(400, 200)));
  EXPECT_EQ(Run(toSwimmer), FromOrigin(swimmer->GetPosition()));
  // An item sharing the creature's id does not take its place.
  items[0]->id = swimmer->id;
  EXPECT_EQ(Run(toSwimmer), FromOrigin(swimmer->GetPosition()));
}

TEST_F(LevelGameFunctionsTest, CreaturesItemsAndEggsAreCountedNamedAndCleared) {
  const std::string diverId = std::to_string(diver->id);
  // The c_str here points into a temporary string that lives until the whole RunRows statement
  // ends. Building the table in a variable first would leave this row with a dangling pointer.
  RunRows({
      {("level.result = level.get_creature_name(" + diverId + ");").c_str(), "Diver"},
      {"level.result = level.get_creature_name(12345);", "creature"},
      {"level.result = level.count_creatures();", "3.0"},
      {"level.result = level.count_creatures(\"DIVER\");", "1.0"},
      {"level.result = level.count_items();", "5.0"},
      {"level.result = level.count_items(\"Rock\");", "2.0"},
      {"level.result = level.count_item_tags(\"SHINY\");", "2.0"},
      {"level.clear_item_tags(\"shiny\"); level.result = level.count_item_tags(\"shiny\");", "1.0"},
      {"level.clear_item_tags(); level.result = level.count_item_tags(\"shiny\");", "0.0"},
  });
  EXPECT_EQ(items[1]->tags.size(), 0u);
  // The same creature is named once by name and once by id. The second capture finds it already
  // held, so there is one beam and not two.
  Run("level.beacon_capture(\"goal\", \"diver\"); level.beacon_capture(\"goal\", \"" + diverId + "\");");
  const LevelBeacon& goal = *FindBeacon(TheLevel().Beacons(), "goal");
  ASSERT_EQ(goal.beams.size(), 1u);
  EXPECT_EQ(goal.beams[0]->Target(), diver);
  // Both names are looked up even though the first fails, so a single call reports the beacon and
  // the creature.
  Run("level.beacon_capture(\"nobeacon\", \"nobody\");");
  EXPECT_EQ(Logged("ERROR: could not find beacon 'nobeacon'"), 1);
  EXPECT_EQ(Logged("ERROR: could not find creature 'nobody'"), 1);
  window->RemovePlayerCreature();
  Run("level.beacon_capture(\"goal\", \"player\");");
  EXPECT_EQ(Logged("ERROR: could not find creature 'player'"), 1);

  // Taken before hatching so that the check is about the growth: two eggs give two creatures more.
  // Each egg also leaves one piece of either shell half, which makes four items.
  const size_t before = window->dish->creatures.size();
  Run("level.hatch_all_eggs();");
  EXPECT_EQ(window->dish->creatures.size(), before + 2);
  EXPECT_EQ(Run("level.result = level.count_items(\"eggpiece1\") + level.count_items(\"eggpiece2\");"), "4.0");
  // A fresh egg is added so that order66 meets creatures, an egg and shells together. Counted
  // within the same script, no creature is left and the plankton is, hence 1.0.
  Run("level.add_creature(\"pip\", \"egg\", \"pos:700,150\"); level.order66();"
      "level.result = level.count_creatures() + level.count_items(\"plankton\");");
  EXPECT_EQ(TheLevel().variables["result"], "1.0");
  // The creatures are still in the dish's list at this point, only marked as destroyed. The
  // script's count already leaves them out, so code that walks the list has to check the mark.
  for (const auto& creature : window->dish->creatures) EXPECT_TRUE(creature->IsDestroyed());
  // The hatched eggs' shells went with the eggs; the plankton and rocks stay.
  EXPECT_EQ(Run("level.result = level.count_items();"), "3.0");
}

TEST_F(LevelGameFunctionsTest, CompletionShowsTheBarAfterItsDelayAndTakesTheEndscreenRows) {
  // The second completion does not replace the first one's message, and the contestant added
  // before completing is kept.
  Run("level.add_contestant_to_endscreen(\"a\", 1500); level.complete(\"Race over!\"); level.complete(\"again\");");
  RaceEnd& end = TheLevel().raceEnd;
  EXPECT_EQ(end.message, "Race over!");
  EXPECT_EQ(end.times.size(), 1u);
  // The bar waits out a delay in game time: it is still hidden after this long frame and up after
  // 200 ms more.
  Frame(2600);
  EXPECT_FALSE(end.shown);
  Frame(200);
  EXPECT_TRUE(end.shown);
  // Taking the completion back hides the bar and empties the list of times, so the level can be
  // completed afresh.
  Run("level.uncomplete(); level.result = level.completed;");
  EXPECT_EQ(TheLevel().variables["result"], "0.0");
  EXPECT_FALSE(end.shown);
  EXPECT_TRUE(end.times.empty());
  // Completing again without a message keeps the earlier text, and the bar comes up a second time.
  // A negative countdown is taken as zero seconds, not refused.
  Run("level.complete(); level.show_text(\"hi\"); level.run_countdown(-3);");
  Frame(2800);
  EXPECT_EQ(end.showings, 2);
  EXPECT_EQ(end.message, "Race over!");
  ASSERT_TRUE(TheLevel().GetCountdown());
  EXPECT_EQ(TheLevel().GetCountdown()->timer.duration, 0);
  EXPECT_EQ(Logged("Show: hi"), 1);
  // The end screen keeps four times at most; further contestants are dropped without an error.
  for (int i = 0; i < 6; ++i) end.AddContestantTime("c", 1.0f);
  EXPECT_EQ(end.times.size(), 4u);
  // Opened at the very end, since the open chooser holds the game's updates and later ticks would
  // do nothing.
  Run("level.open_contestant_modal();");
  EXPECT_NE(window->contestantModal, nullptr);
}

TEST_F(LevelGameFunctionsTest, LeavingTheGameEmptiesTheAutosaveCompletedOrNot) {
  TheLevel().dot->unlockOnWin = {"Drift Race"};
  // The coordinates are cut to whole numbers, not rounded: 250.7 becomes 250.
  Run("level.add_beacon(\"far\", 250.7, 300.2);");
  EXPECT_EQ(Logged("Making beacon at 250, 300"), 1);
  // The level was never completed here, yet leaving clears the saved steps once and leaves the
  // list of unlocks as it was set.
  window->End();
  EXPECT_EQ(workshop->stepFileClears, 1);
  EXPECT_EQ(TheLevel().dot->unlockOnWin, std::vector<std::string>{"Drift Race"});
}

TEST_F(LevelGameFunctionsTest, WithoutAGameEachFunctionGivesNothingWithOneErrorAtMost) {
  // Every game function, as a world map's level would call it: the value
  // the call gives and the ERROR lines it logs.
  const struct {
    // The order matters for the timer rows: the timer made by the first is read by the later ones.
    // Timers belong to the level and need no game, so they work without an error, and
    // timer_current gives the full 1.0.
    const char* call;
    const char* result;
    int errors;
  } rows[] = {
      {"mouse_down()", "0.0", 0},
      {"timer_create(\"t\", 1)", "", 0},
      {"timer_loop(\"t\", 1)", "", 0},
      {"timer_reset(\"t\")", "", 0},
      {"timer_current(\"t\")", "1.0", 0},
      {"timer_elapsed(\"t\")", "0.0", 0},
      {"timer_tick(\"t\")", "0.0", 0},
      {"window_focus()", "0.0", 1},
      {"window_set_focus(1)", "", 1},
      {"brain_painting()", "", 1},
      {"brain_stimulator()", "1.0", 0},
      {"editor_category()", "", 1},
      {"editor_symmetry()", "0.0", 1},
      {"set_max_undo(3)", "", 1},
      {"open_creature_file_modal()", "", 1},
      {"toggle_live()", "", 1},
      {"load_lineset(\"a\")", "", 1},
      {"play_line(\"a\")", "", 1},
      {"play_line_interrupt(\"a\")", "", 1},
      {"play_line_softinterrupt(\"a\")", "", 1},
      {"interrupt_line()", "", 1},
      {"line_playing()", "0.0", 1},
      {"creature_has_part(\"fin\")", "0.0", 1},
      {"creature_has_part_turned(\"fin\", 0, 90)", "0.0", 1},
      {"creature_has_muscle()", "0.0", 1},
      {"creature_has_neuron(\"a\")", "0.0", 1},
      {"creature_has_synapse(\"a\")", "0.0", 1},
      {"creature_is_saved()", "0.0", 0},
      {"creature_width()", "0.0", 1},
      {"creature_height()", "0.0", 1},
      {"creature_hide_neurons(\"a\")", "0.0", 1},
      {"creature_unablate_neurons()", "", 1},
      {"creature_reset_ions()", "", 1},
      {"creature_reset_optogenetics()", "", 1},
      {"creature_jolt_neurons()", "", 1},
      {"creature_disable_neurons(\"a\")", "0.0", 1},
      {"creature_enable_neurons(\"a\")", "0.0", 1},
      {"creature_disable_channels()", "0.0", 1},
      {"creature_enable_channels()", "0.0", 1},
      {"get_player_json()", "", 1},
      {"set_tutorialpointer(\"hud\", \"save\")", "", 1},
      {"hide_tutorialpointer()", "", 0},
      {"run_countdown(3)", "", 1},
      {"countdown_picture()", "4.0", 0},
      {"set_objective(\"a\")", "", 1},
      {"set_gif_popout(\"a\")", "", 1},
      {"show_text(\"a\")", "", 0},
      {"open_contestant_modal()", "", 1},
      {"add_contestant_to_endscreen(\"a\", 1)", "", 0},
      {"complete()", "", 0},
      {"lose()", "", 0},
      {"uncomplete()", "", 0},
      {"check_distance(\"player\", \"goal\")", "0.0", 1},
      {"beacon_capture(\"goal\", \"player\")", "", 1},
      {"get_creature_name(1)", "", 1},
      {"count_creatures()", "0.0", 1},
      {"count_items()", "0.0", 1},
      {"count_item_tags(\"a\")", "0.0", 1},
      {"clear_item_tags()", "", 1},
      {"order66()", "", 1},
      {"hatch_all_eggs()", "", 1},
  };
  // Pins the size of the table, so a row that is added or lost has to be acknowledged here as
  // well.
  EXPECT_EQ(std::size(rows), 61u);
  // Takes the game away from the level while its script goes on running, so the rows can still be
  // run through Run.
  World().levelHost = nullptr;
  for (const auto& row : rows) {
    // The log keeps growing over the whole test, so each row is judged by the difference its own
    // call makes.
    const int before = Logged("ERROR: level.");
    EXPECT_EQ(Run(std::string("level.result = level.") + row.call + ";"), row.result) << row.call;
    EXPECT_EQ(Logged("ERROR: level.") - before, row.errors) << row.call;
  }
  // Asked again, as a map's level would every frame: none is said again.
  const int said = Logged("ERROR: level.");
  for (const auto& row : rows) Run(std::string("level.result = level.") + row.call + ";");
  EXPECT_EQ(Logged("ERROR: level."), said);
  EXPECT_FALSE(window->live);
  EXPECT_EQ(TheLevel().tutorialPointer.shown, false);
}

// A loop naming a new missing file each call looked for it and said so
// each time (two lines a call, 150,000 in 5 s): a call names at most so
// many files in the level's life, the refusal said once.
TEST_F(LevelGameFunctionsTest, ACallNamesFewFilesInTheLevelsLife) {
  // The rows build on each other. The first two each spend one name of their function's allowance
  // on same, so the later loops get 63 new names in before the refusal, 64 in all.
  const struct {
    const char* call;      // with `n` a new number each time
    const char* function;  // as the refusal names it
    const char* missLine;  // said by the game for each missing file; none when the fake says nothing
    int misses;            // lines of it: a name found missing is not looked for again
  } rows[] = {
      {"level.load_lineset(\"same\");", "", "LOADING LINESET same", 1},
      {"level.tileset = \"same\";", "", "TILESET NOT FOUND IN SCRIPTS.txt : same", 1},
      // 63 new names after "same".
      {"level.load_lineset(\"l\" + n);", "level.load_lineset", "LOADING LINESET l", 63},
      {"level.tileset = \"t\" + n;", "level.tileset", "TILESET NOT FOUND IN SCRIPTS.txt : t", 63},
      {"level.set_gif_popout(\"g\" + n);", "level.set_gif_popout", nullptr, 0},
  };
  for (const auto& row : rows) {
    const int before = row.missLine != nullptr ? Logged(row.missLine) : 0;
    // A refusal does not stop the script: the loop still reaches its 200 turns.
    EXPECT_EQ(Run(std::string("var n = 0; while (n < 200) { ") + row.call + " n = n + 1; } level.result = n;"), "200.0")
        << row.call;
    if (row.missLine != nullptr) EXPECT_EQ(Logged(row.missLine) - before, row.misses) << row.call;
    // The rows that repeat one name never reach the limit, so they leave the function empty and
    // are not checked for a refusal.
    if (*row.function != '\0')
      EXPECT_EQ(Logged(std::string("files to ") + row.function + ", the most a level may"), 1) << row.call;
  }
}

TEST_F(LevelGameFunctionsTest, ArgumentCountsStopTheRunUnderTheirNames) {
  // Some functions report under a shared name: both interrupting calls fail as level.play_line,
  // and enabling neurons fails under the name for disabling them. Each expected text must occur in
  // one row only, because the log is counted over the whole test.
  const struct {
    const char* call;
    const char* failure;
  } rows[] = {
      {"level.play_line_softinterrupt();", "level.play_line has too few parameters"},
      {"level.play_line_interrupt(\"a\", \"b\", \"c\");", "level.play_line has too many parameters"},
      {"level.creature_enable_neurons(\"a\", \"b\");", "level.creature_disable_neurons has too many"},
      {"level.creature_disable_neurons();", "level.creature_disable_neurons has too few"},
      {"level.creature_enable_channels(\"a\", \"b\");", "level.creature_[en/dis]able_channels has too many"},
      {"level.timer_current();", "level.timer_current has too few"},
      {"level.timer_elapsed();", "level.timer_elapsed has too few"},
      {"level.timer_tick();", "level.timer_tick has too few"},
      {"level.window_set_focus();", "level.window_set_focus has too few"},
      {"level.set_max_undo();", "level.set_max_undo has too few"},
      {"level.run_countdown();", "level.run_countdown has too few"},
      {"level.show_text();", "level.show_text has too few"},
      {"level.add_contestant_to_endscreen(\"a\");", "level.add_contestant_to_endscreen has too few"},
      {"level.count_item_tags();", "level.count_item_tags has too few"},
      {"level.creature_hide_neurons();", "level.creature_hide_neurons has too few"},
      {"level.set_tutorialpointer(\"hud\");", "level.set_tutorialpointer has too few"},
      {"level.timer_create(\"t\");", "level.timer_create has too few"},
  };
  for (const auto& row : rows) {
    // A wrong number of arguments ends the script at that call, so the assignment after it never
    // runs and the result stays empty.
    EXPECT_EQ(Run(std::string(row.call) + " level.result = \"went on\";"), "") << row.call;
    EXPECT_EQ(Logged(row.failure), 1) << row.call;
  }
  // The game goes on: the next run is whole.
  EXPECT_EQ(Run("level.result = \"fine\";"), "fine");
}

// A loop of one level call, or of one write of a level variable, did work
// its one statement did not pay for (texts of millions of characters laid
// out, a window opened, live play toggled, a creature written as JSON, a
// text compared; 1 to 3 frames in 20 s), or logged lines nothing paid for
// (20 MB of them in a frame). Each pays by its work before doing it, and
// for its lines as a call does: a loop under a budget turns only so often
// and logs only so many lines. A text too long to show is refused, said once.
TEST_F(LevelGameFunctionsTest, ALoopOfOneCallPaysForItsWorkAndItsLines) {
  constexpr int64_t kBudget = 20000;
  constexpr int64_t kLong = 100000;  // characters, past what a level may show
  // The most lines the budget can pay for, with four to spare for lines logged around the run.
  const int64_t kMostLines = kBudget / ScriptCosts::kStatementsPerLine + 4;
  GiveThePlayerABrain();
  const Creature& player = *window->Player();
  const DishEngine& dish = *window->dish;
  // What the walks of the player's brain and of the dish touch, paid as elements.
  int64_t channels = 0, synapses = 0;
  // Counted from the real brain and not written as fixed numbers, so the limits below follow the
  // sample creature if it changes.
  for (const auto& biobit : player.brain->Biobits()) {
    channels += static_cast<int64_t>(biobit->Channels().size());
    synapses += static_cast<int64_t>(biobit->Synapses().size());
  }
  const auto turnsFor = [&](int64_t elements) {
    // Turns the budget into units and divides by the units one turn costs. The division drops its
    // remainder, so one is added for the turn that is only partly paid for.
    return kBudget * ScriptCosts::kUnitsPerStatement / (elements * ScriptCosts::kUnitsPerElement) + 1;
  };
  const int64_t jsonBytes = static_cast<int64_t>(CreatureDocument::ToJsonText(player).size());
  const struct {
    // The setup runs once before the endless loop and the body on every turn; mostTurns is an
    // upper limit, not an exact count. For a text of 4000 characters it is 20000 / 4000 + 1 = 6
    // turns.
    const char* what;
    const char* setup;
    const char* body;
    int64_t mostTurns;
  } loops[] = {
      {"an objective too long to show", "var s = \"x\" * 100000;", "level.set_objective(s);",
       kBudget * ScriptCosts::kUnitsPerStatement / kLong + 1},
      {"a long objective", "var s = \"x\" * 4000;", "level.set_objective(s);", kBudget / 4000 + 1},
      {"a shown text too long to show", "var s = \"x\" * 100000;", "level.show_text(s);",
       kBudget * ScriptCosts::kUnitsPerStatement / kLong + 1},
      {"a long complete message", "var s = \"x\" * 4000;", "level.set_complete_message(s);", kBudget / 4000 + 1},
      {"a long name", "var s = \"x\" * 4000;", "level.name = s;", kBudget / 4000 + 1},
      {"the creature file window", "", "level.open_creature_file_modal();",
       kBudget / LevelBudget::kStatementsPerModal + 1},
      {"the player's JSON", "", "level.get_player_json();",
       std::min(kBudget / LevelBudget::kStatementsPerPlayerJson,
                kBudget * ScriptCosts::kUnitsPerStatement / (jsonBytes * LevelBudget::kJsonUnitsPerByte)) +
           1},
      {"the window's focus", "", "level.window_set_focus(1);", kBudget / LevelBudget::kStatementsPerFocus + 1},
      {"the camera on everything", "", "level.camera_follows_everything();",
       turnsFor(static_cast<int64_t>(dish.creatures.size() + dish.items.size()))},
      {"every channel enabled", "", "level.creature_enable_channels();", turnsFor(2 * channels)},
      {"neurons' channels disabled", "", "level.creature_disable_neurons(\"sensor\");", turnsFor(2 * channels)},
      {"synapses counted", "", "level.creature_has_synapse(\"excite\");", turnsFor(2 * synapses)},
      {"long texts compared", "var s = \"x\" * 100000; var t = \"x\" * 100000;", "if (s == t) { }",
       kBudget * ScriptCosts::kUnitsPerStatement / kLong + 1},
      {"a long text searched", "var s = \"x\" * 100000;", "s.find(\"y\");",
       kBudget * ScriptCosts::kUnitsPerStatement / kLong + 1},
      {"a level variable", "", "level.v = 1;", kMostLines},
      {"the creature's calories", "", "level.creature_calories = 5;", kMostLines},
      {"a tileset that is not there", "", "level.tileset = \"nosuch\";", kMostLines},
      {"a folder of voice lines", "", "level.line_folder = \"x\";", kMostLines},
      // Late: going live hatches a new player.
      {"live toggled", "", "level.toggle_live();", kBudget / LevelBudget::kStatementsPerLiveToggle + 1},
      // Last: the chooser, once open, holds the game's updates.
      {"the contestant chooser", "", "level.open_contestant_modal();", kBudget / LevelBudget::kStatementsPerModal + 1},
  };
  for (const auto& row : loops) {
    // Draws from the fixture's counter, so these files never share a name with those written by
    // Run. The table above is called loops because a local rows would hide that counter.
    const std::string name = "loop" + std::to_string(rows++);
    // The loop has no end of its own; only the budget stops it. It counts its finished turns in n,
    // which the test reads afterwards.
    roots.WriteUser("levels/t/" + name + ".mc", std::string("var level = registerlevel(); var n = 0; ") + row.setup +
                                                    " while (true) { " + row.body + " n = n + 1; }");
    TheLevel().budget.statements = kBudget;
    TheLevel().variables["row"] = name;
    // Created just before the tick, so it collects the lines of this one run only.
    WorldLog seen;
    Tick();
    TheLevel().variables["row"] = "";
    // Run's result cannot be used, as the script is cut off before it could set one. The
    // sub-script's scope outlives the run in the level's cache, keyed by its path and a comma, and
    // n is looked up there.
    const Ref<VMScope>& loop = TheLevel().script->subscriptCache["t/" + name + ","];
    ASSERT_TRUE(loop) << row.what;
    const VMValue* turns = loop->Lookup("n");
    ASSERT_NE(turns, nullptr) << row.what;
    // At least one turn has to finish: a charge so high that even the first call was refused would
    // otherwise pass the upper limits unnoticed.
    EXPECT_GT(VMValueToFloat(turns), 0.0f) << row.what;
    EXPECT_LE(VMValueToFloat(turns), static_cast<float>(row.mostTurns)) << row.what;
    EXPECT_LE(static_cast<int64_t>(seen.lines.size()), kMostLines) << row.what;
    // Checked after every row, so no call may leave a text behind that is longer than the level
    // may show.
    EXPECT_LE(workshop->objective.size(), LevelBudget::kMostTextBytes) << row.what;
    EXPECT_LE(TheLevel().raceEnd.message.size(), LevelBudget::kMostTextBytes) << row.what;
  }
  // Back to the default budget, so that nothing after the loops runs under the small one.
  TheLevel().budget.statements = LevelBudget().statements;
}
}  // namespace

// Each start or end of live play builds or keeps the player's creature: a
// loop of them held a frame for seconds. A run toggles only so often, said
// once; the next run may again.
TEST_F(LevelGameFunctionsTest, ARunStartsOrEndsLivePlayOnlySoOften) {
  // Every turn asks for live play twice, once by the call and once by writing level.live. Past the
  // limit the requests are refused but the script runs on to its end, and the refusal is logged a
  // single time.
  EXPECT_EQ(Run("var i = 0; while (i < 20) { level.toggle_live(); level.live = 1; i = i + 1; } "
                "level.result = \"went on\";"),
            "went on");
  EXPECT_EQ(Logged("live play more than " + std::to_string(LevelBudget::kMostLiveTogglesPerRun) + " times"), 1);
  // Whether live play is on at this point depends on where the limit fell, so the state is noted
  // and the next run is only required to change it.
  const bool afterCapped = window->IsLive();
  EXPECT_EQ(Run("level.toggle_live(); level.result = \"again\";"), "again");
  EXPECT_NE(window->IsLive(), afterCapped);
}
