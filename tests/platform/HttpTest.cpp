#include <arpa/inet.h>
#include <gtest/gtest.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <unistd.h>

#include <chrono>
#include <filesystem>
#include <functional>
#include <nlohmann/json.hpp>
#include <thread>

#include "platform/PlatformState.h"
#include "platform/http/Http.h"
#include "platform/http/curl/CurlHttpClient.h"
#include "support/FakeHttpClient.h"
#include "support/LoopbackHttps.h"
#include "support/TempFolders.h"

namespace {

// Records completions and checks they arrive on the dispatching thread.
struct Recorder : IHttpRequestListener {
  std::vector<std::shared_ptr<HttpRequest>> done;
  std::thread::id gameThread = std::this_thread::get_id();
  bool wrongThread = false;
  void OnRequestComplete(const std::shared_ptr<HttpRequest>& request) override {
    if (std::this_thread::get_id() != gameThread) wrongThread = true;
    done.push_back(request);
  }
};

// Dispatches until the condition holds or ten seconds went by.
bool PumpUntil(HttpClient& client, const std::function<bool()>& condition) {
  for (int i = 0; i < 2000; ++i) {
    client.DispatchCompletions();
    if (condition()) return true;
    std::this_thread::sleep_for(std::chrono::milliseconds(5));
  }
  return false;
}

// A real HTTPS server on loopback with its own certificates, made fresh by
// openssl for this run: a test CA that signed the server's certificate (for
// "localhost" only) and a second CA that signed nothing the server shows.
class HttpsTest : public ::testing::Test {
 protected:
  static inline LoopbackHttps* server = nullptr;

  static void SetUpTestSuite() {
    server = new LoopbackHttps;
    server->Start("https_test_server.py");
  }

  static void TearDownTestSuite() {
    delete server;
    server = nullptr;
  }

  static std::string Url(const std::string& path, const std::string& host = "localhost") {
    return server->Url(path, host);
  }

  static HttpOptions Trusting(const std::string& ca = "ca.crt") {
    HttpOptions options;
    options.extraCaFile = server->File(ca);
    return options;
  }

  // Sends one request and waits for its completion.
  std::shared_ptr<HttpRequest> Exchange(CurlHttpClient& client, HttpMethod method, const std::string& url,
                                        const std::string& body = {}, double timeout = 0.0) {
    auto request = client.CreateRequest(&recorder);
    request->Open(method, url);
    request->SetTimeout(timeout);
    EXPECT_TRUE(request->Send(body));
    size_t before = recorder.done.size();
    EXPECT_TRUE(PumpUntil(client, [&] { return recorder.done.size() > before; })) << url;
    return request;
  }

