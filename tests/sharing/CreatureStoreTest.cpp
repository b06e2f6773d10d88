// The sharing client against a real HTTPS object store on loopback
// (tests/support/creature_store_server.py) with a test CA made for the run
// and given through "server_ca_file": certificate checks stay on. Round
// trips, the key in every request and nowhere in the print, and a table of
// faults, each of which must leave the player creature, the player's files
// and the autosave as they were.
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <chrono>
#include <filesystem>
#include <thread>

#include "app/AppTestSupport.h"
#include "bindings/CreatureDocument.h"
#include "body/Creature.h"
#include "gui/widgets/ZelGuiSwitch.h"
#include "gui/widgets/ZelGuiTextBox.h"
#include "platform/http/Http.h"
#include "platform/http/curl/CurlHttpClient.h"
#include "sharing/CreatureEntryHelper.h"
#include "sharing/CreatureServer.h"
#include "sharing/FileModal.h"
#include "sharing/PlayerSaveLoadHelper.h"
#include "sharing/ShellSharingServices.h"
#include "sharing/SharingTestKit.h"
#include "support/LoopbackHttps.h"
#include "support/TempFolders.h"
#include "world/levels/PlayFixture.h"

namespace {

using playtest::LevelText;
using sharingtest::kKey;
using sharingtest::kPrivatePool;

// Short enough that a stalled store ends a transfer soon, long enough that a
// TLS handshake with the store on a busy two-core machine under the
// sanitizers still finishes (at 1.5 s a plain list fetch once timed out).
constexpr double kShortTransferSeconds = 6.0;

class CreatureStoreTest : public playtest::PlayTest {
 protected:
  static inline LoopbackHttps* store = nullptr;

  static void SetUpTestSuite() {
    store = new LoopbackHttps;
    store->Start("creature_store_server.py", {"--api-key", kKey});
  }
  static void TearDownTestSuite() {
    delete store;
    store = nullptr;
  }

  void SetUp() override {
    PlayTest::SetUp();
    HttpOptions trusting;
    trusting.extraCaFile = store->File("ca.crt");
    control = std::make_unique<CurlHttpClient>(trusting);
    Control("/_test/reset");
    sharingtest::PointAt(settings, store->Url(""), "pools.test", store->File("ca.crt"));
    settings.SetString("pool", kPrivatePool, false);
    Http::Install(std::make_unique<CurlHttpClient>());
    InitCreatureServer(shared.Objects(), kShortTransferSeconds);
    InitCreatureEntryHelper(shared.Objects());
    InstallPlayerSaveLoad(shared.Objects());
    PlayInRoom(LevelText(""));
    ASSERT_NE(window->Player(), nullptr);
  }
  void TearDown() override {
    sharingtest::ExpectNothingSecretPrinted(logLines);
    window.reset();
    ShutdownCreatureEntryHelper();
    Http::Shutdown();  // first: no transfer may end once its listener is gone
    ShutdownCreatureServer();
    SetPlayerSaveLoadMaker(nullptr);
    control.reset();
    PlayTest::TearDown();
  }

  // A control request to the store; its reply body.
  std::string Control(const std::string& path, const std::string& body = "{}") {
    auto request = control->CreateRequest(nullptr);
    request->Open(HttpMethod::Post, store->Url(path));
    request->Send(body);
    for (int i = 0; i < 2000 && !request->Finished(); ++i) std::this_thread::sleep_for(std::chrono::milliseconds(5));
    EXPECT_EQ(request->Status(), 200) << path << ": " << request->Error();
    return request->Body();
  }
  void Fault(const std::string& mode, const std::vector<std::string>& names = {}) {
    Control("/_test/fault", nlohmann::json{{"mode", mode}, {"names", names}}.dump());
  }
  // The store requests so far.
  nlohmann::json StoreRequests() {
    auto request = control->CreateRequest(nullptr);
    request->Open(HttpMethod::Get, store->Url("/_test/requests"));
    request->Send();
    for (int i = 0; i < 2000 && !request->Finished(); ++i) std::this_thread::sleep_for(std::chrono::milliseconds(5));
    return nlohmann::json::parse(request->Body(), nullptr, false);
  }

