// The list fetcher: replies of every shape turned into names (or refused),
// its own time-out on the timekeeper's clock, late replies, and a reset
// that fetches the pool set at that moment.
#include "sharing/SharingTestKit.h"

namespace {

using sharingtest::FakeServerTest;
using sharingtest::kKey;
using sharingtest::kPrivatePool;

class CreatureEntryHelperTest : public FakeServerTest {
 protected:
  CreatureEntryHelper& helper() { return *TheCreatureEntryHelper(); }
};

TEST_F(CreatureEntryHelperTest, RepliesBecomeNamesOrAFailure) {
  const std::string invalid = "ERROR: invalid response for listing creature names : ";
  struct Case {
    std::string body;
    int state;
    std::vector<std::string> names;
    std::string line;  // a line the reply must print, "" for none
  };
  const Case cases[] = {
      {R"({"items":[{"name":"a.json"},{"name":"b.json"}]})", 2, {"a", "b"}, ""},
      {R"({"items":[{"name":"plain"}]})", 2, {"plain"}, ""},
      {R"({"items":[{"name":"x.jsonmore.json"},{"name":"v1.2"}]})", 2, {"xmore", "v1.2"}, ""},
      {R"({"items":[]})", 2, {}, ""},
      {R"({"kind":"storage#objects"})", 2, {}, ""},
      {"", 3, {}, invalid},
      {"{}", 3, {}, invalid + "{}"},
      {R"([{"name":"a.json"}])", 3, {}, invalid},
      {R"({"items":[{"name":"a.json"})", 3, {}, invalid},
      {"{\"items\":[{\"name\":\"\xff\xfe\"}]}", 3, {}, invalid + "{\"items\":[{\"name\":\"??\"}]}"},
      {R"({"items":{"name":"a.json"}})", 3, {}, invalid},
      {"<html><body>Service unavailable</body></html>", 3, {}, invalid + "<html>"},
      // Elements that are no objects or have no text name are passed over.
      {R"({"items":[3,"a",{"size":"1"},{"name":7},{"name":"ok.json"}]})", 2, {"ok"}, ""},
      // Names that could escape a folder or break a URL are dropped.
      {R"({"items":[{"name":"../x.json"},{"name":"a/b.json"},{"name":".."},{"name":".hidden"},)"
       R"({"name":"%2e%2e"},{"name":"tab\tname"},{"name":"UPPER"},{"name":"fine.json"}]})",
       2,
       {"fine"},
       "ERROR: dropped 7 creature names"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.body);
    log.lines.clear();
    helper().names.clear();
    helper().ParseList(c.body);
    EXPECT_EQ(helper().state, c.state);
    if (c.state == 2) {
      EXPECT_EQ(helper().names, c.names);
    }
    if (!c.line.empty()) {
      EXPECT_EQ(Logged(c.line), 1);
    } else {
      EXPECT_EQ(Logged("ERROR"), 0);
    }
  }
}

TEST_F(CreatureEntryHelperTest, LongRepliesAreShownCutAndListsCapped) {
  helper().ParseList("{" + std::string(5000, 'x'));
  EXPECT_EQ(helper().state, 3);
  ASSERT_FALSE(log.lines.empty());
  EXPECT_EQ(log.lines.back().size(), std::string("ERROR: invalid response for listing creature names : ").size() + 200);

  std::string many = R"({"items":[)";
  for (int i = 0; i < 5003; ++i) many += std::string(i ? "," : "") + R"({"name":"c)" + std::to_string(i) + R"(.json"})";
  helper().ParseList(many + "]}");
  EXPECT_EQ(helper().state, 2);
  EXPECT_EQ(helper().names.size(), CreatureEntryHelper::kMaxNames);
  EXPECT_EQ(helper().names.back(), "c4999");
}

TEST_F(CreatureEntryHelperTest, FetchesThePoolThenWaitsForTheReply) {
  settings.SetString("pool", kPrivatePool, false);
  AnswerNone();
  helper().names = {"old"};
  Step();
  EXPECT_EQ(helper().state, 1);
  EXPECT_TRUE(helper().names.empty());
  ASSERT_EQ(fake->Sent().size(), 1u);
  EXPECT_NE(fake->Sent()[0]->Url().find("/b/secretpool.pools.test/o?"), std::string::npos);
  Step();
  EXPECT_EQ(helper().state, 1);
  fake->Finish(fake->Sent()[0], 200, R"({"items":[{"name":"eel.json"}]})");
  Step();
  EXPECT_EQ(helper().state, 2);
  EXPECT_EQ(helper().names, std::vector<std::string>{"eel"});
  EXPECT_EQ(Logged("Successfully received creatures from server."), 1);
  Step();
  EXPECT_EQ(fake->Sent().size(), 1u);  // received stays until a reset

  // A failed status.
  helper().Reset();
  Step();
  fake->Finish(fake->Sent()[1], 403, "forbidden");
  helper().Update();
  EXPECT_EQ(helper().state, 1);  // not 200: done only once its completion is heard
  Step();
  EXPECT_EQ(helper().state, 3);
  EXPECT_EQ(Logged("Fetch request for creatures failed, status: 403"), 1);
}

// A fetch without a reply says why in the HTTP client's words, with the
// address, the key and the private pool taken out wherever they appear.
TEST_F(CreatureEntryHelperTest, AFetchWithoutAReplySaysWhyAndNothingSecret) {
  settings.SetString("pool", kPrivatePool, false);
  AnswerNone();
  Step();
  ASSERT_EQ(fake->Sent().size(), 1u);
  const std::string error = "Could not resolve host: SecretPool.pools.test; https://store.test/o?key=" + kKey + " or " +
                            sharingtest::Lower(kKey) + "\n";
  fake->Fail(fake->Sent()[0], HttpFailure::NoReply, error);
  Step();
  EXPECT_EQ(helper().state, 3);
  EXPECT_EQ(Logged("Fetch request for creatures failed, status: 0 (no reply from the creature server: Could not "
                   "resolve host: (private pool).pools.test; the server/o?key=(key) or (key)?)"),
            1);
}

TEST_F(CreatureEntryHelperTest, TimesOutAfterTenSecondsAndIgnoresALateReply) {
  AnswerNone();
  Step();
  Step(9900);
  EXPECT_EQ(helper().state, 1);
  Step(200);
  EXPECT_EQ(helper().state, 3);
  EXPECT_EQ(Logged("Fetch request timed out."), 1);
  fake->Finish(fake->Sent()[0], 200, R"({"items":[{"name":"late.json"}]})");
  Step();
  Step();
  EXPECT_EQ(helper().state, 3);
  EXPECT_TRUE(helper().names.empty());
}

TEST_F(CreatureEntryHelperTest, AResetAfterAPoolChangeFetchesTheNewPool) {
  AnswerNone();
  Step();
  settings.SetString("pool", "other", false);
  helper().Reset();
  EXPECT_EQ(helper().state, 0);
  EXPECT_EQ(helper().request, nullptr);
  Step();
  ASSERT_EQ(fake->Sent().size(), 2u);
  EXPECT_NE(fake->Sent()[1]->Url().find("/b/other.pools.test/o?"), std::string::npos);
  // The abandoned fetch's reply changes nothing.
  fake->Finish(fake->Sent()[0], 200, R"({"items":[{"name":"old.json"}]})");
  Step();
  EXPECT_EQ(helper().state, 1);
  fake->Finish(fake->Sent()[1], 200, R"({"items":[{"name":"new.json"}]})");
  Step();
  EXPECT_EQ(helper().names, std::vector<std::string>{"new"});
}

TEST_F(CreatureEntryHelperTest, WithoutAServerTheListFailsAtTheNextDispatch) {
  settings.SetString("server_endpoint", "", false);
  Step();
  EXPECT_EQ(helper().state, 1);
  Step();
  EXPECT_EQ(helper().state, 3);
  EXPECT_EQ(Logged("Fetch request for creatures failed, status: 0"), 1);
  EXPECT_TRUE(fake->Sent().empty());
}

}  // namespace
