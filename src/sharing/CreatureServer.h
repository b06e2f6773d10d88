#pragma once
#include <cstddef>
#include <deque>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "platform/http/HttpRequest.h"

using HttpRequestRef = std::shared_ptr<HttpRequest>;

class Options;
struct SharedObjects;

// Where the creature server is and how to reach it, read from the settings
// at each request: "server_endpoint" (an "https://" address; anything else
// counts as unset), "server_key", "server_bucket_suffix" and
// "server_ca_file". Nothing is built in.
struct CreatureServerSettings {
  std::string endpoint;      // without a trailing "/"; empty when unset
  std::string key;           // the API key, never printed
  std::string bucketSuffix;  // domain appended to every bucket name
  std::string caFile;        // extra trusted certificates; empty for none

  // From these settings; all unset while there are none.
  static CreatureServerSettings Read(const Options* options);
};

// The only code that talks to the creature server: one storage bucket per
// pool, one object per creature. Builds the URLs, starts the requests, keeps
// them until their completion is heard, and reuses finished downloads. It
// never reads a reply body and reports nothing to the player; callers poll
// the requests they are given.
//
// Names and pools are percent-encoded wherever they enter a URL. A creature
// name that breaks the creature-name rule, a pool named only with dots (it
// would make a "." or ".." path segment), or any request while the server
// is not set up, is refused here: nothing is sent and the request finishes
// with status 0 at the next DispatchRefused.
class CreatureServer final : public IHttpRequestListener {
 public:
  static constexpr const char* kPublicPool = "tarninals";
  static constexpr size_t kCompletedLimit = 32;
  // A whole transfer: a creature of 9 kB at 300 bytes a second takes half
  // a minute; a reply that keeps coming after a minute is given up, and the
  // level falls back as for a silent server.
  static constexpr double kTransferTimeoutSeconds = 60.0;
  // A server that does not answer is given up in seconds, not at the
  // transfer time-out: reaching it, and then each stretch that stays under
  // the stall speed. A creature file is some kB: under a quarter kB a
  // second it would take minutes, while the slowest working link moves
  // several kB a second.
  static constexpr double kConnectTimeoutSeconds = 10.0;
  static constexpr double kStallTimeoutSeconds = 10.0;
  static constexpr double kStallBytesPerSecond = 256.0;
  // As large as the longest creature the game reads: whatever it saves to
  // the server must come back.
  static constexpr size_t kMaxReplyBytes = 8u << 20;
  static constexpr size_t kShownErrorBytes = 300;  // of the HTTP client's words in the log

  // Reads the settings of `objects` at each request.
  explicit CreatureServer(const SharedObjects& objects, double transferTimeoutSeconds = kTransferTimeoutSeconds,
                          double stallTimeoutSeconds = kStallTimeoutSeconds);
  ~CreatureServer() override;

  // The bucket of a pool: the pool (the public one for "") + "." + suffix.
  std::string BucketName(const std::string& pool) const;
  std::string PoolUrl(const std::string& pool) const;
  std::string ListUrl(const std::string& pool) const;
  std::string ObjectUrl(const std::string& name, const std::string& pool) const;
  std::string FetchUrl(const std::string& name, const std::string& pool) const;
  std::string UploadUrl(const std::string& name, const std::string& pool) const;
  // A private pool's name is the player's secret: the print shows it as
  // "(private pool)" and only the public one by name.
  static std::string ShownPool(const std::string& pool);
  // pool + "-" + name.
  static std::string RequestKey(const std::string& name, const std::string& pool);

  // Asks whether the pool's bucket exists.
  HttpRequestRef CheckPool(const std::string& pool);
  // Lists the objects of the pool.
  HttpRequestRef ListCreatures(const std::string& pool);
  // Stores a creature's JSON text.
  HttpRequestRef UploadCreature(const std::string& name, const std::string& json, const std::string& pool);
  // Downloads a creature, or (unless forced) hands back an earlier download
  // of it that ended with status 200.
  HttpRequestRef FetchCreature(bool force, const std::string& name, const std::string& pool);
  // Deletes a creature; later fetches carry a new cache token.
  HttpRequestRef DeleteCreature(const std::string& name, const std::string& pool);

  // Why a finished request got no reply (status 0), in words fit for the
  // log: the game's own refusal, a reply over the cap, or no reply at all.
  // The HTTP client's own text may name the host and is never given.
  static std::string NoReplyReason(const HttpRequest& request);
  // The same as a short sentence for the HUD.
  static std::string NoReplySaid(const HttpRequest& request);
  // The same with the HTTP client's own words after it (a refused
  // connection, a certificate or host name that does not match, a
  // time-out), the endpoint, the key and a private pool taken out of them.
  std::string NoReplyDetail(const HttpRequest& request, const std::string& pool) const;
  // Text that came from the server or the HTTP client, fit for the log:
  // the endpoint, the key and the names of the private pools among `pools`
  // taken out (a login portal quotes the address it was asked, key and
  // pool in it), then cut to limit bytes of printable ASCII.
  std::string Scrubbed(const std::string& text, const std::vector<std::string>& pools, size_t limit) const;

  // Finished: among the recent completions, or ended with status 200.
  bool IsDone(const HttpRequestRef& request) const;
  // The completion callback; the HTTP client calls it during its dispatch.
  void OnRequestComplete(const std::shared_ptr<HttpRequest>& request) override;
  // Draws a new cache token.
  void NewCacheToken();
  // Forgets every earlier fetch.
  void ClearRequestMap();
  // Completes the requests refused since the last call, as the client's
  // dispatch completes sent ones. The update calls it right after that.
  void DispatchRefused();

  std::vector<HttpRequestRef> activeGets;            // list, pool check and fetch, in sending order
  std::vector<HttpRequestRef> activePosts;           // uploads, in sending order
  std::deque<HttpRequestRef> completed;              // the latest completions, oldest first
  std::map<std::string, HttpRequestRef> requestMap;  // fetches by RequestKey
  std::string cacheToken;                            // 6 lower-case letters, sent with every fetch

 private:
  // Sends path (after the endpoint) with the settings of the moment, or
  // refuses it with the reason given or because the server is not set up.
  HttpRequestRef Start(HttpMethod method, const std::string& path, const std::string& body, const std::string& refusal);
  // Points the HTTP client at the extra CA file and the reply cap.
  void ApplyTransport(const CreatureServerSettings& settings);

  // The settings of the moment.
  CreatureServerSettings Settings() const;

  const SharedObjects& objects_;
  double timeoutSeconds_;
  double stallSeconds_;
  std::optional<std::string> appliedCaFile_;
  bool toldNotSetUp_ = false;
  std::vector<HttpRequestRef> refused_;
};

// The name as the client stores it: ".json" appended unless it ends so.
std::string ObjectName(const std::string& name);

// Text safe to print: cut to limit bytes, bytes outside printable ASCII as "?".
std::string PrintableText(const std::string& text, size_t limit);

// The one client, made by InitCreatureServer and owned by the AppState
// current then; none before and after it goes.
CreatureServer* TheCreatureServer();

// Makes the client (empty lists, a fresh cache token), TheCreatureServer()
// from now on; the one before is dropped.
void InitCreatureServer(const SharedObjects& objects,
                        double transferTimeoutSeconds = CreatureServer::kTransferTimeoutSeconds,
                        double stallTimeoutSeconds = CreatureServer::kStallTimeoutSeconds);
// Drops the client.
void ShutdownCreatureServer();