  // Game updates (finished transfers dispatched first) until the condition
  // holds or 15 s of real time went by.
  bool UpdateUntil(const std::function<bool()>& condition) {
    const auto end = std::chrono::steady_clock::now() + std::chrono::seconds(15);
    while (std::chrono::steady_clock::now() < end) {
      Http::DispatchCompletions();
      TheCreatureServer()->DispatchRefused();
      Tick();
      if (condition()) return true;
      std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
    return false;
  }
  bool Finished(const HttpRequestRef& request) {
    return UpdateUntil([&] { return TheCreatureServer()->IsDone(request); });
  }
  // A fresh list fetch, run until it leaves the waiting state; the clock
  // jumps by jumpMs in each update.
  int ListState(int jumpMs = 0) {
    TheCreatureEntryHelper()->Reset();
    UpdateUntil([&] {
      clock.now += jumpMs;
      TheCreatureEntryHelper()->Update();
      return TheCreatureEntryHelper()->state != CreatureEntryHelper::kIdle &&
             TheCreatureEntryHelper()->state != CreatureEntryHelper::kWaiting;
    });
    return TheCreatureEntryHelper()->state;
  }
  PlayerSaveLoadHelper& Helper() { return dynamic_cast<PlayerSaveLoadHelper&>(*window->saveLoad); }
  // A server load of the name, run until the helper is done with it.
  void LoadFromServer(const std::string& name) {
    TheCreatureServer()->ClearRequestMap();
    Helper().Load(name, true);
    EXPECT_TRUE(UpdateUntil([&] { return Helper().pendingServerLoads.empty(); })) << name;
    Tick();
  }

  std::unique_ptr<CurlHttpClient> control;
};

TEST_F(CreatureStoreTest, UploadListFetchAndDeleteRoundTrip) {
  nlohmann::ordered_json document = CreatureDocument::ToJson(*window->Player());
  document[8][1]["name"] = "Ödön the ünderwater";
  const std::string json = document.dump();

  HttpRequestRef upload = Helper().Save("fish", true);
  ASSERT_TRUE(Finished(upload));
  EXPECT_EQ(upload->Status(), 200) << upload->Error();
  HttpRequestRef raw = TheCreatureServer()->UploadCreature("eel", json, kPrivatePool);
  ASSERT_TRUE(Finished(raw));
  EXPECT_EQ(raw->Status(), 200) << raw->Error();
  EXPECT_EQ(Logged("SAVE STATUS:200"), 1);

  HttpRequestRef bucket = TheCreatureServer()->CheckPool(kPrivatePool);
  ASSERT_TRUE(Finished(bucket));
  EXPECT_NE(bucket->Body().find("storage#bucket"), std::string::npos);

  EXPECT_EQ(ListState(), CreatureEntryHelper::kReceived);
  EXPECT_EQ(TheCreatureEntryHelper()->names, (std::vector<std::string>{"eel", "fish"}));

  HttpRequestRef fetched = TheCreatureServer()->FetchCreature(false, "eel", kPrivatePool);
  ASSERT_TRUE(Finished(fetched));
  EXPECT_EQ(fetched->Body(), json);  // the whole UTF-8, byte for byte

  Creature* before = window->Player();
  LoadFromServer("eel");
  ASSERT_NE(window->Player(), before);
  EXPECT_EQ(window->Player()->name, "eel");

  HttpRequestRef gone = Helper().Delete("eel", true);
  ASSERT_TRUE(Finished(gone));
  EXPECT_EQ(gone->Status(), 204);
  EXPECT_EQ(ListState(), CreatureEntryHelper::kReceived);
  EXPECT_EQ(TheCreatureEntryHelper()->names, std::vector<std::string>{"fish"});

  // The key went with every request, and the public pool is another bucket.
  settings.SetString("pool", "", false);
  EXPECT_EQ(ListState(), CreatureEntryHelper::kReceived);
  EXPECT_TRUE(TheCreatureEntryHelper()->names.empty());
  const nlohmann::json requests = StoreRequests();
  ASSERT_GE(requests.size(), 8u);
  for (const auto& request : requests) EXPECT_TRUE(request["key"].get<bool>()) << request["path"];
  EXPECT_NE(requests.back()["path"].get<std::string>().find("/b/tarninals.pools.test/o?"), std::string::npos);
}

// The file window in a private pool: the pool chooser asks for an existing
// and a missing bucket, then a creature is uploaded, listed and deleted
// through the window.
TEST_F(CreatureStoreTest, FileWindowWorksAPrivatePool) {
  ASSERT_TRUE(Finished(Helper().Save("kelpie", true)));
  FileModal files{shared.Objects()};
  files.Build();
  auto until = [&](const std::function<bool()>& condition) {
    return UpdateUntil([&] {
      TheCreatureEntryHelper()->Update();
      if (files.active) files.Update(canvas);
      if (files.poolChooser.active) files.poolChooser.Update(canvas);
      return condition();
    });
  };
  for (const std::string& pool : {std::string("nosuchpool"), std::string(kPrivatePool)}) {
    files.poolChooser.Setup("");
    files.poolChooser.Open();
    files.poolChooser.nameBox->SetText(pool, true);
    files.poolChooser.CheckPoolAndWait(files.poolChooser.GetPoolName());
    ASSERT_TRUE(until([&] { return files.poolChooser.state != BucketModal::kWaiting; })) << pool;
  }
  EXPECT_FALSE(files.poolChooser.active);
  EXPECT_EQ(files.poolChooser.result, (ModalResult{{"bucket", kPrivatePool}}));

  files.Open("creatures/", "", false, ".json", FileListSource::kBoth);
  files.selector.targetSwitch->activeHalf = 1;
  ASSERT_TRUE(until([&] { return files.selector.Listed("kelpie"); }));
  files.selector.nameBox->SetText("reefrunner", true);
  files.Choose("reefrunner");
  ASSERT_TRUE(until([&] { return files.GetState() == FileModal::kSaved; }));
  // Closed and opened again, the window fetches the list afresh.
  files.Finish();
  files.Open("creatures/", "", false, ".json", FileListSource::kBoth);
  files.selector.targetSwitch->activeHalf = 1;
  EXPECT_TRUE(until([&] { return files.selector.Listed("reefrunner") && files.selector.Listed("kelpie"); }));

  files.selector.nameBox->SetText("kelpie", true);
  files.confirmation.Ask("delete?", "delete", false);
  files.confirmation.Open();
  files.confirmation.Answer(true);
  ASSERT_TRUE(until([&] { return files.GetState() == FileModal::kWaiting; }));
  EXPECT_TRUE(until([&] { return files.GetState() == FileModal::kSave && !files.selector.Listed("kelpie"); }));
  EXPECT_TRUE(files.selector.Listed("reefrunner"));
}

TEST_F(CreatureStoreTest, WithoutTheTestCaTheListFetchFails) {
  settings.SetString("server_ca_file", "", false);
  EXPECT_EQ(ListState(), CreatureEntryHelper::kFailed);
  EXPECT_EQ(Logged("Fetch request for creatures failed, status: 0"), 1);
  EXPECT_TRUE(StoreRequests().empty());  // refused at the handshake
  settings.SetString("server_ca_file", store->File("other_ca.crt"), false);
  EXPECT_EQ(ListState(), CreatureEntryHelper::kFailed);
}

// A list fetch that got no reply says why in the HTTP client's words (the
// print is checked for the key, the address and the pool at the end).
TEST_F(CreatureStoreTest, AListFetchWithoutAReplySaysWhy) {
  const struct {
    std::string endpoint;
    std::string caFile;
    std::string why;
  } cases[] = {
      {store->Url(""), "", "SSL certificate problem"},
      {store->Url("", "127.0.0.1"), store->File("ca.crt"), "target host name '127.0.0.1'"},
      {"https://localhost:1", store->File("ca.crt"), "Failed to connect to localhost port 1"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.why);
    sharingtest::PointAt(settings, c.endpoint, "pools.test", c.caFile);
    logLines.clear();
    EXPECT_EQ(ListState(), CreatureEntryHelper::kFailed);
    EXPECT_EQ(Logged("Fetch request for creatures failed, status: 0 (no reply from the creature server: "), 1);
    EXPECT_EQ(Logged(c.why), 1);
  }
}

TEST_F(CreatureStoreTest, FaultsAreReportedAndChangeNothing) {
  // A creature of the player's own, on disc and on the server, and an autosave.
  Helper().Save("mine", false);
  ASSERT_TRUE(Finished(Helper().Save("fish", true)));
  roots.WriteUser("logs/autosaved_creature.json", "[\"autosave\"]");
  const std::string mine = ReadFile(roots.User() + "creatures/mine.json");
  Creature* player = window->Player();

  const std::string controlBytes = "ctl\x01\x7f";
  struct Case {
    std::string fault;
    bool list;         // the list fetch, else a server load
    int state;         // the list's end state
    std::string line;  // printed once
    int jumpMs = 0;    // how far the clock jumps per update
  };
  const Case cases[] = {
      {"status:403", true, 3, "Fetch request for creatures failed, status: 403"},
      {"status:404", false, 0, "LOAD CREATURE STATUS:404"},
      {"status:500", true, 3, "Fetch request for creatures failed, status: 500"},
      {"status:500", false, 0, "LOAD CREATURE STATUS:500"},
      {"big", true, 3, "Fetch request for creatures failed, status: 0"},
      {"big", false, 0, "LOAD CREATURE STATUS:0"},
      {"malformed", true, 3, "ERROR: invalid response for listing creature names : {\"items\""},
      {"html", true, 3, "ERROR: invalid response for listing creature names : <html>"},
      {"html", false, 0, "LOAD CREATURE STATUS:200"},
      {"object", false, 0, "LOAD CREATURE STATUS:200"},
      {"object", true, 2, "Successfully received creatures from server."},
      {"stall", true, 3, "Fetch request timed out.", 1000},
      {"stall", false, 0, "LOAD CREATURE STATUS:0"},
      {"drop", true, 3, "Fetch request for creatures failed, status: 0"},
      {"lie", true, 3, "Fetch request for creatures failed, status: 0"},
      {"lie", false, 0, "LOAD CREATURE STATUS:0"},
      // A redirect is never followed, wherever it points.
      {"redirect", true, 3, "Fetch request for creatures failed, status: 302"},
      {"redirect", false, 0, "LOAD CREATURE STATUS:302"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.fault + (c.list ? " (list)" : " (load)"));
    Fault(c.fault);
    logLines.clear();
    if (c.list) {
      EXPECT_EQ(ListState(c.jumpMs), c.state);
    } else {
      // Every load that gives no creature says so, whatever the fault.
      LoadFromServer("fish");
      EXPECT_EQ(Logged("Show: Failed to load fish."), 1);
    }
    EXPECT_EQ(Logged(c.line), 1);
    EXPECT_EQ(window->Player(), player);
    EXPECT_EQ(FileNames(roots.User() + "creatures"), std::vector<std::string>{"mine.json"});
    EXPECT_EQ(ReadFile(roots.User() + "creatures/mine.json"), mine);
    EXPECT_EQ(ReadFile(roots.User() + "logs/autosaved_creature.json"), "[\"autosave\"]");
  }

  const nlohmann::json requests = StoreRequests();
  ASSERT_TRUE(requests.is_array());
  for (const auto& request : requests) EXPECT_NE(request.value("path", std::string()), "/_test/landed");
  // Names that could escape a folder, or are no creature names, never get listed.
  Fault("names",
        {"../x.json", "a/b.json", "..", ".hidden", "%2e%2e", controlBytes, std::string(300, 'a'), "good.json"});
  EXPECT_EQ(ListState(), CreatureEntryHelper::kReceived);
  EXPECT_EQ(TheCreatureEntryHelper()->names, std::vector<std::string>{"good"});
  EXPECT_EQ(Logged("ERROR: dropped 7 creature names"), 1);
}

// A store that takes the request and never answers, or answers at once and
// then trickles the body at 2 bytes a second: with a stall limit of a second
// the transfer gives up by itself, long before its time-out, and the level
// that named the creature gets its own creature. One that keeps sending,
// above the stall speed, without end is given up at the whole-time limit;
// a creature that takes half a minute to come still loads. The rows that
// wait for a time run ten times faster than the game: the game's whole-time
// limit a tenth as long, and the replies that come in it ten times as fast.
TEST_F(CreatureStoreTest, AStoreThatNeverAnswersIsGivenUpAndTheLevelKeepsItsCreature) {
  ASSERT_TRUE(Finished(Helper().Save("fish", true)));
  constexpr double kScale = 10;
  const struct {
    const char* fault;
    double stallSeconds;
    const char* words;  // the HTTP client's, after the no-reply line; none: the creature loads
  } rows[] = {
      {"stall", 1.0, "Operation too slow"},
      {"trickle", 1.0, "Operation too slow"},
      // 300 bytes a second without end.
      {"endless", CreatureServer::kStallTimeoutSeconds / kScale, "Operation timed out"},
      // A 9 kB creature at 300 bytes a second.
      {"slow", CreatureServer::kStallTimeoutSeconds / kScale, nullptr},
  };
  int given = 0;
  for (const auto& row : rows) {
    SCOPED_TRACE(row.fault);
    InitCreatureServer(shared.Objects(), CreatureServer::kTransferTimeoutSeconds / kScale, row.stallSeconds);
    Control("/_test/fault", nlohmann::json{{"mode", row.fault}, {"rate", 300 * kScale}, {"size", 9000}}.dump());
    settings.SetString("creature", "fish", false);
    logLines.clear();
    PlayInRoom(LevelText(""));
    EXPECT_EQ(window->Player(), nullptr);
    ASSERT_TRUE(UpdateUntil([&] { return window->Player() != nullptr; }));
    if (row.words == nullptr) {
      EXPECT_EQ(Logged("was not loaded"), 0);
      continue;
    }
    EXPECT_EQ(
        Logged(std::string("ERROR: creature 'fish' was not loaded: no reply from the creature server: ") + row.words),
        1);
    EXPECT_EQ(TheLevel().ShowTextLabel()->text, "Failed to load fish. No reply from the creature server.");
    ++given;
  }
  EXPECT_EQ(given, 3);
}

// A CA file that is no plain file of a CA bundle's size is refused in one
// line, however often the server is asked; the system's certificates alone
// do not trust the store.
TEST_F(CreatureStoreTest, ACaFileThatIsNoPlainFileOfSaneSizeIsRefusedInOneLine) {
  TempDir folder;
  const std::string fifo = folder / "fifo.crt";
  ASSERT_EQ(::mkfifo(fifo.c_str(), 0600), 0);
  const std::string huge = folder / "huge.crt";
  std::filesystem::copy_file(store->File("ca.crt"), huge);
  std::filesystem::resize_file(huge, 300u << 20);  // sparse: no disc used
  const struct {
    std::string path;
    const char* why;
  } cases[] = {{fifo, "is not a plain file"}, {huge, "is larger than 4194304 bytes"}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.why);
    settings.SetString("server_ca_file", c.path, false);
    logLines.clear();
    EXPECT_EQ(ListState(), CreatureEntryHelper::kFailed);
    EXPECT_EQ(ListState(), CreatureEntryHelper::kFailed);
    EXPECT_EQ(Logged(std::string("ERROR: the file of the \"server_ca_file\" setting ") + c.why +
                     "; only the system's certificates are trusted"),
              1);
  }
}

TEST_F(CreatureStoreTest, TheGameEndsCleanlyWithATransferInFlight) {
  InitCreatureServer(shared.Objects());  // the game's own transfer time-out, far beyond the test
  Fault("stall");
  Helper().Load("fish", true);
  TheCreatureEntryHelper()->Update();
  EXPECT_EQ(TheCreatureServer()->activeGets.size(), 2u);
  const auto start = std::chrono::steady_clock::now();
  window.reset();
  Http::Shutdown();  // as the game ends
  ShutdownCreatureEntryHelper();
  ShutdownCreatureServer();
  EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::seconds(5));
  Http::DispatchCompletions();
}

}  // namespace
