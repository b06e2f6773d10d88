// The cells the palette offers, run as the brain runs them: the plain
// neuron rests, the pacemaker fires on its own beat, its inhibiting mode
// keeps it quiet, and both its options reach its channel.
#include <functional>

#include "BrainEditorKit.h"
#include "brain/Choice.h"
#include "brain/channels/IonChannel.h"

namespace braintest {
namespace {

using PaintableCellsTest = BrainEditorTest;

// How often a neuron of that type fires (rises through 0 mV) over `frames`
// frames of the brain running alone, with its options set first.
int Spikes(Brain& brain, const std::string& type, int frames, const std::function<void(Biobit&)>& configure = {}) {
  Biobit* b = FindCellGenerator(type)->MakeCell(brain, brain.Ganglia()[0]->GetTileAt(-4, 4, 0), nullptr);
  if (configure) {
    configure(*b);
    const std::vector<std::shared_ptr<Choice>> kept = b->Options();
    b->ApplyScriptByHash(b->ScriptHash(), &kept);
  }
  brain.Update();
  int spikes = 0;
  bool above = false;
  for (int i = 0; i < frames; ++i) {
    brain.Simulate(1.0f / 60.0f);
    if (b->voltage > 0 && !above) ++spikes;
    above = b->voltage > 0;
    brain.Update();
  }
  b->Delete();
  brain.Update();
  return spikes;
}

ChoiceVariant& Mode(Biobit& b) { return static_cast<ChoiceVariant&>(*b.Options().at(0)); }

TEST_F(PaintableCellsTest, ThePacemakerFiresOnItsOwnBeat) {
  EXPECT_EQ(Spikes(brain, "neuron", 240), 0) << "a plain neuron rests";
  EXPECT_GE(Spikes(brain, "pacemaker", 240), 2) << "the pacemaker fires without input, again and again";
  EXPECT_EQ(Spikes(brain, "pacemaker", 240, [](Biobit& b) { Mode(b).Select("inhibit"); }), 0)
      << "inhibiting, it only pulls itself down";
  // The slider's beat and the mode reach the pacemaker channel.
  Biobit* b = FindCellGenerator("pacemaker")->MakeCell(brain, brain.Ganglia()[0]->GetTileAt(2, -2, 0), nullptr);
  static_cast<ChoiceSlider&>(*b->Options().at(1)).SetValue(180);
  Mode(*b).Select("inhibit");
  const std::vector<std::shared_ptr<Choice>> kept = b->Options();
  b->ApplyScriptByHash(b->ScriptHash(), &kept);
  EXPECT_EQ(b->Channels().back()->Option(), "180.0,inhibit");
  int errors = 0;
  for (const std::string& line : logLines) errors += line.rfind("ERROR", 0) == 0 ? 1 : 0;
  EXPECT_EQ(errors, 0);
}

}  // namespace
}  // namespace braintest
