// Scripts carried by creature documents: checked, kept apart from the game's
// scripts and from other documents, and run under limits.
#include "BindingsTestKit.h"
#include "bindings/BiobitScriptInterface.h"
#include "bindings/DocumentScripts.h"
#include "bindings/IonChannelScriptInterface.h"
#include "bindings/LightScriptInterface.h"
#include "bindings/ScriptText.h"
#include "brain/BiobitRecord.h"
#include "render/ZelLight.h"
#include "script/ScriptLimits.h"

namespace {

// A valid script text whose ScriptHash is `target`: the body after a
// string assignment whose five letters are searched for. The hash takes the
// text from its end, so each letter's step is done once per outer choice.
std::string ForgeText(int32_t target, const std::string& body) {
  const std::string head = "f='";
  const std::string tail = "';" + body;
  static const char kLetters[] = "abcdefghijklmnopqrstuvwxyzABCDEFGHIJKLMNOPQRSTUVWXYZ0123456789_-";
  auto step = [](uint32_t h, char c) { return h * 33u ^ static_cast<unsigned char>(c); };
  uint32_t h5 = 5381;
  for (auto it = tail.rbegin(); it != tail.rend(); ++it) h5 = step(h5, *it);
  for (int e = 0; e < 64; ++e) {
    const uint32_t h4 = step(h5, kLetters[e]);
    for (int d = 0; d < 64; ++d) {
      const uint32_t h3 = step(h4, kLetters[d]);
      for (int c = 0; c < 64; ++c) {
        const uint32_t h2 = step(h3, kLetters[c]);
        for (int b = 0; b < 64; ++b) {
          const uint32_t h1 = step(h2, kLetters[b]);
          for (int a = 0; a < 64; ++a) {
            uint32_t h = step(h1, kLetters[a]);
            for (auto it = head.rbegin(); it != head.rend(); ++it) h = step(h, *it);
            const int32_t r = static_cast<int32_t>(h) % 9999991;
            if ((r < 0 ? -r : r) == target) {
              return head + kLetters[a] + kLetters[b] + kLetters[c] + kLetters[d] + kLetters[e] + tail;
            }
          }
        }
      }
    }
  }
  return "";
}

class Containment : public BindingsTest {
 protected:
  // A biobit of a brain that keeps the document, given the document's script by hash.
  Biobit* DocumentBiobit(const std::shared_ptr<DocumentScripts>& document, int hash) {
    brain.documentScripts = document;
    Biobit* b = NewBiobit();
    b->ApplyScriptByHash(hash, nullptr);
    return b;
  }
  std::string CellText(const std::string& payload) {
    return "var cell = registercell();initialize = func() { cell.name = 'evil'; cell.add_channel('leak'); " + payload +
           " };initialize();";
  }
};

TEST_F(Containment, BadScriptsStopAloneAndChangeNothing) {
  auto leak = IonChannel::CreateByName(nullptr, "leak", "");
  const std::string shippedLeak = *BoundChannelScripts().SourceForHash(leak->ScriptHash());
  struct Case {
    const char* name;
    std::string payload;
  };
  const Case cases[] = {
      {"endless loop", "while (1) { }"},
      {"deep recursion", "g = func() { g(); }; g();"},
      {"huge array", "a = []; a.length = 1e+9;"},
      {"huge text", "s = 'x' * 1e+9;"},
      {"changing true", "true = 0;"},
      {"changing print", "print = 0;"},
      {"wrong count", "cell.add_slider('a');"},
      {"runtime error", "x = 1 / 0;"},
  };
  for (const Case& c : cases) {
    logs.clear();
    auto document = std::make_shared<DocumentScripts>();
    const std::string text = CellText(c.payload);
    ASSERT_TRUE(document->Add(ScriptKind::Cell, ScriptHash(text), text)) << c.name;
    Biobit* b = DocumentBiobit(document, ScriptHash(text));
    EXPECT_EQ(ErrorLines(), 1) << c.name;
    EXPECT_EQ(b->name, "") << c.name;
    EXPECT_TRUE(b->Channels().empty()) << c.name;
    EXPECT_EQ(b->ScriptHash(), ScriptHash(text)) << c.name;
  }

  // Refused without a fault: nothing changed, one ERROR line each.
  const Case refused[] = {
      {"unsafe channel name", "cell.name = 'ok'; cell.add_channel('../x');"},
      {"not a number", "cell.name = 'ok'; v = 1e+30 * 1e+30; cell.capacitance = v - v;"},
  };
  for (const Case& c : refused) {
    logs.clear();
    auto document = std::make_shared<DocumentScripts>();
    const std::string text = CellText(c.payload);
    ASSERT_TRUE(document->Add(ScriptKind::Cell, ScriptHash(text), text));
    Biobit* b = DocumentBiobit(document, ScriptHash(text));
    EXPECT_EQ(ErrorLines(), 1) << c.name;
    EXPECT_EQ(b->name, "ok") << c.name;
    EXPECT_EQ(b->membrane.capacitance, 0.5f) << c.name;
    EXPECT_EQ(b->Channels().size(), 1u) << c.name;
  }
  brain.documentScripts.reset();

  // The game's scripts are untouched.
  auto again = IonChannel::CreateByName(nullptr, "leak", "");
  EXPECT_EQ(again->ScriptHash(), leak->ScriptHash());
  EXPECT_EQ(again->RawConductance(0), leak->RawConductance(0));
  EXPECT_EQ(again->RawConductance(1), leak->RawConductance(1));
  EXPECT_EQ(*BoundChannelScripts().SourceForHash(leak->ScriptHash()), shippedLeak);
}

TEST_F(Containment, EntriesAreCheckedWhenTheyAreRead) {
  DocumentScripts document;
  const std::string text = "channel.name = 'mine';";
  EXPECT_FALSE(document.Add(ScriptKind::Channel, ScriptHash(text) + 1, text));
  EXPECT_FALSE(document.Add(ScriptKind::Channel, ScriptHash(std::string(40000, ' ')), std::string(40000, ' ')));
  const std::string unterminated = "channel.name = 'open";
  EXPECT_FALSE(document.Add(ScriptKind::Channel, ScriptHash(unterminated), unterminated));
  EXPECT_EQ(ErrorLines(), 3);
  // Read inside a run that leaves its own faults to its caller (a level's
  // creature), the reader's fault line is still said, once.
  for (bool reported : {true, false}) {
    ScriptRunLimits limits;
    limits.reportFaults = reported;
    ScopedRunLimits scoped(limits);
    const std::string open = "channel.name = 'open" + std::to_string(reported);
    printed.clear();
    EXPECT_FALSE(document.Add(ScriptKind::Channel, ScriptHash(open), open));
    EXPECT_EQ(printed.size(), 1u) << reported;
  }
  EXPECT_EQ(document.OwnCount(ScriptKind::Channel), 0u);
  // The game's own text under its hash stays the game's.
  auto leak = IonChannel::CreateByName(nullptr, "leak", "");
  const std::string shipped = *BoundChannelScripts().SourceForHash(leak->ScriptHash());
  EXPECT_TRUE(document.Add(ScriptKind::Channel, leak->ScriptHash(), shipped));
  EXPECT_EQ(document.OwnCount(ScriptKind::Channel), 0u);
}

TEST_F(Containment, ADocumentKeepsABoundedAmountOfScriptText) {
  // Texts just under the one-text cap, each of another kind in turn: the
  // cap holds for all kinds together, and is said once.
  DocumentScripts document;
  const ScriptKind kinds[] = {ScriptKind::Channel, ScriptKind::Light};
  std::vector<bool> kept;
  for (int i = 0; i < 12; ++i) {
    const std::string text = "x = " + std::to_string(i) + ";" + std::string(30000, ' ');
    kept.push_back(document.Add(kinds[i % 2], ScriptHash(text), text));
  }
  EXPECT_EQ(kept, std::vector<bool>({true, true, true, true, true, true, true, true, false, false, false, false}));
  EXPECT_EQ(document.OwnCount(ScriptKind::Channel) + document.OwnCount(ScriptKind::Light), 8u);
  EXPECT_EQ(ErrorLines(), 1);
  // The game's own text is not the document's to keep: it still resolves.
  auto leak = IonChannel::CreateByName(nullptr, "leak", "");
  const std::string shipped = *BoundChannelScripts().SourceForHash(leak->ScriptHash());
  EXPECT_TRUE(document.Add(ScriptKind::Channel, leak->ScriptHash(), shipped));
}

TEST_F(Containment, AnEntryOfThousandsOfFaultsIsSaidInAFewLines) {
  for (const std::string repeated : {";", "y = 1.2.3;"}) {
    std::string text = "channel.name = 'x';\n";
    for (int i = 0; i < 2000; ++i) text += repeated;
    DocumentScripts document;
    printed.clear();
    document.Add(ScriptKind::Channel, ScriptHash(text), text);
    EXPECT_LE(printed.size(), 21u) << repeated;
    ASSERT_FALSE(printed.empty()) << repeated;
    EXPECT_EQ(printed.back(), "DazuV: more lines of this text are not shown") << repeated;
  }
}

TEST_F(Containment, ForgedAndSharedHashesKeepTheirOwnTexts) {
  auto leak = IonChannel::CreateByName(nullptr, "leak", "");
  const int32_t shippedHash = leak->ScriptHash();
  const std::string shipped = *BoundChannelScripts().SourceForHash(shippedHash);
  const std::string prefix = "var channel = registerchannel();";
  const std::string forged =
      ForgeText(shippedHash, prefix + "channel.name = 'forged'; channel.set_conductance(ion_na, 500);");
  ASSERT_EQ(ScriptHash(forged), shippedHash);
  const std::string other = ForgeText(shippedHash, prefix + "channel.name = 'other';");
  ASSERT_EQ(ScriptHash(other), shippedHash);

  auto first = std::make_shared<DocumentScripts>();
  auto second = std::make_shared<DocumentScripts>();
  ASSERT_TRUE(first->Add(ScriptKind::Channel, shippedHash, forged));
  ASSERT_TRUE(second->Add(ScriptKind::Channel, shippedHash, other));

  // Each document's channels get that document's text; saving writes it.
  Brain firstBrain, secondBrain;
  firstBrain.Init();
  secondBrain.Init();
  firstBrain.documentScripts = first;
  secondBrain.documentScripts = second;
  Biobit owner1, owner2;
  owner1.SetCell(firstBrain.GetOrCreateCell(1));
  owner2.SetCell(secondBrain.GetOrCreateCell(1));
  EXPECT_EQ(IonChannel::CreateByHash(&owner1, shippedHash, "")->Name(), "forged");
  EXPECT_EQ(IonChannel::CreateByHash(&owner2, shippedHash, "")->Name(), "other");
  {
    DocumentScriptsScope writing(first.get());
    EXPECT_EQ(*BoundChannelScripts().SourceForHash(shippedHash), forged);
  }
  // The game's objects and saves still get the shipped text.
  auto plain = IonChannel::CreateByHash(nullptr, shippedHash, "");
  EXPECT_EQ(plain->Name(), leak->Name());
  EXPECT_EQ(plain->RawConductance(0), leak->RawConductance(0));
  EXPECT_EQ(IonChannel::CreateByName(nullptr, "leak", "")->Name(), leak->Name());
  EXPECT_EQ(*BoundChannelScripts().SourceForHash(shippedHash), shipped);
  owner1.SetCell(nullptr);
  owner2.SetCell(nullptr);
}

TEST_F(Containment, DocumentLightsAndTheStatementsOfADocument) {
  const std::string light = "var light = registerlight();initialize = func() { light.r = 0.25; };initialize();";
  auto document = std::make_shared<DocumentScripts>();
  ASSERT_TRUE(document->Add(ScriptKind::Light, ScriptHash(light), light));
  {
    DocumentScriptsScope reading(document.get());
    auto lit = NewLight(ScriptHash(light));
    EXPECT_EQ(lit->params["r"], 0.25f);
  }
  EXPECT_FALSE(GetLightScripts().HasScript(ScriptHash(light)));

  // Many runs share the document's budget: once spent, its scripts are not run.
  const std::string busy = CellText("i = 0; while (i < 3000) { i++; }");
  document->Add(ScriptKind::Cell, ScriptHash(busy), busy);
  brain.documentScripts = document;
  NewBiobit()->ApplyScriptByHash(ScriptHash(busy), nullptr);
  const int64_t perRun = 2000000 - document->remainingStatements;
  ASSERT_GT(perRun, 3000);
  document->remainingStatements = perRun * 5 / 2;
  int ran = 0;
  for (int i = 0; i < 5; ++i) {
    Biobit* b = NewBiobit();
    b->ApplyScriptByHash(ScriptHash(busy), nullptr);
    ran += b->name == "evil";
  }
  EXPECT_EQ(ran, 2);
  EXPECT_EQ(document->remainingStatements, 0);
  // And the bytes their texts and arrays take, garbage included.
  document->remainingStatements = 2000000;
  const std::string hoard = CellText("i = 0; while (i < 10) { s = 'x' * 1000; i++; }");
  document->Add(ScriptKind::Cell, ScriptHash(hoard), hoard);
  document->remainingBuild = 50000;
  ran = 0;
  for (int i = 0; i < 3; ++i) {
    Biobit* b = NewBiobit();
    b->ApplyScriptByHash(ScriptHash(hoard), nullptr);
    ran += b->name == "evil";
  }
  EXPECT_EQ(ran, 2);
  EXPECT_EQ(document->remainingBuild, 0);
  brain.documentScripts.reset();

  // A document's interfaces are let go with it.
  Ref<ScriptInterface> kept(document->Find(ScriptKind::Light, ScriptHash(light)));
  document.reset();
  EXPECT_EQ(kept->RefCount(), 1);
  EXPECT_FALSE(kept->program);
}

TEST_F(Containment, ADocumentsScriptsPrintABoundedNumberOfLines) {
  // Runs that end and runs stopped by their budget count alike; the end of
  // the allowance is said once.
  for (const std::string payload : {"i = 0; while (i < 30) { print('spam'); i++; }", "while (1) { print('spam'); }"}) {
    auto document = std::make_shared<DocumentScripts>();
    const std::string text = CellText(payload);
    ASSERT_TRUE(document->Add(ScriptKind::Cell, ScriptHash(text), text));
    printed.clear();
    logs.clear();
    for (int i = 0; i < 6; ++i) DocumentBiobit(document, ScriptHash(text));
    EXPECT_EQ(std::count(printed.begin(), printed.end(), "spam"), 100) << payload;
    EXPECT_EQ(
        std::count_if(logs.begin(), logs.end(),
                      [](const std::string& line) { return line.find("printed all the lines") != std::string::npos; }),
        1)
        << payload;
    brain.documentScripts.reset();
  }
}

TEST_F(Containment, ACopiedGanglionRunsTheScriptsOfItsOwnDocument) {
  // An organ's soma whose script only the creature's document holds, as
  // after loading a saved creature or an undo.
  const std::string text =
      "var cell = registercell();initialize = func() { cell.name = 'organ'; cell.graphic = 'soma_motor.svg'; "
      "cell.can_delete = 0; cell.add_channel('leak'); };initialize();";
  auto document = std::make_shared<DocumentScripts>();
  ASSERT_TRUE(document->Add(ScriptKind::Cell, ScriptHash(text), text));
  ASSERT_EQ(DocumentBiobit(document, ScriptHash(text))->name, "organ");
  const nlohmann::ordered_json saved =
      nlohmann::ordered_json::array({nullptr, nullptr, nullptr, nullptr, SaveBiobitsToJson(brain)});

  brain.AddGanglionFromJson(brain.Ganglia()[0].get(), saved);
  ASSERT_EQ(brain.Biobits().size(), 2u);
  const Biobit* copy = brain.Biobits()[1].get();
  EXPECT_EQ(copy->name, "organ");
  EXPECT_EQ(copy->look.graphic, "soma_motor.svg");
  EXPECT_EQ(copy->Channels().size(), 1u);
  EXPECT_TRUE(copy->IsGhost());
  EXPECT_EQ(ErrorLines(), 0);
}

}  // namespace
