// The player creature saved, loaded and deleted on disc and through the
// creature server (the fake HTTP client) in a headless game window: which
// file wins, which load is adopted, and that a document that makes no
// creature changes neither the player creature, the player's files nor the
// game's own scripts.
#include <gtest/gtest.h>

#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <filesystem>
#include <functional>
#include <set>

#include "app/AppTestSupport.h"
#include "bindings/BiobitScriptInterface.h"
#include "bindings/CreatureDocument.h"
#include "bindings/ScriptCache.h"
#include "bindings/ScriptText.h"
#include "body/Creature.h"
#include "gui/widgets/ZelGuiLabel.h"
#include "platform/files/TempFileWriter.h"
#include "platform/http/Http.h"
#include "support/FakeHttpClient.h"
#include "support/TempFolders.h"
#include "sharing/CreatureServer.h"
#include "sharing/PlayerSaveLoadHelper.h"
#include "sharing/ShellSharingServices.h"
#include "sharing/SharingTestKit.h"
#include "workshop/WorkshopFixture.h"
#include "world/levels/PlayFixture.h"

namespace {

using playtest::LevelText;

std::string Fixture(const std::string& name) { return ReadFile(SourceDir() + "/tests/fixtures/creatures/" + name); }

// Takes a few bytes, then finds the disc full.
ssize_t FewBytesThenDiscFull(int fd, const void* data, size_t size) {
  static int calls = 0;
  if (calls++ % 2 == 0) return ::write(fd, data, std::min<size_t>(size, 5));
  errno = ENOSPC;
  return -1;
}

const std::string kBase = Fixture("base.json");            // three branches, named "fixture"
const std::string kLimbs = Fixture("limb_creature.json");  // ten branches

constexpr ScriptKind kKinds[] = {ScriptKind::Cell, ScriptKind::Channel, ScriptKind::Light};

// Every game script by kind and hash, as the pointers the cache holds.
std::vector<std::map<int32_t, ScriptInterface*>> GameScriptTables() {
  std::vector<std::map<int32_t, ScriptInterface*>> tables;
  for (ScriptKind kind : kKinds) {
    std::map<int32_t, ScriptInterface*> table;
    for (const auto& [hash, script] : GameScripts(kind).All()) table[hash] = script.get();
    tables.push_back(table);
  }
  return tables;
}

// The game's scripts are still those of before (the game may have loaded
// more of its own), and none holds a document's text.
void ExpectGameScriptsKept(const std::vector<std::map<int32_t, ScriptInterface*>>& before) {
  const auto now = GameScriptTables();
  for (size_t k = 0; k < before.size(); ++k) {
    for (const auto& [hash, script] : before[k])
      EXPECT_EQ(now[k].count(hash) ? now[k].at(hash) : nullptr, script) << hash;
    for (const auto& [hash, script] : now[k]) {
      EXPECT_EQ(script->source.find("while (1)"), std::string::npos) << hash;
      EXPECT_EQ(script->source.find("forged"), std::string::npos) << hash;
    }
  }
}

// A creature server at a test address whose client answers nothing until
// a test says what, and the player's save and load over it.
FakeHttpClient* InstallSilentStore(Options& settings, const SharedObjects& objects) {
  sharingtest::PointAt(settings, "https://store.test");
  auto client = std::make_unique<FakeHttpClient>();
  FakeHttpClient* fake = client.get();
  fake->SetResponder([](const HttpRequest&) { return std::optional<FakeHttpClient::Response>(); });
  Http::Install(std::move(client));
  InitCreatureServer(objects);
  InstallPlayerSaveLoad(objects);
  return fake;
}

class PlayerSaveLoadTest : public playtest::PlayTest {
 protected:
  void SetUp() override {
    PlayTest::SetUp();
    fake = InstallSilentStore(settings, shared.Objects());
    PlayInRoom(LevelText(""));
    first = window->Player();
    ASSERT_NE(first, nullptr);
  }
  void TearDown() override {
    sharingtest::ExpectNothingSecretPrinted(logLines);
    window.reset();
    Http::Shutdown();  // first: no transfer may end once its listener is gone
    ShutdownCreatureServer();
    SetPlayerSaveLoadMaker(nullptr);
    PlayTest::TearDown();
  }
  PlayerSaveLoadHelper& Helper() { return dynamic_cast<PlayerSaveLoadHelper&>(*window->saveLoad); }
  // One update: the finished transfers dispatched, then the game window.
  void Update() {
    Http::DispatchCompletions();
    TheCreatureServer()->DispatchRefused();
    Tick();
  }
  std::string UserFile(const std::string& name) const { return roots.User() + "creatures/" + name; }
  size_t Branches() const { return window->Player()->branches.size(); }
  // Creatures in the dish that are not destroyed.
  size_t LiveCreatures() const {
    size_t n = 0;
    for (const auto& creature : window->dish->creatures) n += creature->IsDestroyed() ? 0 : 1;
    return n;
  }