  Recorder recorder;
};

TEST_F(HttpsTest, GetPostDeleteRoundTrip) {
  CurlHttpClient client(Trusting());

  auto get = client.CreateRequest(&recorder);
  get->Open(HttpMethod::Get, Url("/echo?key=abc"));
  EXPECT_TRUE(get->SetHeader("X-Dendrell", "fish"));
  EXPECT_EQ(get->Status(), -1);
  ASSERT_TRUE(get->Send());
  EXPECT_FALSE(get->Send());  // once only
  ASSERT_TRUE(PumpUntil(client, [&] { return recorder.done.size() == 1; }));
  EXPECT_EQ(recorder.done[0], get);
  ASSERT_EQ(get->Status(), 200) << get->Error();
  auto echo = nlohmann::json::parse(get->Body());
  EXPECT_EQ(echo["method"], "GET");
  EXPECT_EQ(echo["path"], "/echo?key=abc");
  EXPECT_EQ(echo["headers"]["x-dendrell"], "fish");

  auto post = client.CreateRequest(&recorder);
  post->Open(HttpMethod::Post, Url("/echo"));
  post->SetHeader("Content-Type", "application/json");
  std::string creature = R"({"name":"Ödön","parts":[1,2,3]})" + std::string(3000, ' ');
  post->Send(creature);
  ASSERT_TRUE(PumpUntil(client, [&] { return recorder.done.size() == 2; }));
  ASSERT_EQ(post->Status(), 200) << post->Error();
  echo = nlohmann::json::parse(post->Body());
  EXPECT_EQ(echo["method"], "POST");
  EXPECT_EQ(echo["headers"]["content-type"], "application/json");
  EXPECT_EQ(echo["body"], creature);

  auto del = Exchange(client, HttpMethod::Delete, Url("/echo/fish.json"));
  EXPECT_EQ(nlohmann::json::parse(del->Body())["method"], "DELETE");

  auto missing = Exchange(client, HttpMethod::Get, Url("/status/404"));
  EXPECT_EQ(missing->Status(), 404);
  EXPECT_EQ(missing->Body(), "status 404");
  EXPECT_EQ(Exchange(client, HttpMethod::Post, Url("/status/201"), "x")->Status(), 201);

  EXPECT_FALSE(recorder.wrongThread);
  EXPECT_EQ(recorder.done.size(), 5u);
}

TEST_F(HttpsTest, CertificateAndHostChecksStayOn) {
  struct Case {
    const char* name;
    HttpOptions options;
    std::string url;
    bool accepted;
  };
  const Case cases[] = {
      {"trusted CA, right host", Trusting(), Url("/echo"), true},
      {"system store only", HttpOptions{}, Url("/echo"), false},
      {"another CA", Trusting("other_ca.crt"), Url("/echo"), false},
      {"host name mismatch", Trusting(), Url("/echo", "127.0.0.1"), false},
      {"plain http", Trusting(), "http://localhost:" + std::to_string(server->Port()) + "/echo", false},
  };
  for (const auto& c : cases) {
    CurlHttpClient client(c.options);
    auto request = Exchange(client, HttpMethod::Get, c.url);
    if (c.accepted) {
      EXPECT_EQ(request->Status(), 200) << c.name << ": " << request->Error();
    } else {
      EXPECT_EQ(request->Status(), 0) << c.name;
      EXPECT_FALSE(request->Error().empty()) << c.name;
      EXPECT_TRUE(request->Body().empty()) << c.name;
    }
  }
  CurlHttpClient client;
  EXPECT_FALSE(client.SetOptions(Trusting("no_such_file.crt")));
}

// The extra CA file is read on the game thread: only a plain file of a
// CA bundle's size is. A pipe froze the start and a huge file filled the
// memory; each is refused at once and says why.
TEST_F(HttpsTest, AnExtraCaFileThatIsNoPlainFileOfSaneSizeIsRefused) {
  TempDir folder;
  const std::string fifo = folder / "fifo.crt";
  ASSERT_EQ(::mkfifo(fifo.c_str(), 0600), 0);
  const std::string huge = folder / "huge.crt";
  std::filesystem::copy_file(server->File("ca.crt"), huge);
  std::filesystem::resize_file(huge, CurlHttpClient::kMaxCaFileBytes + 1);  // sparse: no disc used
  const std::string largest = folder / "largest.crt";
  std::filesystem::copy_file(server->File("ca.crt"), largest);
  std::filesystem::resize_file(largest, CurlHttpClient::kMaxCaFileBytes);
  const struct {
    std::string path;
    const char* why;  // "" for accepted
  } cases[] = {
      {server->File("no_such_file.crt"), "cannot be opened"},
      {fifo, "is not a plain file"},
      {folder.Path(), "is not a plain file"},
      {"/dev/zero", "is not a plain file"},
      {huge, "is larger than 4194304 bytes"},
      {largest, ""},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.path);
    CurlHttpClient client;
    std::string why = "untouched";
    HttpOptions options;
    options.extraCaFile = c.path;
    EXPECT_EQ(client.SetOptions(options, &why), std::string(c.why).empty());
    EXPECT_EQ(why, std::string(c.why).empty() ? "untouched" : c.why);
  }
  // Past its certificate the largest file is zeros, which the TLS library
  // passes over: the server's CA is still trusted.
  CurlHttpClient client;
  HttpOptions options;
  options.extraCaFile = largest;
  ASSERT_TRUE(client.SetOptions(options));
  EXPECT_EQ(Exchange(client, HttpMethod::Get, Url("/echo"))->Status(), 200);
}

