#pragma once
// The creature server client over the fake HTTP client: settings that point
// it at a made-up store, the game print captured, a hand-moved timekeeper,
// a seeded generator. Every test also checks that no printed line gives
// away the key, a URL or the private pool's name.
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "app/AppTestSupport.h"
#include "app/Log.h"
#include "app/Options.h"
#include "app/time/TimeKeeper.h"
#include "app/SharedObjects.h"
#include "platform/http/Http.h"
#include "support/FakeHttpClient.h"
#include "sharing/CreatureEntryHelper.h"
#include "sharing/CreatureServer.h"
#include "support/TestSupport.h"
#include "support/TestServices.h"

namespace sharingtest {

inline const std::string kKey = "AIzaTestKey_0123456789abcdefghijklmnopq";
inline const std::string kPrivatePool = "secretpool";

// Settings of a server at the endpoint, with the test key.
inline void PointAt(Options& settings, const std::string& endpoint, const std::string& suffix = "pools.test",
                    const std::string& caFile = "") {
  settings.SetString("server_endpoint", endpoint, false);
  settings.SetString("server_key", kKey, false);
  settings.SetString("server_bucket_suffix", suffix, false);
  settings.SetString("server_ca_file", caFile, false);
}

inline std::string Lower(std::string text) {
  for (char& c : text) c = (c >= 'A' && c <= 'Z') ? static_cast<char>(c - 'A' + 'a') : c;
  return text;
}

// No line of the game print holds the key, an address or a private pool's
// name, in any letter case (the file window shows pools in capitals).
inline void ExpectNothingSecretPrinted(const std::vector<std::string>& lines,
                                       const std::vector<std::string>& pools = {kPrivatePool}) {
  for (const std::string& line : lines) {
    const std::string lower = Lower(line);
    EXPECT_EQ(lower.find(Lower(kKey)), std::string::npos) << line;
    EXPECT_EQ(lower.find("https://"), std::string::npos) << line;
    for (const std::string& pool : pools) {
      if (pool.empty()) continue;
      EXPECT_EQ(lower.find(Lower(pool)), std::string::npos) << pool << ": " << line;
    }
  }
}

class FakeServerTest : public ::testing::Test {
 protected:
  TestServices shared;  // the platform's and the game's shared state, fresh for each test
  void SetUp() override {
    SeedGameRandom(1234);
    settings.SetString("pool", "", false);
    PointAt(settings, "https://store.test");
    auto client = std::make_unique<FakeHttpClient>();
    fake = client.get();
    Http::Install(std::move(client));
    keeper = &shared.MakeTimeKeeper(clock);
    InitCreatureServer(shared.Objects());
    InitCreatureEntryHelper(shared.Objects());
    log.lines.clear();
  }
  void TearDown() override {
    ExpectNothingSecretPrinted(log.lines);
    Http::Shutdown();
    ShutdownCreatureEntryHelper();
    ShutdownCreatureServer();
  }

  // The update's dispatch of finished transfers.
  void Dispatch() {
    Http::DispatchCompletions();
    TheCreatureServer()->DispatchRefused();
  }
  // One update of the list fetcher, the clock moved by ms first.
  void Step(int ms = 16) {
    clock.now += ms;
    Shared().timeKeeper->Tick();
    Dispatch();
    TheCreatureEntryHelper()->Update();
  }
  // Answers every request with this status and body from now on.
  void AnswerAll(int status, const std::string& body) {
    fake->SetResponder([status, body](const HttpRequest&) { return FakeHttpClient::Response{status, body}; });
  }
  // Leaves every request in flight from now on.
  void AnswerNone() {
    fake->SetResponder([](const HttpRequest&) { return std::optional<FakeHttpClient::Response>(); });
  }
  int Logged(const std::string& part) const {
    int n = 0;
    for (const std::string& line : log.lines) n += line.find(part) != std::string::npos ? 1 : 0;
    return n;
  }

  Options& settings = shared.MakeOptions();
  FakeHttpClient* fake = nullptr;
  FakeMilliClock clock;
  TimeKeeper* keeper = nullptr;  // made by shared, gone with it
  LogCapture log;
  // The client as the game reaches it now (a second InitCreatureServer
  // replaces it).
  struct ServerNow {
    CreatureServer* operator->() const { return TheCreatureServer(); }
  } server;
};

}  // namespace sharingtest