  FakeHttpClient* fake = nullptr;
  Creature* first = nullptr;
};

TEST_F(PlayerSaveLoadTest, DiscSavesLoadsAndDeletesTheUsersOwnFiles) {
  EXPECT_EQ(Helper().Save("fish", false), nullptr);
  EXPECT_EQ(ReadFile(UserFile("fish.json")), CreatureDocument::ToJsonText(*first));
  EXPECT_EQ(Logged("Show: Saved fish."), 1);

  // The user's file hides the game's of the same name.
  roots.WriteData("creatures/twin.json", kLimbs);
  roots.WriteUser("creatures/twin.json", kBase);
  Helper().Load("twin", false);
  EXPECT_EQ(Logged("requesting a load of twin     (from server? : 0)"), 1);
  Update();
  ASSERT_NE(window->Player(), first);
  EXPECT_EQ(Branches(), 3u);
  EXPECT_EQ(window->Player()->name, "twin");
  EXPECT_EQ(LiveCreatures(), 1u);  // the old one went

  // A delete takes the user's file only; the game's then shows through.
  EXPECT_EQ(Helper().Delete("twin", false), nullptr);
  EXPECT_FALSE(std::filesystem::exists(UserFile("twin.json")));
  EXPECT_TRUE(std::filesystem::exists(roots.Data() + "creatures/twin.json"));
  Helper().Load("twin", false);
  Update();
  EXPECT_EQ(Branches(), 10u);
  Helper().Delete("twin", false);
  Helper().Delete("ghost", false);
  EXPECT_TRUE(std::filesystem::exists(roots.Data() + "creatures/twin.json"));

  // A name from nowhere near the rule, and a save that cannot be written:
  // refused, said, and the old content stays.
  Creature* before = window->Player();
  logLines.clear();
  Helper().Save("../up", false);
  EXPECT_EQ(Logged("Show: Failed to save ../up."), 1);
  EXPECT_EQ(Logged("ERROR: refused creature name '../up'"), 1);
  EXPECT_FALSE(std::filesystem::exists(roots.User() + "up.json"));
  std::filesystem::create_directories(UserFile("stuck.json"));
  roots.WriteUser("creatures/stuck.json/inside", "old");
  Helper().Save("stuck", false);
  EXPECT_EQ(Logged("Show: Failed to save stuck."), 1);
  // The log says why, in the system's words.
  EXPECT_EQ(Logged("ERROR: could not save creature 'stuck' to '" + UserFile("stuck.json") +
                   "': cannot rename: Is a directory"),
            1);
  EXPECT_EQ(ReadFile(UserFile("stuck.json/inside")), "old");
  // A save whose writer fails midway: the old file stays whole and nothing
  // is left beside it.
  roots.WriteUser("creatures/whole.json", "old");
  Files::TempFileWriter::SetWriteFunction(&FewBytesThenDiscFull);
  Helper().Save("whole", false);
  Files::TempFileWriter::SetWriteFunction(nullptr);
  EXPECT_EQ(Logged("Show: Failed to save whole."), 1);
  EXPECT_EQ(Logged("ERROR: could not save creature 'whole' to '" + UserFile("whole.json") +
                   "': cannot write: No space left on device"),
            1);
  EXPECT_EQ(ReadFile(UserFile("whole.json")), "old");
  EXPECT_EQ(FileNames(roots.User() + "creatures"), (std::vector<std::string>{"fish.json", "stuck.json", "whole.json"}));
  Helper().Load("nowhere", false);
  Update();
  EXPECT_EQ(window->Player(), before);
  EXPECT_EQ(Logged("Show: Failed to load nowhere."), 1);
}

// A file that is not there is said to be missing, an empty one empty.
TEST_F(PlayerSaveLoadTest, ADiscLoadTellsAMissingFileFromAnEmptyOne) {
  Helper().Save("fish", false);
  Helper().Delete("fish", false);  // as the file window's trash button does
  roots.WriteUser("creatures/blank.json", "");
  roots.WriteData("creatures/shipped-blank.json", "");
  const struct {
    const char* name;
    const char* said;
  } loads[] = {
      {"nowhere", "There is no such file."},
      {"fish", "There is no such file."},
      {"blank", "It is empty."},
      {"shipped-blank", "It is empty."},
  };
  for (const auto& c : loads) {
    Helper().Load(c.name, false);
    Update();
    EXPECT_EQ(TheLevel().ShowTextLabel()->text, "Failed to load " + std::string(c.name) + ". " + c.said);
    EXPECT_EQ(window->Player(), first) << c.name;
  }
}

// A link in the player's creatures that leads out of the folder is neither
// read, written over nor deleted; the game's creature of that name still
// loads. A link that stays inside works as the file it names.
TEST_F(PlayerSaveLoadTest, LinksLeadingOutOfTheCreaturesFolderAreRefused) {
  namespace fs = std::filesystem;
  TempDir outside;
  ASSERT_TRUE(Files::SaveAtomic(outside / "stolen.json", kLimbs));
  fs::create_directories(roots.User() + "creatures");
  fs::create_symlink(outside / "stolen.json", UserFile("stolen.json"));
  fs::create_symlink(outside / "nothing-yet.json", UserFile("dangling.json"));
  roots.WriteData("creatures/stolen.json", kBase);

  Helper().Load("stolen", false);
  Update();
  EXPECT_EQ(Branches(), 3u);  // the game's, not the file outside
  EXPECT_EQ(Logged("ERROR: refused '" + UserFile("stolen.json") + "': it leads outside"), 1);
  for (const char* name : {"stolen", "dangling"}) {
    Helper().Save(name, false);
    EXPECT_EQ(Logged("Show: Failed to save " + std::string(name) + "."), 1);
    Helper().Delete(name, false);
  }
  EXPECT_EQ(ReadFile(outside / "stolen.json"), kLimbs);
  EXPECT_FALSE(fs::exists(outside / "nothing-yet.json"));
  EXPECT_TRUE(fs::is_symlink(UserFile("stolen.json")));
  EXPECT_TRUE(fs::is_symlink(UserFile("dangling.json")));

  roots.WriteUser("creatures/fish.json", kLimbs);
  fs::create_symlink("fish.json", UserFile("alias.json"));
  Helper().Load("alias", false);
  Update();
  EXPECT_EQ(Branches(), 10u);
  logLines.clear();
  Helper().Save("alias", false);
  EXPECT_EQ(Logged("Show: Saved alias."), 1);
}

TEST_F(PlayerSaveLoadTest, ServerLoadsAreAdoptedAsTheirRepliesArriveInKeyOrder) {
  Helper().Load("b", true);
  Helper().Load("a", true);
  ASSERT_EQ(fake->Sent().size(), 2u);
  EXPECT_EQ(Helper().loadName, "a");
  // Both end in the same update: parsed a then b, b's adopted, named as the last load.
  fake->Finish(fake->Sent()[0], 200, kLimbs);
  fake->Finish(fake->Sent()[1], 200, kBase);
  Update();
  EXPECT_EQ(Logged("LOAD CREATURE STATUS:200"), 2);
  EXPECT_EQ(Branches(), 10u);
  EXPECT_EQ(window->Player()->name, "a");
  EXPECT_TRUE(Helper().pendingServerLoads.empty());

  // A disc load while a server load waits: each adopted as its text arrives,
  // both named after the latest load.
  roots.WriteUser("creatures/disc.json", kBase);
  Helper().Load("slow", true);
  Helper().Load("disc", false);
  Update();
  EXPECT_EQ(Branches(), 3u);
  EXPECT_EQ(window->Player()->name, "disc");
  fake->Finish(fake->Sent().back(), 200, kLimbs);
  Update();
  EXPECT_EQ(Branches(), 10u);
  EXPECT_EQ(window->Player()->name, "disc");

  // Replies that are no creature: an error page, whitespace before "[", an
  // HTML page with status 200, a failed status, no server reached; the
  // creature stays and each says so.
  Creature* kept = window->Player();
  logLines.clear();
  const std::pair<int, std::string> replies[] = {{404, R"({"error":{"code":404}})"},
                                                 {500, kBase},
                                                 {0, ""},
                                                 {200, " \n" + kBase},
                                                 {200, "<html><body>Sign in</body></html>"}};
  for (const auto& [status, body] : replies) {
    Helper().Load("eel", true);
    fake->Finish(fake->Sent().back(), status, body);
    Update();
    Update();
  }
  EXPECT_EQ(window->Player(), kept);
  EXPECT_EQ(Logged("Show: Failed to load eel."), 5);
  EXPECT_EQ(Logged("ERROR: creature 'eel' was not loaded: the reply is not a creature document"), 2);
  EXPECT_EQ(Logged("ERROR: creature 'eel' was not loaded: the server answered with status "), 2);
  EXPECT_EQ(Logged("ERROR: creature 'eel' was not loaded: no reply from the creature server"), 1);
  EXPECT_EQ(Logged("LOAD CREATURE STATUS:"), 5);
}

// A server load that got no usable reply says which way it failed: a reply
// that never came is not a reply too large, nor a request the game refused
// to send.
TEST_F(PlayerSaveLoadTest, ALoadWithoutAReplySaysWhy) {
  const std::function<void()> nothing = [] {};
  const struct {
    const char* name;
    std::function<void()> before;  // the settings the load is asked under
    std::function<void()> after;   // how its request ends
    const char* reason;
    const char* said;  // on the HUD
  } cases[] = {
      {"lost", nothing, [&] { fake->Fail(fake->Sent().back(), HttpFailure::NoReply); },
       "no reply from the creature server", "No reply from the creature server."},
      {"huge", nothing, [&] { fake->Fail(fake->Sent().back(), HttpFailure::ReplyTooLarge); },
       "the reply is larger than the 8388608 bytes a creature may have", "The reply is too large."},
      {"Not A Name", nothing, nothing, "refused creature name", "Refused creature name."},
      {"plain", [&] { settings.SetString("server_endpoint", "http://plain.test", false); }, nothing,
       "the creature server is not set up", "The creature server is not set up."},
  };
  Creature* kept = window->Player();
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    logLines.clear();
    c.before();
    Helper().Load(c.name, true);
    c.after();
    Update();
    Update();
    EXPECT_EQ(window->Player(), kept);
    EXPECT_EQ(Logged(std::string("Show: Failed to load ") + c.name + ". " + c.said), 1);
    EXPECT_EQ(Logged(std::string("ERROR: creature '") + c.name + "' was not loaded: " + c.reason), 1);
    EXPECT_EQ(Logged("no reply from the creature server"), c.reason == cases[0].reason ? 1 : 0);
  }
}

