/*
 * Builds storage URLs from the settings, sends requests to them and tracks those requests until
 * they finish. The calls for checking, listing, uploading, fetching and deleting all go through
 * Start, which either hands the request to the HTTP client or makes a RefusedRequest that sends
 * nothing. Both kinds are reported to OnRequestComplete, by the client's dispatch or by
 * DispatchRefused, while callers poll with IsDone. Scrubbed and the functions around it put
 * failures into words without the endpoint, the key or a private pool's name.
 */
#include "sharing/CreatureServer.h"

#include <algorithm>
#include <cstddef>

#include "app/AppState.h"
#include "app/Log.h"
#include "app/MathUtils.h"
#include "app/Options.h"
#include "app/TextUtils.h"
#include "app/SharedObjects.h"
#include "bindings/CreatureDocument.h"
#include "platform/http/Http.h"
#include "platform/http/curl/CurlHttpClient.h"
#include "world/CreatureFiles.h"

namespace {

CreatureServer* creatureServer = nullptr;  // the slot's client while it has one

using OwnedCreatureServer = OwnedAndNamed<CreatureServer, &creatureServer, SharedSlot::kCreatureServer>;

const std::string kExtension = ".json";
const std::string kHttps = "https://";

bool EndsWith(const std::string& text, const std::string& end) {
  return text.size() >= end.size() && text.compare(text.size() - end.size(), end.size(), end) == 0;
}

// As a path segment or query value: everything but the unreserved
// characters escaped, "/" included.
std::string PercentEncode(const std::string& text) {
  static const char kHex[] = "0123456789ABCDEF";
  std::string out;
  // Read as unsigned so that bytes above 127 still give table indexes from 0 to 15 below. A space,
  // 0x20, comes out as "%20".
  for (unsigned char c : text) {
    const bool unreserved = (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '-' ||
                            c == '.' || c == '_' || c == '~';
    if (unreserved) {
      out += static_cast<char>(c);
    } else {
      out += '%';
      out += kHex[c >> 4];
      out += kHex[c & 15];
    }
  }
  return out;
}

// A request that never leaves the game: it ends with status 0 as it is sent.
class RefusedRequest final : public HttpRequest {
 public:
  RefusedRequest(IHttpRequestListener* listener, std::string reason)
      : HttpRequest(listener), reason_(std::move(reason)) {}

 protected:
  // Ends at once with the reason as its error text; DispatchRefused reports the completion later.
  void Start() override { Finish(0, {}, reason_); }

 private:
  std::string reason_;
};

// Tells the two kinds apart by type, since a request that was sent can end with status 0 as well.
bool Sent(const HttpRequest& request) { return dynamic_cast<const RefusedRequest*>(&request) == nullptr; }
bool Sent(const HttpRequestRef& request) { return Sent(*request); }

char LowerAscii(char c) { return (c >= 'A' && c <= 'Z') ? static_cast<char>(c - 'A' + 'a') : c; }

// Every copy of the secret in the text, in any letter case, replaced.
void Hide(std::string& text, const std::string& secret, const std::string& shown) {
  // An empty secret matches at every position, so an unset key would make the loop below insert
  // text without end.
  if (secret.empty()) return;
  // Ignoring case also finds an escape written as "%2f" where PercentEncode gives "%2F".
  const auto same = [](char a, char b) { return LowerAscii(a) == LowerAscii(b); };
  auto at = std::search(text.begin(), text.end(), secret.begin(), secret.end(), same);
  while (at != text.end()) {
    // Kept as an offset because replace can invalidate the iterator.
    const size_t offset = static_cast<size_t>(at - text.begin());
    text.replace(offset, secret.size(), shown);
    // Goes on after the inserted text: a pool called "pool" would otherwise be found again inside
    // "(private pool)", and the loop would not end.
    at = std::search(text.begin() + static_cast<std::ptrdiff_t>(offset + shown.size()), text.end(), secret.begin(),
                     secret.end(), same);
  }
}

}  // namespace

CreatureServerSettings CreatureServerSettings::Read(const Options* options) {
  CreatureServerSettings settings;
  if (options == nullptr) return settings;
  std::string endpoint = options->GetString("server_endpoint");
  while (!endpoint.empty() && endpoint.back() == '/') endpoint.pop_back();
  // The scheme must be in lower case with something after it. The bare scheme has lost its slashes
  // above and has 6 characters against 8, so the endpoint stays empty and Start refuses to send.
  if (endpoint.size() > kHttps.size() && endpoint.compare(0, kHttps.size(), kHttps) == 0) settings.endpoint = endpoint;
  settings.key = options->GetString("server_key");
  settings.bucketSuffix = options->GetString("server_bucket_suffix");
  settings.caFile = options->GetString("server_ca_file");
  return settings;
}

// "norn" becomes "norn.json" and "norn.json" stays as it is, so a second pass changes nothing.
std::string ObjectName(const std::string& name) { return EndsWith(name, kExtension) ? name : name + kExtension; }

std::string PrintableText(const std::string& text, size_t limit) {
  std::string shown = text.substr(0, limit);
  for (char& c : shown) {
    if (c < 32 || c > 126) c = '?';
  }
  return shown;
}

CreatureServer::CreatureServer(const SharedObjects& objects, double transferTimeoutSeconds, double stallTimeoutSeconds)
    : objects_(objects), timeoutSeconds_(transferTimeoutSeconds), stallSeconds_(stallTimeoutSeconds) {
  NewCacheToken();
}

CreatureServer::~CreatureServer() = default;

CreatureServerSettings CreatureServer::Settings() const { return CreatureServerSettings::Read(objects_.options); }

std::string CreatureServer::ShownPool(const std::string& pool) {
  return pool.empty() || pool == kPublicPool ? pool : "(private pool)";
}

std::string CreatureServer::BucketName(const std::string& pool) const {
  return (pool.empty() ? std::string(kPublicPool) : pool) + "." + Settings().bucketSuffix;
}

std::string CreatureServer::PoolUrl(const std::string& pool) const {
  const CreatureServerSettings settings = Settings();
  // With no endpoint set this is only a path, which Start does not send.
  return settings.endpoint + "/storage/v1/b/" + PercentEncode(BucketName(pool)) + "?key=" + PercentEncode(settings.key);
}

std::string CreatureServer::ListUrl(const std::string& pool) const {
  const CreatureServerSettings settings = Settings();
  return settings.endpoint + "/storage/v1/b/" + PercentEncode(BucketName(pool)) +
         "/o?key=" + PercentEncode(settings.key);
}

std::string CreatureServer::ObjectUrl(const std::string& name, const std::string& pool) const {
  const CreatureServerSettings settings = Settings();
  // The name is the stored one, ".json" included, and its escaping keeps it a single path segment.
  return settings.endpoint + "/storage/v1/b/" + PercentEncode(BucketName(pool)) + "/o/" + PercentEncode(name) +
         "?key=" + PercentEncode(settings.key);
}

std::string CreatureServer::FetchUrl(const std::string& name, const std::string& pool) const {
  // alt=media asks for the object's content rather than its metadata. The token changes the URL
  // after a delete, so a cache on the way cannot answer with the copy it kept for the earlier URL.
  return ObjectUrl(name, pool) + "&alt=media&cachetoken=" + cacheToken;
}

std::string CreatureServer::UploadUrl(const std::string& name, const std::string& pool) const {
  const CreatureServerSettings settings = Settings();
  // Uploads have a path of their own and carry the object's name as a query value, not as a path
  // segment.
  return settings.endpoint + "/upload/storage/v1/b/" + PercentEncode(BucketName(pool)) +
         "/o?uploadType=media&name=" + PercentEncode(name) + "&key=" + PercentEncode(settings.key);
}

std::string CreatureServer::RequestKey(const std::string& name, const std::string& pool) { return pool + "-" + name; }

namespace {

// Why a creature name may not go to the server; empty when it may.
std::string NameRefusal(const std::string& objectName) {
  // The name must end in the extension, as ObjectName ensures; with a shorter text the subtraction
  // would wrap around.
  const std::string bare = objectName.substr(0, objectName.size() - kExtension.size());
  if (IsCreatureName(bare)) return "";
  Log("ERROR: refused creature name '" + PrintableText(bare, 80) + "'; nothing sent");
  return "refused creature name";
}

// Why a pool may not go to the server; empty when it may. A name of dots
// alone is none: "." made the bucket "..", a path segment that leads
// elsewhere on the server. The name itself stays out of the print.
std::string PoolRefusal(const std::string& pool) {
  // An empty pool passes because BucketName turns it into the public one. ".." is refused, while
  // ".a" passes for its one character that is no dot.
  if (pool.empty() || pool.find_first_not_of('.') != std::string::npos) return "";
  Log("ERROR: refused a pool name of dots alone; nothing sent");
  return "refused pool name";
}

// The first reason of the two, else none.
std::string Either(const std::string& first, const std::string& second) { return first.empty() ? second : first; }

}  // namespace

HttpRequestRef CreatureServer::CheckPool(const std::string& pool) {
  Log("sending get to see if bucket exists: '" + ShownPool(pool) + "'");
  HttpRequestRef request = Start(HttpMethod::Get, PoolUrl(pool), {}, PoolRefusal(pool));
  // A refused request is listed too, until the next DispatchRefused. Were its completion reported
  // inside Start, it would be added here after its removal and stay in the list.
  activeGets.push_back(request);
  if (Sent(request)) Log("     >> sent GET for bucket metadata");
  return request;
}

HttpRequestRef CreatureServer::ListCreatures(const std::string& pool) {
  Log("sending get for all creature names in '" + ShownPool(pool) + "'");
  HttpRequestRef request = Start(HttpMethod::Get, ListUrl(pool), {}, PoolRefusal(pool));
  activeGets.push_back(request);
  if (Sent(request)) Log("     >> sent GET for creature names");
  return request;
}

HttpRequestRef CreatureServer::UploadCreature(const std::string& name, const std::string& json,
                                              const std::string& pool) {
  Log("sending post of creature " + name);
  const std::string object = ObjectName(name);
  // Both checks run and may each log; when both fail, the name's reason is the one kept.
  HttpRequestRef request =
      Start(HttpMethod::Post, UploadUrl(object, pool), json, Either(NameRefusal(object), PoolRefusal(pool)));
  activePosts.push_back(request);
  if (Sent(request)) {
    Log("     >> sent POST ");
    Log("         with data of length : " + std::to_string(CharacterOffsets(json).size() - 1));
  }
  return request;
}

HttpRequestRef CreatureServer::FetchCreature(bool force, const std::string& name, const std::string& pool) {
  const std::string object = ObjectName(name);
  const std::string key = RequestKey(object, pool);
  auto earlier = requestMap.find(key);
  // Only a download that ended with 200 is reused. One that failed or is still under way does not
  // count, so asking again sends a new request, which takes its place in the map.
  if (!force && earlier != requestMap.end() && earlier->second->Status() == 200) {
    Log("skipped sending GET for creature " + name + "; we had it cached.");
    return earlier->second;
  }
  Log("sending GET for creature " + name);
  HttpRequestRef request =
      Start(HttpMethod::Get, FetchUrl(object, pool), {}, Either(NameRefusal(object), PoolRefusal(pool)));
  activeGets.push_back(request);
  requestMap[key] = request;
  if (Sent(request)) Log("     >> sent GET");
  return request;
}

HttpRequestRef CreatureServer::DeleteCreature(const std::string& name, const std::string& pool) {
  Log("sending delete request for creature " + name);
  const std::string object = ObjectName(name);
  // The map entry and the old token both go before the request is sent, so a later fetch finds the
  // deleted creature neither in the map nor under its earlier URL.
  requestMap.erase(RequestKey(object, pool));
  NewCacheToken();
  // A delete joins neither active list; its end shows only in the completed list and in its own
  // status.
  HttpRequestRef request =
      Start(HttpMethod::Delete, ObjectUrl(object, pool), {}, Either(NameRefusal(object), PoolRefusal(pool)));
  if (Sent(request)) Log("     >> sent DELETE ");
  return request;
}

// The url arrives complete, endpoint included. A refusal passed in wins over a missing endpoint.
// Both kinds of request are then opened and sent alike, so callers can poll a refused one just as
// they poll a sent one.
HttpRequestRef CreatureServer::Start(HttpMethod method, const std::string& url, const std::string& body,
                                     const std::string& refusal) {
  const CreatureServerSettings settings = Settings();
  std::string reason = refusal;
  if (reason.empty() && settings.endpoint.empty()) {
    reason = "the creature server is not set up";
    // Said once in this object's lifetime, since every request would repeat it while the setting
    // is missing.
    if (!toldNotSetUp_) {
      Log("the creature server is not set up (the \"server_endpoint\" setting is no HTTPS address); nothing is sent");
      toldNotSetUp_ = true;
    }
  }
  HttpRequestRef request;
  if (!reason.empty()) {
    request = std::make_shared<RefusedRequest>(this, reason);
    // Held here because the HTTP client does not know this request and so cannot report its
    // completion.
    refused_.push_back(request);
  } else {
    // Comes before the request is created, so that the certificate file and the reply cap are set
    // by then.
    ApplyTransport(settings);
    request = Http::Get().CreateRequest(this);
    request->SetTimeout(timeoutSeconds_);
    request->SetConnectTimeout(kConnectTimeoutSeconds);
    request->SetStallTimeout(stallSeconds_);
    request->SetStallSpeed(kStallBytesPerSecond);
  }
  request->Open(method, url);
  if (method == HttpMethod::Post) request->SetHeader("Content-Type", "application/json");
  request->Send(body);
  return request;
}

static_assert(CreatureServer::kMaxReplyBytes >= CreatureDocument::kMaxTextBytes,
              "a creature saved to the server must fit the reply that fetches it");

void CreatureServer::ApplyTransport(const CreatureServerSettings& settings) {
  // appliedCaFile_ starts without a value, which differs even from an empty setting. The first
  // request therefore gets past this test and sets the reply cap; later ones do so only when the
  // setting has changed.
  if (appliedCaFile_ == settings.caFile) return;
  // Noted before the outcome is known, so a file that fails is logged once and not at every
  // request. It is tried again only after the setting has changed.
  appliedCaFile_ = settings.caFile;
  auto* curl = dynamic_cast<CurlHttpClient*>(&Http::Get());
  if (curl == nullptr) return;
  HttpOptions transport;
  transport.extraCaFile = settings.caFile;
  transport.maxBodyBytes = kMaxReplyBytes;
  std::string why;
  if (!curl->SetOptions(transport, &why)) {
    Log("ERROR: the file of the \"server_ca_file\" setting " + why + "; only the system's certificates are trusted");
  }
}

std::string CreatureServer::NoReplyReason(const HttpRequest& request) {
  // A refused request's error text is the reason Start gave it, in the game's own words, so it can
  // be passed on as it is.
  if (!Sent(request)) return request.Error();
  if (request.Failure() == HttpFailure::ReplyTooLarge)
    return "the reply is larger than the " + std::to_string(kMaxReplyBytes) + " bytes a creature may have";
  return "no reply from the creature server";
}

std::string CreatureServer::NoReplySaid(const HttpRequest& request) {
  if (Sent(request) && request.Failure() == HttpFailure::ReplyTooLarge) return "The reply is too large.";
  return Capitalize(NoReplyReason(request), false) + ".";
}

std::string CreatureServer::NoReplyDetail(const HttpRequest& request, const std::string& pool) const {
  const std::string reason = NoReplyReason(request);
  // The client's words are added only for a plain missing reply; for a refusal or a reply that is
  // too large, the reason already says it all.
  if (!Sent(request) || request.Failure() != HttpFailure::NoReply || request.Error().empty()) return reason;
  // The client's words may hold whatever it was given.
  return reason + ": " + Scrubbed(request.Error(), {pool}, kShownErrorBytes);
}

std::string CreatureServer::Scrubbed(const std::string& text, const std::vector<std::string>& pools,
                                     size_t limit) const {
  std::string shown = text;
  const CreatureServerSettings settings = Settings();
  // As written, escaped in a URL, and with JSON's escaped slashes.
  std::string jsonEndpoint;
  for (char c : settings.endpoint) jsonEndpoint += c == '/' ? std::string("\\/") : std::string(1, c);
  for (const std::string& endpoint : {settings.endpoint, PercentEncode(settings.endpoint), jsonEndpoint})
    Hide(shown, endpoint, "the server");
  for (const std::string& key : {settings.key, PercentEncode(settings.key)}) Hide(shown, key, "(key)");
  for (const std::string& pool : pools) {
    // The empty and the public pool are shown as they are, so there is nothing to hide.
    if (ShownPool(pool) == pool) continue;
    for (const std::string& secret : {pool, PercentEncode(pool)}) Hide(shown, secret, ShownPool(pool));
  }
  // Cut after the secrets are out, so no part of one is left at the end.
  return PrintableText(shown, limit);
}

bool CreatureServer::IsDone(const HttpRequestRef& request) const {
  if (!request) return false;
  // A failed request counts as done only while it is among the last 32 completions, so it should
  // be polled regularly. One that ended with 200 stays done by its status.
  if (std::find(completed.begin(), completed.end(), request) != completed.end()) return true;
  return request->Status() == 200;
}

void CreatureServer::OnRequestComplete(const std::shared_ptr<HttpRequest>& request) {
  Log("HTTP request complete!   Status=" + std::to_string(request->Status()));
  if (std::find(activeGets.begin(), activeGets.end(), request) != activeGets.end()) {
    Log("====== HTTP GET complete ======");
    std::erase(activeGets, request);
  } else if (std::find(activePosts.begin(), activePosts.end(), request) != activePosts.end()) {
    Log("====== HTTP POST complete ======");
    std::erase(activePosts, request);
  }
  // Makes room first: with 32 held, the oldest goes and the count stays at 32.
  if (completed.size() >= kCompletedLimit) completed.pop_front();
  completed.push_back(request);
}

void CreatureServer::NewCacheToken() {
  const int first = RandomInt(100000, 999999);
  const int second = RandomInt(100000, 999999);
  cacheToken = IntToLetters(second) + IntToLetters(first);
}

// Stops no transfer: fetches under way are still held by activeGets, and callers keep the
// references they were given.
void CreatureServer::ClearRequestMap() { requestMap.clear(); }

void CreatureServer::DispatchRefused() {
  std::vector<HttpRequestRef> finished;
  // Emptying refused_ before the loop means each request is completed once, and a request refused
  // during the loop waits for the next call.
  finished.swap(refused_);
  for (const HttpRequestRef& request : finished) OnRequestComplete(request);
}

void InitCreatureServer(const SharedObjects& objects, double transferTimeoutSeconds, double stallTimeoutSeconds) {
  appState->Owned<OwnedCreatureServer>().Set(
      std::make_unique<CreatureServer>(objects, transferTimeoutSeconds, stallTimeoutSeconds));
}

void ShutdownCreatureServer() { appState->Owned<OwnedCreatureServer>().Clear(); }

CreatureServer* TheCreatureServer() { return creatureServer; }
