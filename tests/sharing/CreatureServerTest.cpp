// The creature server client against the fake HTTP client: the requests it
// builds, its logging, the reuse of downloads, the cache token, the done
// test and the refusals that keep requests from leaving the game.
#include <cmath>

#include "app/TextUtils.h"
#include "sharing/SharingTestKit.h"

namespace {

using sharingtest::FakeServerTest;
using sharingtest::kKey;
using sharingtest::kPrivatePool;

// Adds nothing to the fixture; the type of its own gives these tests their own suite name.
class CreatureServerTest : public FakeServerTest {};

// Each case sends one request and compares everything it carries, then one dispatch delivers the
// completions of all seven.
TEST_F(CreatureServerTest, EachOperationSendsItsMethodPathHeaderAndBody) {
  AnswerAll(200, "{}");
  const std::string k = "key=" + kKey;
  // The two umlauts take two bytes each in UTF-8, so this text is 13 bytes long but 11 characters;
  // the upload's log line is expected to say 11.
  const std::string json = R"([{"ö":"ü"}])";
  // The fetch case copies the token into its expected URL while the table is built, so it has to
  // stand ahead of the delete, which draws a new token.
  const std::string& t = server->cacheToken;
  struct Case {
    std::function<HttpRequestRef()> send;
    HttpMethod method;
    std::string url;
    std::string body;
    std::vector<std::string> lines;
  };
  const std::string base = "https://store.test";
  // The lambdas put off each send until the loop reaches its case, so the log holds the lines of
  // that case alone. An empty pool goes to the tarninals bucket yet is logged as ''; pools other
  // than tarninals are logged as (private pool).
  const Case cases[] = {
      {[&] { return server->CheckPool(""); },
       HttpMethod::Get,
       base + "/storage/v1/b/tarninals.pools.test?" + k,
       "",
       {"sending get to see if bucket exists: ''", "     >> sent GET for bucket metadata"}},
      {[&] { return server->CheckPool("abc"); },
       HttpMethod::Get,
       base + "/storage/v1/b/abc.pools.test?" + k,
       "",
       {"sending get to see if bucket exists: '(private pool)'", "     >> sent GET for bucket metadata"}},
      {[&] { return server->ListCreatures("tarninals"); },
       HttpMethod::Get,
       base + "/storage/v1/b/tarninals.pools.test/o?" + k,
       "",
       {"sending get for all creature names in 'tarninals'", "     >> sent GET for creature names"}},
      {[&] { return server->UploadCreature("fish", json, kPrivatePool); },
       HttpMethod::Post,
       base + "/upload/storage/v1/b/secretpool.pools.test/o?uploadType=media&name=fish.json&" + k,
       json,
       {"sending post of creature fish", "     >> sent POST ", "         with data of length : 11"}},
      {[&] { return server->FetchCreature(false, "fish", "abc"); },
       HttpMethod::Get,
       base + "/storage/v1/b/abc.pools.test/o/fish.json?" + k + "&alt=media&cachetoken=" + t,
       "",
       {"sending GET for creature fish", "     >> sent GET"}},
      {[&] { return server->DeleteCreature("fish.json", ""); },
       HttpMethod::Delete,
       base + "/storage/v1/b/tarninals.pools.test/o/fish.json?" + k,
       "",
       {"sending delete request for creature fish.json", "     >> sent DELETE "}},
      // Pools are escaped as a whole path segment, "/" included.
      {[&] { return server->ListCreatures("a/b c?&"); },
       HttpMethod::Get,
       base + "/storage/v1/b/a%2Fb%20c%3F%26.pools.test/o?" + k,
       "",
       {"sending get for all creature names in '(private pool)'", "     >> sent GET for creature names"}},
  };
  for (const Case& c : cases) {
    log.lines.clear();
    const std::string expectedUrl = c.url;  // before a delete changes the token
    HttpRequestRef request = c.send();
    SCOPED_TRACE(expectedUrl);
    ASSERT_EQ(fake->Sent().back(), request);
    EXPECT_EQ(request->Method(), c.method);
    EXPECT_EQ(request->Url(), expectedUrl);
    EXPECT_EQ(request->RequestBody(), c.body);
    EXPECT_EQ(request->TimeoutSeconds(), CreatureServer::kTransferTimeoutSeconds);
    EXPECT_EQ(request->ConnectTimeoutSeconds(), CreatureServer::kConnectTimeoutSeconds);
    EXPECT_EQ(request->StallTimeoutSeconds(), CreatureServer::kStallTimeoutSeconds);
    if (c.method == HttpMethod::Post) {
      ASSERT_EQ(request->Headers().size(), 1u);
      EXPECT_EQ(request->Headers()[0], std::make_pair(std::string("Content-Type"), std::string("application/json")));
    } else {
      EXPECT_TRUE(request->Headers().empty());
    }
    // Compares the whole log, so an extra line, or a private pool's name in one, fails as surely
    // as a missing line.
    EXPECT_EQ(log.lines, c.lines);
  }
  // Two pool checks, two lists and one fetch make five. The requests stay listed until their
  // completions are dispatched, even though the fake has answers for them.
  EXPECT_EQ(server->activeGets.size(), 5u);
  EXPECT_EQ(server->activePosts.size(), 1u);

  // Completions: a GET and a POST say which they were; a delete only its status.
  log.lines.clear();
  Dispatch();
  EXPECT_TRUE(server->activeGets.empty());
  EXPECT_TRUE(server->activePosts.empty());
  EXPECT_EQ(server->completed.size(), 7u);
  EXPECT_EQ(Logged("HTTP request complete!   Status=200"), 7);
  EXPECT_EQ(Logged("====== HTTP GET complete ======"), 5);
  EXPECT_EQ(Logged("====== HTTP POST complete ======"), 1);
}

// The reuse map is keyed by pool as passed, a dash and the file name. "fish" and "fish.json"
// therefore share the key "-fish.json", and the latest fetch sent takes the entry.
TEST_F(CreatureServerTest, FetchesAreReusedOnlyWhileTheyEndedWell) {
  AnswerNone();
  HttpRequestRef first = server->FetchCreature(false, "fish", "");
  // In flight: asked again, it is sent again.
  HttpRequestRef again = server->FetchCreature(false, "fish.json", "");
  EXPECT_NE(first, again);
  fake->Finish(again, 200, "[1]");
  log.lines.clear();
  // Status 200 is enough for reuse: no dispatch has run here, and the same request object comes
  // back with only the "skipped" line logged.
  EXPECT_EQ(server->FetchCreature(false, "fish", ""), again);
  EXPECT_EQ(log.lines, std::vector<std::string>{"skipped sending GET for creature fish; we had it cached."});
  EXPECT_EQ(server->requestMap.count("-fish.json"), 1u);
  EXPECT_EQ(fake->Sent().size(), 2u);

  // The flag true sends although a good reply is held, and the new request replaces that reply at
  // once, before it is known how it will end.
  HttpRequestRef forced = server->FetchCreature(true, "fish", "");
  EXPECT_NE(forced, again);
  EXPECT_EQ(server->requestMap["-fish.json"], forced);
  fake->Finish(forced, 404, "no such object");
  // The 404 left in the map is not handed out again, so this is the fourth request after first,
  // again and forced.
  EXPECT_NE(server->FetchCreature(false, "fish", ""), forced);
  EXPECT_EQ(fake->Sent().size(), 4u);

  // Another pool is another key.
  server->FetchCreature(false, "fish", "abc");
  EXPECT_EQ(server->requestMap.count("abc-fish.json"), 1u);
  server->ClearRequestMap();
  EXPECT_TRUE(server->requestMap.empty());
}

// The first fetch is answered with 200 and would be reused, so the third request sent proves that
// the delete removed it from the map.
TEST_F(CreatureServerTest, ADeleteForgetsTheFetchAndChangesTheToken) {
  AnswerAll(200, "[]");
  server->FetchCreature(false, "fish", "");
  const std::string before = server->cacheToken;
  server->DeleteCreature("fish.json", "");
  EXPECT_EQ(server->requestMap.count("-fish.json"), 0u);
  EXPECT_NE(server->cacheToken, before);
  // Two numbers of six digits, three letters from each.
  EXPECT_EQ(server->cacheToken.size(), 6u);
  HttpRequestRef next = server->FetchCreature(false, "fish", "");
  EXPECT_EQ(fake->Sent().size(), 3u);
  // The new token gives the same creature a different URL, so a cache that goes by URL holds no
  // old reply for it.
  EXPECT_NE(next->Url().find("cachetoken=" + server->cacheToken), std::string::npos);
  // The delete is in neither list: its completion says only its status.
  EXPECT_EQ(server->activeGets.size(), 2u);
  log.lines.clear();
  // Only requests sent from here on get 204, which tells this delete's completion apart from the
  // three still waiting with 200.
  fake->SetResponder([](const HttpRequest&) { return FakeHttpClient::Response{204, ""}; });
  server->DeleteCreature("eel", "");
  Http::DispatchCompletions();
  EXPECT_EQ(Logged("HTTP request complete!   Status=204"), 1);
  EXPECT_EQ(Logged("complete ======"), 2);  // the two fetches', not the delete's
}

TEST_F(CreatureServerTest, TheCacheTokenSpellsTwoSeededDrawsSecondFirst) {
  EXPECT_EQ(IntToLetters(123456), "mie");
  for (uint32_t seed : {1u, 77u, 4000000000u}) {
    SeedGameRandom(seed);
    // The draws go into separate statements because C++ leaves the order of the operands of +
    // open. A draw of 0 gives 100000 and one of 0.5 gives 549999, so the numbers have six digits.
    const int first = static_cast<int>(std::floor(GameRandom::Next() * 899999.0f + 100000.0f));
    const int second = static_cast<int>(std::floor(GameRandom::Next() * 899999.0f + 100000.0f));
    // Seeding again replays the same sequence, so the token must be made from the first two draws
    // after the seed.
    SeedGameRandom(seed);
    server->NewCacheToken();
    EXPECT_EQ(server->cacheToken, IntToLetters(second) + IntToLetters(first)) << seed;
  }
}

// A request counts as done if it ended with 200 or is among the last 32 completions heard; null is
// never done.
TEST_F(CreatureServerTest, OnlyTheLatest32CompletionsCountAsDoneUnlessTheyEndedWith200) {
  AnswerNone();
  EXPECT_FALSE(server->IsDone(nullptr));
  std::vector<HttpRequestRef> requests;
  for (int i = 0; i < 34; ++i) requests.push_back(server->ListCreatures(""));
  // Ended with 200: done before its completion is heard.
  fake->Finish(requests[0], 200, "{}");
  fake->Finish(requests[1], 404, "");
  EXPECT_TRUE(server->IsDone(requests[0]));
  EXPECT_FALSE(server->IsDone(requests[1]));
  Dispatch();
  EXPECT_TRUE(server->IsDone(requests[1]));
  // 32 completions later both are pushed out.
  for (int i = 2; i < 34; ++i) fake->Finish(requests[i], 500, "");
  Dispatch();
  EXPECT_EQ(server->completed.size(), 32u);
  EXPECT_TRUE(server->IsDone(requests[0]));
  EXPECT_FALSE(server->IsDone(requests[1]));
  EXPECT_TRUE(server->IsDone(requests[2]));
}

// A refused send still returns a request, with status 0 and the reason in its error text, and it
// becomes done through a dispatch like one that was sent.
TEST_F(CreatureServerTest, RefusedRequestsNeverLeaveTheGameAndFinishWithStatus0) {
  struct Case {
    const char* endpoint;
    std::function<HttpRequestRef()> send;
    const char* why;
    const char* suffix = "pools.test";
  };
  // Three cases fail on the endpoint, which must be present and start with https, four on the name
  // and five on the pool. The last keeps the usual suffix, so dots alone are refused whatever the
  // suffix is.
  const Case cases[] = {
      {"", [&] { return server->ListCreatures(""); }, "not set up"},
      {"http://store.test", [&] { return server->FetchCreature(false, "fish", ""); }, "not set up"},
      {"store.test", [&] { return server->UploadCreature("fish", "[]", ""); }, "not set up"},
      {"https://store.test", [&] { return server->FetchCreature(false, "../x", ""); }, "refused creature name"},
      {"https://store.test", [&] { return server->UploadCreature("a/b.json", "[]", ""); }, "refused creature name"},
      {"https://store.test", [&] { return server->DeleteCreature("Fish", ""); }, "refused creature name"},
      {"https://store.test", [&] { return server->FetchCreature(false, std::string(65, 'a'), ""); },
       "refused creature name"},
      // A pool of dots alone: with no suffix "." made the bucket "..".
      {"https://store.test", [&] { return server->ListCreatures("."); }, "refused pool name", ""},
      {"https://store.test", [&] { return server->CheckPool(".."); }, "refused pool name", ""},
      {"https://store.test", [&] { return server->FetchCreature(false, "fish", "."); }, "refused pool name", ""},
      {"https://store.test", [&] { return server->UploadCreature("fish", "[]", ".."); }, "refused pool name", ""},
      {"https://store.test", [&] { return server->DeleteCreature("fish", "."); }, "refused pool name"},
  };
  // Were a request to slip through, it would be answered with 200 and fail the status check below.
  AnswerAll(200, "[]");
  for (const Case& c : cases) {
    SCOPED_TRACE(c.endpoint);
    // The same server object serves all cases, so the settings have to be read at each send.
    settings.SetString("server_endpoint", c.endpoint, false);
    settings.SetString("server_bucket_suffix", c.suffix, false);
    HttpRequestRef request = c.send();
    EXPECT_EQ(request->Status(), 0);
    EXPECT_FALSE(server->IsDone(request));
    Dispatch();
    EXPECT_TRUE(server->IsDone(request));
    EXPECT_NE(request->Error().find(c.why), std::string::npos) << request->Error();
  }
  EXPECT_TRUE(fake->Sent().empty());
  EXPECT_EQ(Logged("the creature server is not set up"), 1);  // once per run
  EXPECT_EQ(Logged("ERROR: refused creature name"), 4);
  EXPECT_EQ(Logged("ERROR: refused a pool name of dots alone; nothing sent"), 5);
  EXPECT_EQ(Logged(">> sent"), 0);
}

}  // namespace