TEST_F(HttpsTest, BodiesOverTheCapFail) {
  HttpOptions options = Trusting();
  options.maxBodyBytes = 2000;
  CurlHttpClient client(options);
  struct Case {
    std::string path;
    int status;
  };
  const Case cases[] = {
      {"/big/2000", 200}, {"/big/2001", 0}, {"/stream/2000", 200}, {"/stream/2001", 0}, {"/stream/100000", 0}};
  for (const auto& c : cases) {
    auto request = Exchange(client, HttpMethod::Get, Url(c.path));
    EXPECT_EQ(request->Status(), c.status) << c.path << ": " << request->Error();
    if (c.status == 200) {
      EXPECT_EQ(request->Body().size(), 2000u) << c.path;
      EXPECT_EQ(request->Failure(), HttpFailure::None) << c.path;
    } else {
      EXPECT_NE(request->Error().find("larger than 2000"), std::string::npos) << c.path << ": " << request->Error();
      // Told apart from a reply that never came.
      EXPECT_EQ(request->Failure(), HttpFailure::ReplyTooLarge) << c.path;
    }
  }
}

TEST_F(HttpsTest, TimeOutEndsAStalledTransfer) {
  CurlHttpClient client(Trusting());
  auto request = Exchange(client, HttpMethod::Get, Url("/stall"), {}, 0.3);
  EXPECT_EQ(request->Status(), 0);
  EXPECT_FALSE(request->Error().empty());
  EXPECT_EQ(request->Failure(), HttpFailure::NoReply);
}

// A port on loopback whose connections the kernel accepts and nobody ever
// answers: a server that never says hello.
class SilentListener {
 public:
  SilentListener() {
    fd_ = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    socklen_t length = sizeof address;
    const bool ok = fd_ >= 0 && ::bind(fd_, reinterpret_cast<sockaddr*>(&address), sizeof address) == 0 &&
                    ::listen(fd_, 4) == 0 && ::getsockname(fd_, reinterpret_cast<sockaddr*>(&address), &length) == 0;
    port_ = ok ? ntohs(address.sin_port) : 0;
  }
  ~SilentListener() {
    if (fd_ >= 0) ::close(fd_);
  }
  int Port() const { return port_; }

 private:
  int fd_ = -1;
  int port_ = 0;
};

