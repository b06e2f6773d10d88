// Script texts, their preparation and hash, loading by name and the light
// scripts.
#include <cstdio>

#include "BindingsTestKit.h"
#include "app/AppState.h"
#include "bindings/DocumentScripts.h"
#include "bindings/LightScriptInterface.h"
#include "bindings/ScriptCache.h"
#include "bindings/ScriptText.h"
#include "platform/Fatal.h"
#include "render/ZelLight.h"
#include "script/memory/VMString.h"
#include "script/vm/VM.h"

namespace {

using ScriptKinds = BindingsTest;

TEST(ScriptText, HashesAndPreparation) {
  struct HashCase {
    const char* text;
    int32_t hash;
  };
  // "hello world" and "var x = 1;" have a negative 32-bit h.
  const HashCase hashes[] = {{"", 5381}, {"abc", 3416112}, {"hello world", 8076570}, {"var x = 1;", 8972257}};
  for (const auto& c : hashes) EXPECT_EQ(ScriptHash(std::string(c.text)), c.hash) << c.text;
  for (const char* text :
       {"x", "\xc3\xa9t\xc3\xa9", "a much longer text with\nlines\tand tabs", "a\xff~\x7f", "\xf0\x9f\x90\x9f!"}) {
    int32_t h = ScriptHash(std::string(text));
    EXPECT_GE(h, 0);
    EXPECT_LT(h, 9999991);
    EXPECT_EQ(h, ScriptHash(Utf8ToUtf16(text))) << text;  // a text hashes as its UTF-16 form
  }

  struct PrepCase {
    const char* raw;
    const char* prepared;
  };
  const PrepCase preparations[] = {
      {"a = \"x\";\r\n b = 2; // note\nc = 3;", "a = 'x'; b = 2; c = 3;"},
      {"var\tx = 1;", "varx = 1;"},
      {"if (a && b) c = d & e;", "if (a andand b) c = d and e;"},
      {"s = 'http://x';", "s = 'http:"},
      {"x = 1; // last line without a break", "x = 1; "},
      {"\n\n", ""},
  };
  for (const auto& c : preparations) EXPECT_EQ(PrepareScriptText(c.raw), c.prepared) << c.raw;
  EXPECT_EQ(StripComments("a#b|c|#d", "#", "|", ";"), "a;c;;");
  EXPECT_EQ(ChannelScriptBaseName("LEAK.mc"), "leak");
}

// A scan fault in one of the game's own scripts is printed once, by the
// fatal path.
TEST(ScriptInterfaceCompile, AGameScriptScanFaultIsPrintedOnce) {
  EXPECT_EXIT(
      {
        int printed = 0;
        SetScriptPrintSink([&](const std::string&) { ++printed; });
        SetScriptLogSink([&](const std::string&) { ++printed; });
        SetFatalHook([&](const std::string& message) {
          std::fprintf(stderr, "printed %d before the fatal path: %s\n", printed, message.c_str());
        });
        Ref<LightScriptInterface> script = MakeRef<LightScriptInterface>();
        script->source = "s = 'unclosed";
        script->Compile();
      },
      ::testing::ExitedWithCode(255), "printed 0 before the fatal path: Scanner error: String ended unexpectedly");
}

TEST_F(ScriptKinds, ACellScriptEndingInACommentLosesItsEntryCall) {
  Biobit* b =
      Scripted("t_kinds_comment", "var cell = registercell(); initialize = func() { cell.name = 'ran'; };\n// end");
  EXPECT_EQ(b->name, "");
  EXPECT_NE(b->ScriptHash(), 0);
  Biobit* quoted =
      Scripted("t_kinds_quotes", "var cell = registercell();\ninitialize = func() {\n\tcell.name = \"q\";\n};\n");
  EXPECT_EQ(quoted->name, "q");
}

TEST_F(ScriptKinds, AMissingScriptIsReportedAndNotRun) {
  Biobit* b = NewBiobit();
  b->ApplyScriptByName("t_kinds_absent", nullptr);
  EXPECT_TRUE(Logged("ERROR: cells/t_kinds_absent.mc not found!"));
  EXPECT_EQ(b->ScriptHash(), 0);
  EXPECT_TRUE(printed.empty());  // no runtime error of a missing initialize()
  auto channel = IonChannel::CreateByName(nullptr, "t_kinds_absent", "");
  EXPECT_TRUE(Logged("ERROR: channels/t_kinds_absent.mc not found!"));
  EXPECT_EQ(channel->Name(), "Channel");
}

TEST_F(ScriptKinds, LightsByNameShareOneScriptAndKeepTheirParameters) {
  File("lights/t_bulb.mc",
       "var light = registerlight(); initialize = func() { light.foo = light.foo + 3; light.s = 'text'; light.r = 0.5; "
       "};");
  ZelLight first, second;
  first.SetDefaults();
  second.SetDefaults();
  LightScriptInterface::ApplyByName(first, "t_bulb");
  // The file changes, but the name is cached: it is not read again.
  File("lights/t_bulb.mc", "var light = registerlight(); initialize = func() { light.r = 0.1; };");
  LightScriptInterface::ApplyByName(second, "T_Bulb.mc");
  EXPECT_EQ(first.scriptHash, second.scriptHash);
  EXPECT_EQ(first.params["foo"], 3.0f);  // unknown names are stored; unset ones read 0
  EXPECT_EQ(first.params["s"], 0.0f);    // a text stores its number field
  EXPECT_EQ(second.params["r"], 0.5f);
  auto* script = FindLightScript(first.scriptHash);
  ASSERT_NE(script, nullptr);
  EXPECT_EQ(script->light, &second);
  second.params["r"] = 0.9f;
  EXPECT_EQ(first.params["r"], 0.5f);

  // The light scripts the lights module uses.
  auto shipped = NewLightFromScript("capturegold");
  EXPECT_NEAR(shipped->params["r"], 0.91f, 1e-6);
  EXPECT_TRUE(GetLightScripts().HasScript(shipped->scriptHash));
  ZelLight plain;
  plain.SetDefaults();
  GetLightScripts().ApplyToLight(plain, 1);  // an uncached hash leaves the light
  EXPECT_EQ(plain.scriptHash, 0);
}

TEST_F(ScriptKinds, ShippedLightsRiseInScale) {
  float last = 0.0f;
  for (const char* name : {"smallblue", "medblue", "bigblue", "hugeblue"}) {
    auto light = NewLightFromScript(name);
    EXPECT_GT(light->params["scale"], last) << name;
    last = light->params["scale"];
  }
  EXPECT_EQ(ErrorLines(), 0);
}

TEST_F(ScriptKinds, ACallOnALightIsAScriptFault) {
  File("lights/t_pulse.mc", "var light = registerlight(); initialize = func() { light.pulse(); };");
  ZelLight light;
  light.SetDefaults();
  ContainGameScriptFaults contained;
  try {
    LightScriptInterface::ApplyByName(light, "t_pulse");
    ADD_FAILURE() << "no fault";
  } catch (const ScriptFault& fault) {
    EXPECT_EQ(fault.Line(), "DazuV D.Edition Runtime Error: No context for calling 'pulse' found in internal object");
  }
}

TEST_F(ScriptKinds, TheReloadKeyEmptiesTheNameCachesOnly) {
  auto before = Channel("t_kinds_reload", "channel.name = 'one';");
  File("channels/t_kinds_reload.mc", "channel.name = 'two';");
  InstallScriptBindings().ClearIonChannelScripts();
  auto after = IonChannel::CreateByName(nullptr, "t_kinds_reload", "");
  EXPECT_EQ(after->Name(), "two");
  // The first text is still cached by hash for channels that name it.
  auto again = IonChannel::CreateByHash(nullptr, before->ScriptHash(), "");
  EXPECT_EQ(again->Name(), "one");
}

// The game's script state goes with the AppState that owns it: one made for
// a test starts without cached scripts, with its own register built-in and
// document machine, and lets go of them (cycles included) when it goes.
TEST_F(ScriptKinds, AnAppStateKeepsItsOwnScriptState) {
  const std::string text = "var light = registerlight(); initialize = func() { light.r = 0.25; };";
  File("lights/t_owned.mc", text);
  ZelLight outer;
  outer.SetDefaults();
  LightScriptInterface::ApplyByName(outer, "t_owned");
  LightScriptInterface* outerScript = FindLightScript(outer.scriptHash);
  ASSERT_NE(outerScript, nullptr);
  LightDelegate* outerDelegate = LightDelegate::GetInstance();
  VM* outerMachine = &DocumentVM();
  {
    AppState own;
    EXPECT_EQ(FindLightScript(outer.scriptHash), nullptr);
    EXPECT_NE(LightDelegate::GetInstance(), outerDelegate);
    EXPECT_NE(&DocumentVM(), outerMachine);
    File("lights/t_owned.mc", text);
    ZelLight inner;
    inner.SetDefaults();
    LightScriptInterface::ApplyByName(inner, "t_owned");
    EXPECT_EQ(inner.scriptHash, outer.scriptHash);
    EXPECT_EQ(inner.params["r"], 0.25f);
    EXPECT_NE(FindLightScript(inner.scriptHash), outerScript);
  }
  EXPECT_EQ(FindLightScript(outer.scriptHash), outerScript);
  EXPECT_EQ(LightDelegate::GetInstance(), outerDelegate);
  EXPECT_EQ(&DocumentVM(), outerMachine);
}

}  // namespace
