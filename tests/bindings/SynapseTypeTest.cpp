// Synapse-type scripts and the registry of the shipped types.
#include "BindingsTestKit.h"
#include "bindings/SynapseScriptInterface.h"
#include "brain/Choice.h"
#include "brain/cells/Synapse.h"

namespace {

using SynapseTypes = BindingsTest;

TEST_F(SynapseTypes, TheRegistryFindsAndStepsThroughTheShippedTypes) {
  LoadSynapseTypes(true);
  // The position checks below rest on this order, and the size is asserted because
  // SynapseTypeAt(0) is dereferenced further down.
  ASSERT_EQ(SynapseTypeCount(), 3);
  EXPECT_EQ(SynapseTypeNameAt(0), "Excite");
  EXPECT_EQ(SynapseTypeNameAt(1), "Inhibit");
  EXPECT_EQ(SynapseTypeNameAt(2), "Modulate");
  // Positions off either end are answered, not wrapped: 3, one past the last, gives an empty name
  // and -1 gives null.
  EXPECT_EQ(SynapseTypeNameAt(3), "");
  EXPECT_EQ(SynapseTypeAt(-1), nullptr);
  EXPECT_EQ(SynapseTypeAt(0)->type, "excite.mc");
  EXPECT_EQ(SynapseTypeAt(0)->icon, "gfx/brain/excite.svg");

  EXPECT_EQ(FindSynapseType("GABA"), SynapseTypeAt(1));
  EXPECT_EQ(FindSynapseType("excite"), SynapseTypeAt(0));
  EXPECT_EQ(SynapseTypeKeyByName("glutamate"), "excite");
  EXPECT_EQ(FindSynapseType("nothing"), nullptr);
  EXPECT_TRUE(Logged("ERROR: could not find synapse with name 'nothing'"));

  Synapse last, first, stray;
  last.name = "modulate";
  first.name = "Excite";
  stray.name = "Unknown";
  // Steps wrap round the three types: 2 + 1 comes back to 0, and 0 - 1 goes to 2. A name the
  // registry lacks steps forward to 0, as if it stood at -1, and logs no error.
  EXPECT_EQ(StepSynapseType(last, 1), SynapseTypeAt(0));
  EXPECT_EQ(StepSynapseType(first, -1), SynapseTypeAt(2));
  EXPECT_EQ(StepSynapseType(stray, 1), SynapseTypeAt(0));
  EXPECT_EQ(SynapseTypeIndex(last), 2);

  // Each template has its channels: Na on glutamate, K on GABA, gain on serotonin.
  EXPECT_GT(SynapseTypeAt(0)->postChannel->RawConductance(0), 0.0f);
  EXPECT_GT(SynapseTypeAt(1)->postChannel->RawConductance(1), 0.0f);
  EXPECT_GT(SynapseTypeAt(2)->postChannel->ModulationGain(), 0.0f);
  EXPECT_EQ(ErrorLines(), 1);
}

TEST_F(SynapseTypes, OptionsOfTemplatesAndRealSynapses) {
  // The second add_variants of 'speed' must neither add an option nor replace the variants, so
  // 'slow' stays first. 'SPEED' reaches the same option, and desc carries the selected variant out
  // to where the test can read it.
  File("synapses/t_twice.mc",
       "var synapse = registersynapse(); initialize = func() { synapse.add_variants('speed', 'slow', 'fast');"
       " synapse.add_variants('speed', 'x', 'y', 'z'); synapse.set_default_option('SPEED', 'fast');"
       " synapse.desc = synapse.get_selected_option('speed'); synapse.set_channel_pre('excite_pre'); };");
  Synapse templateSynapse;
  MakeRef<SynapseScriptInterface>()->RunScript(templateSynapse, "t_twice.mc", true);
  ASSERT_EQ(templateSynapse.options.size(), 1u);
  auto* speed = dynamic_cast<ChoiceVariant*>(templateSynapse.options[0].get());
  EXPECT_EQ(speed->variants[0], "slow");
  EXPECT_EQ(templateSynapse.description, "fast");
  ASSERT_TRUE(templateSynapse.preChannel);

  // A real synapse keeps its selection: set_default_option does nothing.
  Biobit* pre = NewBiobit();
  Biobit* post = NewBiobit();
  Synapse real;
  real.pre = pre;
  real.post = post;
  // The same script now runs with both ends set: the selection stays at the first variant, and the
  // channel from set_channel_pre lands in the list of pre, the same object as real.preChannel.
  real.ApplyType("t_twice", nullptr);
  EXPECT_EQ(real.description, "slow");
  EXPECT_EQ(real.type, "t_twice");
  ASSERT_EQ(pre->Channels().size(), 1u);
  EXPECT_EQ(pre->Channels()[0], real.preChannel);
}

TEST_F(SynapseTypes, IconsAndUnknownNames) {
  // The script copies icon into name to show that the bare file name has gained its folder. The
  // refused '../up.png' leaves the earlier icon, and the unknown call does not stop the script,
  // since the unknown property after it is logged too.
  File(
      "synapses/t_icon.mc",
      "var synapse = registersynapse(); initialize = func() { synapse.icon = 'excite.png'; synapse.name = synapse.icon;"
      " synapse.icon = '../up.png'; synapse.bogus(); var q = synapse.other; synapse.set_channel_post('/etc/x'); };");
  Synapse s;
  MakeRef<SynapseScriptInterface>()->RunScript(s, "t_icon", true);
  EXPECT_EQ(s.name, "gfx/brain/excite.png");
  EXPECT_EQ(s.icon, "gfx/brain/excite.png");
  EXPECT_TRUE(Logged("ERROR: refused icon name '../up.png' from a script"));
  EXPECT_TRUE(Logged("===== ERROR: No context for calling 'bogus' found in internal object"));
  EXPECT_TRUE(Logged("===== ERROR: No context for getting 'other' found in internal synapse object"));
  EXPECT_FALSE(s.postChannel);
}

}  // namespace