// No whole-transfer time-out is set: a server that never finishes the
// handshake is given up by the connect time-out, one that takes the request
// and never answers by the stall limit, and one that answers at once and
// then trickles its body by the stall speed.
TEST_F(HttpsTest, ConnectTimeOutAndStallLimitEndSilentServers) {
  SilentListener silent;
  ASSERT_NE(silent.Port(), 0);
  const struct {
    const char* name;
    std::string url;
    double connectSeconds;
    double stallSeconds;
    double stallSpeed;  // 0: the default, a byte a second
    const char* words;  // curl's, in the error
  } cases[] = {
      {"never says hello", "https://127.0.0.1:" + std::to_string(silent.Port()) + "/echo", 0.3, 0.0, 0.0,
       "connection timeout"},
      {"never answers", Url("/stall"), 0.0, 1.0, 0.0, "Operation too slow"},
      {"trickles 2 bytes a second", Url("/trickle"), 0.0, 1.0, 256.0, "Operation too slow"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    CurlHttpClient client(Trusting());
    auto request = client.CreateRequest(&recorder);
    request->Open(HttpMethod::Get, c.url);
    request->SetConnectTimeout(c.connectSeconds);
    request->SetStallTimeout(c.stallSeconds);
    request->SetStallSpeed(c.stallSpeed);
    ASSERT_TRUE(request->Send());
    ASSERT_TRUE(PumpUntil(client, [&] { return request->Finished(); }));
    EXPECT_EQ(request->Status(), 0);
    EXPECT_EQ(request->Failure(), HttpFailure::NoReply);
    EXPECT_NE(request->Error().find(c.words), std::string::npos) << request->Error();
  }
}

TEST_F(HttpsTest, ShutdownWithTransfersInFlightIsQuiet) {
  std::shared_ptr<HttpRequest> stalled, late, unsent;
  {
    CurlHttpClient client(Trusting());
    stalled = client.CreateRequest(&recorder);
    stalled->Open(HttpMethod::Get, Url("/stall"));
    stalled->Send();
    // One that finishes before the shutdown but is never dispatched.
    late = client.CreateRequest(&recorder);
    late->Open(HttpMethod::Get, Url("/echo"));
    late->Send();
    for (int i = 0; i < 2000 && !late->Finished(); ++i) std::this_thread::sleep_for(std::chrono::milliseconds(5));
    ASSERT_EQ(late->Status(), 200);
    unsent = client.CreateRequest(&recorder);
    unsent->Open(HttpMethod::Get, Url("/echo"));
    client.Shutdown();
    client.DispatchCompletions();
    // Sent after the shutdown: fails at once.
    ASSERT_TRUE(unsent->Send());
    EXPECT_EQ(unsent->Status(), 0);
  }
  EXPECT_TRUE(recorder.done.empty());
  EXPECT_EQ(stalled->Status(), 0);

  // A request that outlives its client fails when sent, and says why.
  std::shared_ptr<HttpRequest> orphan;
  {
    CurlHttpClient client(Trusting());
    orphan = client.CreateRequest(&recorder);
  }
  orphan->Open(HttpMethod::Get, Url("/echo"));
  orphan->Send();
  EXPECT_EQ(orphan->Status(), 0);
  EXPECT_FALSE(orphan->Error().empty());
  EXPECT_TRUE(recorder.done.empty());
}

TEST(HttpRequest, RefusesHeadersThatCouldSplitTheRequest) {
  FakeHttpClient client;
  auto request = client.CreateRequest(nullptr);
  request->Open(HttpMethod::Get, "https://example.invalid/");
  EXPECT_TRUE(request->SetHeader("Content-Type", "application/json"));
  EXPECT_FALSE(request->SetHeader("X-A", "b\r\nX-Injected: 1"));
  EXPECT_FALSE(request->SetHeader("X-A\n", "b"));
  EXPECT_FALSE(request->SetHeader("X-A: c", "b"));
  EXPECT_FALSE(request->SetHeader("", "b"));
  EXPECT_FALSE(request->SetHeader("X-A", std::string("b\0c", 3)));
  EXPECT_EQ(request->Headers().size(), 1u);
  EXPECT_FALSE(client.CreateRequest(nullptr)->Send());  // never opened
}

TEST(FakeHttpClient, ScriptedRepliesComeBackThroughDispatch) {
  FakeHttpClient client;
  client.SetResponder([](const HttpRequest& request) -> std::optional<FakeHttpClient::Response> {
    if (request.Url().find("/hold") != std::string::npos) return std::nullopt;
    return FakeHttpClient::Response{request.Method() == HttpMethod::Delete ? 204 : 200, "body of " + request.Url()};
  });
  Recorder recorder;
  auto answered = client.CreateRequest(&recorder);
  answered->Open(HttpMethod::Post, "https://pool/o");
  answered->SetHeader("Content-Type", "application/json");
  answered->Send("{}");
  auto held = client.CreateRequest(&recorder);
  held->Open(HttpMethod::Get, "https://pool/hold");
  held->Send();

  // Finished at once, heard only at the dispatch.
  EXPECT_EQ(answered->Status(), 200);
  EXPECT_EQ(answered->Body(), "body of https://pool/o");
  EXPECT_EQ(held->Status(), -1);
  EXPECT_TRUE(recorder.done.empty());
  client.DispatchCompletions();
  ASSERT_EQ(recorder.done.size(), 1u);

  client.Finish(held, 404, "gone");
  client.Finish(held, 200, "twice");  // a finished request stays as it ended
  EXPECT_EQ(held->Status(), 404);
  client.DispatchCompletions();
  ASSERT_EQ(recorder.done.size(), 2u);
  EXPECT_EQ(recorder.done[1], held);
  EXPECT_EQ(held->Body(), "gone");

  ASSERT_EQ(client.Sent().size(), 2u);
  EXPECT_EQ(client.Sent()[0]->RequestBody(), "{}");
  EXPECT_EQ(client.Sent()[0]->Headers()[0].second, "application/json");

  auto pending = client.CreateRequest(&recorder);
  pending->Open(HttpMethod::Get, "https://pool/o");
  pending->Send();
  client.Shutdown();
  client.DispatchCompletions();
  EXPECT_EQ(recorder.done.size(), 2u);  // nothing after the shutdown
}

TEST(FakeHttpClient, AListenerMayShutTheClientDownMidDispatch) {
  FakeHttpClient client;
  client.SetResponder([](const HttpRequest&) { return FakeHttpClient::Response{200, ""}; });
  struct Stopper : IHttpRequestListener {
    HttpClient* client = nullptr;
    int heard = 0;
    void OnRequestComplete(const std::shared_ptr<HttpRequest>&) override {
      ++heard;
      client->Shutdown();
    }
  } stopper;
  stopper.client = &client;
  for (int i = 0; i < 3; ++i) {
    auto request = client.CreateRequest(&stopper);
    request->Open(HttpMethod::Get, "https://x/");
    request->Send();
  }
  client.DispatchCompletions();
  EXPECT_EQ(stopper.heard, 1);
}

// A listener that goes away hears nothing more, however far its request got:
// still in flight, finished and queued, or queued behind a listener whose
// completion ends it. The others still hear theirs.
TEST(FakeHttpClient, AListenerThatIsGoneHearsNothing) {
  struct Ender : IHttpRequestListener {
    std::vector<std::string>* heard = nullptr;
    std::function<void()> onHeard;
    void OnRequestComplete(const std::shared_ptr<HttpRequest>& request) override {
      heard->push_back(request->Url());
      if (onHeard) onHeard();
    }
  };
  enum class When { InFlight, Queued, EndedMidDispatch };
  for (When when : {When::InFlight, When::Queued, When::EndedMidDispatch}) {
    SCOPED_TRACE(static_cast<int>(when));
    FakeHttpClient client;
    std::vector<std::string> heard;
    Ender first, staying;
    auto gone = std::make_unique<Ender>();
    for (Ender* listener : {&first, gone.get(), &staying}) listener->heard = &heard;
    const auto send = [&](Ender* listener, const char* url) {
      auto request = client.CreateRequest(listener);
      request->Open(HttpMethod::Get, url);
      request->Send();
      return request;
    };
    auto a = send(&first, "https://x/first");
    auto b = send(gone.get(), "https://x/gone");
    auto c = send(&staying, "https://x/staying");
    if (when == When::InFlight) gone.reset();
    for (const auto& request : {a, b, c}) client.Finish(request, 200, "");
    if (when == When::Queued) gone.reset();
    if (when == When::EndedMidDispatch) first.onHeard = [&] { gone.reset(); };
    client.DispatchCompletions();
    EXPECT_EQ(heard, (std::vector<std::string>{"https://x/first", "https://x/staying"}));
    EXPECT_EQ(b->Status(), 200);  // the transfer itself ends as before
  }
}

TEST(HttpModule, InstalledClientReceivesTheDispatch) {
  PlatformState platform;
  auto fake = std::make_unique<FakeHttpClient>();
  FakeHttpClient* raw = fake.get();
  Http::Install(std::move(fake));
  raw->SetResponder([](const HttpRequest&) { return FakeHttpClient::Response{200, "ok"}; });
  Recorder recorder;
  auto request = Http::Get().CreateRequest(&recorder);
  request->Open(HttpMethod::Get, "https://x/");
  request->Send();
  Http::DispatchCompletions();
  EXPECT_EQ(recorder.done.size(), 1u);
  Http::Shutdown();
  Http::DispatchCompletions();  // nothing installed: nothing happens
}

}  // namespace