// A load the server never answered says why in the HTTP client's words,
// with the address, the key and the private pool it was asked from taken
// out, even once the player has moved to another pool.
TEST_F(PlayerSaveLoadTest, ALoadWithoutAReplyGivesTheClientsWordsWithoutSecrets) {
  settings.SetString("pool", sharingtest::kPrivatePool, false);
  Helper().Load("eel", true);
  settings.SetString("pool", "", false);
  fake->Fail(fake->Sent().back(), HttpFailure::NoReply,
             "Could not resolve host: " + sharingtest::kPrivatePool +
                 ".pools.test; https://store.test/o?key=" + sharingtest::kKey);
  Update();
  Update();
  EXPECT_EQ(Logged("ERROR: creature 'eel' was not loaded: no reply from the creature server: Could not resolve "
                   "host: (private pool).pools.test; the server/o?key=(key)"),
            1);
  sharingtest::ExpectNothingSecretPrinted(logLines);
}

// A login portal or a proxy between the game and the server answers with a
// page that quotes the address it was asked, the private pool in its path
// and the key in its query. Every line that quotes the reply, on the list
// path and the fetch path, says what it says with the secrets taken out.
TEST_F(PlayerSaveLoadTest, AReplyQuotingItsAddressLeavesNoSecretInTheLog) {
  InitCreatureEntryHelper(shared.Objects());
  settings.SetString("pool", sharingtest::kPrivatePool, false);
  const std::string portal = "Log in to continue to ";
  const struct {
    const char* what;
    bool list;  // the list fetch, else a server load
    std::function<std::string(const std::string&)> page;
    const char* line;  // printed once, the secrets taken out
  } cases[] = {
      {"an HTML page", true, [&](const std::string& url) { return "<html>" + portal + url + "</html>"; },
       "ERROR: invalid response for listing creature names : <html>Log in to continue to "
       "the server/storage/v1/b/(private pool).pools.test/o?key=(key)</html>"},
      {"a JSON error, slashes escaped", true,
       [&](const std::string& url) {
         std::string escaped;
         for (char c : url) escaped += c == '/' ? std::string("\\/") : std::string(1, c);
         return "{\"error\":\"" + portal + escaped + "\"";
       },
       "ERROR: invalid response for listing creature names : {\"error\":\"Log in to continue to the "
       "server\\/storage\\/v1\\/b\\/(private pool).pools.test\\/o?key=(key)\""},
      // The JSON reader stops inside the quoted address.
      {"an array quoting it in a broken string", false,
       [&](const std::string& url) { return "[\"" + portal + url + "\n\"]"; },
       "ERROR: creature 'fish' was not loaded: not JSON: "},
      {"an HTML page", false, [&](const std::string& url) { return "<html>" + portal + url + "</html>"; },
       "ERROR: creature 'fish' was not loaded: the reply is not a creature document"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(std::string(c.what) + (c.list ? " (list)" : " (load)"));
    fake->SetResponder([&](const HttpRequest& request) {
      return std::optional<FakeHttpClient::Response>(FakeHttpClient::Response{200, c.page(request.Url())});
    });
    logLines.clear();
    if (c.list) {
      TheCreatureEntryHelper()->Reset();
      TheCreatureEntryHelper()->Update();
      Update();
      TheCreatureEntryHelper()->Update();
      EXPECT_EQ(TheCreatureEntryHelper()->state, CreatureEntryHelper::kFailed);
    } else {
      TheCreatureServer()->ClearRequestMap();
      Helper().Load("fish", true);
      Update();
      EXPECT_EQ(window->Player(), first);
    }
    EXPECT_EQ(Logged(c.line), 1);
    sharingtest::ExpectNothingSecretPrinted(logLines);
  }
  ShutdownCreatureEntryHelper();
}

TEST_F(PlayerSaveLoadTest, AHandedOverDesignIsBuiltAtTheNextUpdateUnderItsOwnName) {
  Helper().SetPendingCreature(nlohmann::ordered_json::parse(kBase));
  EXPECT_EQ(window->Player(), first);
  Update();
  ASSERT_NE(window->Player(), first);
  EXPECT_EQ(Branches(), 3u);
  EXPECT_EQ(window->Player()->name, "fixture");

  // A load is called as it was asked for; a design taken back after it
  // keeps the name it was recorded with.
  roots.WriteUser("creatures/named.json", kLimbs);
  Helper().Load("named", false);
  Update();
  EXPECT_EQ(Branches(), 10u);
  EXPECT_EQ(window->Player()->name, "named");
  // F2 prints the cached document: it carries the new name as well.
  ASSERT_TRUE(window->Player()->cachedJson);
  EXPECT_EQ(CreatureDocument::NameInHeader(*window->Player()->cachedJson), "named");
  Helper().SetPendingCreature(nlohmann::ordered_json::parse(kBase));
  Update();
  EXPECT_EQ(Branches(), 3u);
  EXPECT_EQ(window->Player()->name, "fixture");

  // Handed over and taken back before the update: nothing happens.
  Helper().SetPendingCreature(nlohmann::ordered_json::parse(kBase));
  Helper().SetPendingCreature(std::nullopt);
  Creature* kept = window->Player();
  Update();
  EXPECT_EQ(window->Player(), kept);
}

TEST_F(PlayerSaveLoadTest, ADocumentThatMakesNoCreatureChangesNothing) {
  Helper().Save("mine", false);
  const std::string saved = ReadFile(UserFile("mine.json"));
  // A game script's hash claimed by another text, which never ends.
  ASSERT_NE(BiobitScriptInterface::Load("soma_default"), nullptr);
  const int32_t shipped = GameScripts(ScriptKind::Cell).HashForName("soma_default");
  nlohmann::ordered_json claiming = nlohmann::ordered_json::parse(kBase);
  claiming[5] = nlohmann::ordered_json::array({{{"hash", shipped}, {"script", "while (1) { }"}}});
  claiming[4][0]["script"] = shipped;
  nlohmann::ordered_json crowded = nlohmann::ordered_json::parse(kBase);
  crowded[4] = nlohmann::ordered_json::array();
  for (int i = 0; i <= 552; ++i) crowded[4].push_back({{"gang", 0}, {"cid", i + 1}, {"id", 10000 + i}});
  std::string withNan = kBase;
  withNan.replace(withNan.find("0.7.18") - 1, 8, "NaN");
  std::string illFormed = kBase;
  illFormed.replace(illFormed.find("0.7.18"), 6, "0.7\xff\xfe\x01");
  const auto tables = GameScriptTables();

  struct Case {
    const char* what;
    std::string text;
    bool builds;
  };
  const Case cases[] = {
      {"empty", "", false},
      {"not an array", "{this is not json", false},
      {"whitespace before the array", " \n" + kBase, false},
      {"malformed", "[1, 2", false},
      {"truncated", Fixture("refused_truncated.json"), false},
      {"deep arrays", Fixture("refused_deep.json"), false},
      {"NaN", withNan, false},
      {"ill-formed UTF-8", illFormed, false},
      {"not a creature", "[1, 2, 3]", false},
      {"a section of the wrong kind", Fixture("refused_section_not_array.json"), false},
      {"more biobits than a brain holds", crowded.dump(), false},
      {"scripts that never end or are forged", Fixture("scripts.json"), true},
      {"a shipped hash claimed", claiming.dump(), true},
  };
  for (const bool remote : {true, false}) {
    for (const Case& c : cases) {
      SCOPED_TRACE(std::string(c.what) + (remote ? " (server)" : " (disc)"));
      Creature* before = window->Player();
      logLines.clear();
      if (remote) {
        TheCreatureServer()->ClearRequestMap();
        Helper().Load("odd", true);
        fake->Finish(fake->Sent().back(), 200, c.text);
      } else {
        roots.WriteUser("creatures/odd.json", c.text);
        Helper().Load("odd", false);
      }
      Update();
      if (c.builds) {
        EXPECT_NE(window->Player(), before);
        for (int i = 0; i < 3; ++i) Update();
      } else {
        EXPECT_EQ(window->Player(), before);
        EXPECT_EQ(Logged("Show: Failed to load odd."), 1);
        EXPECT_EQ(Logged("ERROR: creature 'odd' was not loaded: "), 1);
        // The parser's reason quotes the text it read: a stranger's bytes.
        for (const std::string& line : logLines) {
          for (const char ch : line) EXPECT_TRUE(ch >= 32 && ch <= 126) << line;
        }
      }
      EXPECT_EQ(LiveCreatures(), 1u);
      ExpectGameScriptsKept(tables);
      EXPECT_EQ(ReadFile(UserFile("mine.json")), saved);
      if (!remote) std::filesystem::remove(UserFile("odd.json"));
      EXPECT_EQ(FileNames(roots.User() + "creatures"), std::vector<std::string>{"mine.json"});
    }
  }
}

// A stranger's creature whose cell script calls in a loop what only prints
// a fault, or whose channel faults at every step of its brain, says so in a
// few lines, from disc and from the server, while it loads and while it
// lives (each fault thousands of times over without a bound).
TEST_F(PlayerSaveLoadTest, AStrangersRepeatedFaultsAreSaidInAFewLines) {
  struct Case {
    const char* cell;     // added to its cell script
    const char* channel;  // a channel of its own, when given
    const char* line;     // the fault said
  };
  const Case cases[] = {
      {"while (1) { cell.print(); }", nullptr, "Need to be in debug mode to print"},
      {"while (1) { cell.frob(); }", nullptr, "===== ERROR: No context for calling 'frob'"},
      {"while (1) { var x = cell.frob; }", nullptr, "===== ERROR: No context for getting 'frob'"},
      {"while (1) { cell.add_channel(0); }", nullptr, "invalid ion channel!"},
      {"", "while (1) { channel.set_conductance(99, 1); }", "given invalid ion (99)"},
      {"", "channel.if_transmitter(99);channel.open();", "tried to check for invalid transmitter 99"},
      {"", "channel.if_voltage_above(-500);channel.release_transmitter(99);", "tried to add invalid transmitter 99"},
  };
  for (const bool remote : {false, true}) {
    for (const Case& c : cases) {
      SCOPED_TRACE(std::string(c.line) + (remote ? " (server)" : " (disc)"));
      nlohmann::ordered_json doc = nlohmann::ordered_json::parse(kBase);
      std::string cell =
          "var cell = registercell();initialize = func() { cell.add_channel('leak'); " + std::string(c.cell);
      if (c.channel != nullptr) {
        const std::string channel = "var channel = registerchannel();channel.name = 'Odd';" + std::string(c.channel);
        doc[6].push_back({{"hash", ScriptHash(channel)}, {"script", channel}});
        cell += " cell.add_channel(" + std::to_string(ScriptHash(channel)) + ");";
      }
      cell += " };initialize();";
      doc[5][0] = {{"hash", ScriptHash(cell)}, {"script", cell}};
      for (auto& biobit : doc[4]) biobit["script"] = ScriptHash(cell);
      logLines.clear();
      if (remote) {
        TheCreatureServer()->ClearRequestMap();
        Helper().Load("odd", true);
        fake->Finish(fake->Sent().back(), 200, doc.dump());
      } else {
        roots.WriteUser("creatures/odd.json", doc.dump());
        Helper().Load("odd", false);
      }
      Update();
      ASSERT_EQ(window->Player()->name, "odd");
      for (int i = 0; i < 200; ++i) Update();
      EXPECT_GE(Logged(c.line), 1);
      EXPECT_LE(Logged(c.line), 50);
      EXPECT_EQ(Logged(" more faults of the creature document were not shown") +
                    Logged("ERROR: creature 'odd' made more faults than are shown; the rest are not shown"),
                1);
    }
  }
}

// Each way the player's creature comes in, given a text past the cap (still
// a document), a truncated one and a valid one: the cap holds before
// anything parses the text, a failure stays on the HUD, and the player keeps
// a creature.
TEST_F(PlayerSaveLoadTest, EveryPlayerLoadIsHeldToTheCapAndAFailureStaysShown) {
  const struct {
    const char* what;
    std::string text;
    bool loads;
    const char* said;  // after the failure, from disc and from the server
    const char* saidOfReply;
  } texts[] = {
      {"too large", kBase + std::string(CreatureDocument::kMaxTextBytes, ' '), false, "The file is too large.",
       "The reply is too large."},
      {"truncated", Fixture("refused_truncated.json"), false, "It is not valid JSON.", "It is not valid JSON."},
      {"valid", kBase, true, "", ""},
  };
  const struct {
    const char* what;
    bool server;
    std::function<void(const std::string&)> load;
  } paths[] = {
      {"disc", false,
       [&](const std::string& text) {
         roots.WriteUser("creatures/odd.json", text);
         Helper().Load("odd", false);
       }},
      {"server", true,
       [&](const std::string& text) {
         TheCreatureServer()->ClearRequestMap();
         Helper().Load("odd", true);
         fake->Finish(fake->Sent().back(), 200, text);
       }},
      {"the creature setting", false,
       [&](const std::string& text) {
         roots.WriteUser("creatures/odd.json", text);
         settings.SetString("creature", "odd", false);
         PlayInRoom(LevelText(""));
       }},
      {"the creature setting, from the server", true,
       [&](const std::string& text) {
         std::filesystem::remove(UserFile("odd.json"));
         TheCreatureServer()->ClearRequestMap();
         settings.SetString("creature", "odd", false);
         PlayInRoom(LevelText(""));
         fake->Finish(fake->Sent().back(), 200, text);
       }},
  };
  for (const auto& path : paths) {
    for (const auto& t : texts) {
      SCOPED_TRACE(std::string(path.what) + ", " + t.what);
      window->Player()->name = "before";
      logLines.clear();
      path.load(t.text);
      Update();
      ASSERT_NE(window->Player(), nullptr);
      EXPECT_EQ(window->Player()->name == "odd", t.loads);
      if (t.loads) continue;
      EXPECT_EQ(TheLevel().ShowTextLabel()->text,
                std::string("Failed to load odd. ") + (path.server ? t.saidOfReply : t.said));
      EXPECT_EQ(Logged("ERROR: creature 'odd' was not loaded: "), 1);
      EXPECT_EQ(Logged("a creature may have"), t.text.size() > CreatureDocument::kMaxTextBytes ? 1 : 0);
    }
  }

  // The setting names a server creature and the server is down or fails:
  // the level's own creature, under the failure message.
  for (const int status : {0, 503}) {
    SCOPED_TRACE(status);
    std::filesystem::remove(UserFile("odd.json"));
    TheCreatureServer()->ClearRequestMap();
    settings.SetString("creature", "odd", false);
    PlayInRoom(LevelText(""));
    Update();
    EXPECT_EQ(window->Player(), nullptr) << "no creature before the reply";
    fake->Finish(fake->Sent().back(), status, status == 0 ? "" : "<html>busy</html>");
    Update();
    ASSERT_NE(window->Player(), nullptr);
    EXPECT_NE(window->Player()->name, "odd");
    EXPECT_EQ(TheLevel().ShowTextLabel()->text, status == 0 ? "Failed to load odd. No reply from the creature server."
                                                            : "Failed to load odd. The server answered 503.");
  }
}

// The setting names a creature of a server that keeps the game waiting:
// the level says it waits, blinking as the game waits elsewhere, for as
// long as it takes (past the time any message is shown), a message shown
// meanwhile has its turn, and when the transfer gives up the level's own
// creature comes under the failure message.
TEST_F(PlayerSaveLoadTest, ANamedCreatureTheServerKeepsWaitingForIsShownWaitingForThenFallsBack) {
  shared.State().pulses.Create();
  TheCreatureServer()->ClearRequestMap();
  settings.SetString("creature", "odd", false);
  PlayInRoom(LevelText(""));
  const HttpRequestRef fetch = fake->Sent().back();
  EXPECT_EQ(fetch->ConnectTimeoutSeconds(), CreatureServer::kConnectTimeoutSeconds);
  EXPECT_EQ(fetch->StallTimeoutSeconds(), CreatureServer::kStallTimeoutSeconds);
  EXPECT_EQ(fetch->StallBytesPerSecond(), CreatureServer::kStallBytesPerSecond);
  const ZelGuiLabel& label = *TheLevel().ShowTextLabel();
  std::set<std::string> shown;
  for (int i = 0; i < 500; ++i) {  // 8 s of updates
    Update();
    ASSERT_EQ(window->Player(), nullptr);
    ASSERT_TRUE(label.IsShown()) << i;
    shown.insert(label.text);
  }
  EXPECT_EQ(shown, (std::set<std::string>{"Auto-loading 'odd' >_-", "Auto-loading 'odd' -_<"}));
  TheLevel().ShowText("A word from the level.");
  Update();
  EXPECT_EQ(label.text, "A word from the level.");
  for (int i = 0; i < 400; ++i) Update();
  EXPECT_EQ(label.text.rfind("Auto-loading 'odd' ", 0), 0u) << label.text;

  fake->Fail(fetch, HttpFailure::NoReply, "Operation too slow. Less than 1 bytes/sec transferred the last 10 seconds");
  Update();
  ASSERT_NE(window->Player(), nullptr);
  EXPECT_NE(window->Player()->name, "odd");
  EXPECT_EQ(label.text, "Failed to load odd. No reply from the creature server.");
  EXPECT_EQ(Logged("no reply from the creature server: Operation too slow"), 1);
  for (int i = 0; i < 10; ++i) Update();
  EXPECT_EQ(label.text, "Failed to load odd. No reply from the creature server.");
}

TEST_F(PlayerSaveLoadTest, ServerSavesAndDeletesReportTheirStatus) {
  settings.SetString("pool", sharingtest::kPrivatePool, false);
  HttpRequestRef save = Helper().Save("fish", true);
  ASSERT_NE(save, nullptr);
  EXPECT_EQ(save->RequestBody(), CreatureDocument::ToJsonText(*first));
  EXPECT_NE(save->Url().find("/b/secretpool.pools.test/o?uploadType=media&name=fish.json&"), std::string::npos);
  HttpRequestRef gone = Helper().Delete("fish", true);
  ASSERT_NE(gone, nullptr);
  EXPECT_EQ(gone->Method(), HttpMethod::Delete);
  Update();
  EXPECT_EQ(Logged("SAVE STATUS:"), 0);
  fake->Finish(save, 200);
  fake->Finish(gone, 403);
  Update();
  EXPECT_EQ(Logged("SAVE STATUS:200"), 1);
  EXPECT_EQ(Logged("DELETE STATUS:403"), 1);
  EXPECT_EQ(Helper().saveRequest, nullptr);
  EXPECT_EQ(Helper().deleteRequest, nullptr);
  // A refused name still ends, with status 0, and nothing is sent.
  const size_t sent = fake->Sent().size();
  Helper().Save("Bad Name", true);
  Update();
  Update();
  EXPECT_EQ(Logged("SAVE STATUS:0"), 1);
  EXPECT_EQ(fake->Sent().size(), sent);
}

// Saved from the workshop with its undo stack: the design keeps the name
// it was saved under through what follows and its undoing.
class SavedNameTest : public workshoptest::WorkshopTest {
 protected:
  void SetUp() override {
    WorkshopTest::SetUp();
    fake = InstallSilentStore(settings, shared.Objects());
  }
  void TearDown() override {
    window.reset();
    Http::Shutdown();
    ShutdownCreatureServer();
    SetPlayerSaveLoadMaker(nullptr);
    WorkshopTest::TearDown();
  }

  FakeHttpClient* fake = nullptr;
};

// Saved online, the stored creature carries the name and the design takes
// it once the server has kept it, as on disc; a refused upload gives the
// creature its own name back, and a design changed before the answer came
// keeps the name it has.
TEST_F(SavedNameTest, AnOnlineSaveNamesTheDesignTheServerKept) {
  enum class Then { kSaved, kBefore, kRenamed };
  const struct {
    std::string savedAs;
    int status;
    Then then;
  } cases[] = {
      {"stored", 200, Then::kSaved},
      {"refused", 403, Then::kBefore},
      {"overtaken", 200, Then::kRenamed},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.savedAs);
    Edit();
    body->changed = true;
    Tick();
    const std::string before = Player()->name;
    ASSERT_NE(before, c.savedAs);
    ASSERT_NE(window->saveLoad->Save(c.savedAs, true), nullptr);
    const auto upload = fake->Sent().back();
    EXPECT_EQ(CreatureDocument::NameInHeader(nlohmann::ordered_json::parse(upload->RequestBody())), c.savedAs);
    if (c.then == Then::kRenamed) {
      Player()->name = "renamed";
      body->changed = true;
      Tick();
    }
    fake->Finish(upload, c.status);
    Http::DispatchCompletions();
    Tick();
    const std::string expected = c.then == Then::kSaved ? c.savedAs : c.then == Then::kBefore ? before : "renamed";
    EXPECT_EQ(Player()->name, expected);
    EXPECT_EQ(CreatureDocument::NameInHeader(*workshop->CurrentDesign()), expected);
    EXPECT_EQ(window->DesignUnsaved(), c.then != Then::kSaved);
  }
}

TEST_F(SavedNameTest, AnUndoBackToASavedDesignKeepsItsName) {
  roots.WriteUser("creatures/other.json", kBase);
  const struct {
    std::string savedAs;
    std::function<void()> after;
    std::string nameThen;
  } cases[] = {
      {"edited", [&] { body->changed = true; }, "edited"},  // an edit keeps the name
      {"unloaded", [&] { window->saveLoad->Load("other", false); }, "other"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.savedAs);
    Edit();
    body->changed = true;  // the design as the workshop records it
    Tick();
    ASSERT_NE(Player()->name, c.savedAs);
    window->saveLoad->Save(c.savedAs, false);
    EXPECT_EQ(Player()->name, c.savedAs);
    EXPECT_EQ(CreatureDocument::NameInHeader(*workshop->CurrentDesign()), c.savedAs);
    EXPECT_FALSE(window->DesignUnsaved());
    logLines.clear();
    c.after();
    Tick();
    EXPECT_EQ(Logged("adding step"), 1);
    EXPECT_EQ(Player()->name, c.nameThen);
    ASSERT_TRUE(workshop->CanUndo());
    workshop->HandOffUndo();
    Tick();
    EXPECT_EQ(Player()->name, c.savedAs);
  }
}

}  // namespace
