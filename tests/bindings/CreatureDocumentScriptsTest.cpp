// The script tables of creature documents: writing, reading and the channel
// names of cell scripts saved as hashes.
#include "BindingsTestKit.h"
#include "bindings/CreatureDocumentScripts.h"
#include "bindings/DocumentScripts.h"
#include "bindings/IonChannelScriptInterface.h"
#include "bindings/ScriptText.h"

using nlohmann::ordered_json;

namespace {

class DocumentScriptTables : public BindingsTest {};

// The hashes go in as 30, -4, 7 and come out in signed order, so the negative one leads and the
// dumped text can be compared whole.
TEST_F(DocumentScriptTables, TablesAreSortedAndTheFirstOfEqualHashesWins) {
  const ordered_json saved = SaveScriptTable({{30, "c"}, {-4, "a"}, {7, "b"}});
  EXPECT_EQ(saved.dump(), R"([{"hash":-4,"script":"a"},{"hash":7,"script":"b"},{"hash":30,"script":"c"}])");
  // Five elements leave two entries: both records of hash 5 share one key, and the string hash "9"
  // makes no key 9.
  const auto read =
      LoadScriptTable(ordered_json::parse(R"([{"hash":5,"script":"first"},{"hash":5,"script":"second"},{"script":"x"},7,
                              {"hash":"9","script":3}])"));
  ASSERT_EQ(read.size(), 2u);
  EXPECT_EQ(read.at(5), "first");
  EXPECT_EQ(read.at(0), "x");  // no hash, and the elements that are not objects, read as hash 0
}

TEST_F(DocumentScriptTables, QuotedChannelNamesAreSavedAsTheirHashes) {
  auto leak = IonChannel::CreateByName(nullptr, "leak", "");
  const std::string leakHash = std::to_string(leak->ScriptHash());
  struct Case {
    const char* call;
    std::string saved;
  };
  // With or without ".mc", "leak" gives the same hash. A name that matches no channel, or one
  // shaped like a path, becomes 0, further arguments stay as they are, and a single-quoted name is
  // left untouched.
  const Case cases[] = {
      {R"(cell.add_channel("leak.mc", "x");)", "cell.add_channel(" + leakHash + ", \"x\");"},
      {R"(cell.add_channel("leak");)", "cell.add_channel(" + leakHash + ");"},
      {R"(cell.add_channel("nosuch.mc");)", "cell.add_channel(0);"},
      {R"(cell.add_channel("../x");)", "cell.add_channel(0);"},
      {R"(cell.add_channel('leak');)", "cell.add_channel('leak');"},
  };
  for (const Case& c : cases) {
    const std::string head = "var cell = registercell();initialize = func() { ";
    const std::string tail = " };initialize();";
    const std::string text = head + c.call + tail;
    auto document = std::make_shared<DocumentScripts>();
    ASSERT_TRUE(document->Add(ScriptKind::Cell, ScriptHash(text), text)) << c.call;
    Brain own;
    own.Init();
    // Set before the script is applied, because the biobit is given just the hash and the text is
    // held in this document.
    own.documentScripts = document;
    auto made = std::make_unique<Biobit>();
    made->Setup();
    made->SetCell(own.GetOrCreateCell(1));
    made->PlaceOnTile(own.Ganglia()[0]->Tiles()[0].get(), true);
    // The move empties made, so the script is applied through what AddBiobit returns.
    own.AddBiobit(std::move(made))->ApplyScriptByHash(ScriptHash(text), nullptr);

    // Stays in force to the end of this pass, and is destroyed before the document it points to.
    DocumentScriptsScope writing(document.get());
    std::map<int32_t, int32_t> rehashed;
    const ordered_json table = SaveBiobitScripts(own, &rehashed);
    ASSERT_EQ(table.size(), 1u) << c.call;
    const std::string expected = head + c.saved + tail;
    EXPECT_EQ(table[0]["script"], expected) << c.call;
    EXPECT_EQ(table[0]["hash"], ScriptHash(expected)) << c.call;
    // The biobits' hash is mapped to the rewritten text, which checks on loading.
    if (expected != text) {
      // at() throws on a missing key, so a lost mapping fails the test.
      EXPECT_EQ(rehashed.at(ScriptHash(text)), ScriptHash(expected)) << c.call;
    }
    // A new, empty DocumentScripts takes the pair, so hash and text agree without the first
    // document's entries.
    EXPECT_TRUE(DocumentScripts().Add(ScriptKind::Cell, table[0]["hash"].get<int64_t>(), expected)) << c.call;
  }
}

}  // namespace
