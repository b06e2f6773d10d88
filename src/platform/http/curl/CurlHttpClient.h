#pragma once
#include <cstddef>
#include <memory>
#include <string>

#include "platform/http/HttpClient.h"

class HttpCompletionQueue;
class CurlWorker;

// How transfers are made. Certificate checks (peer and host name) are always
// on; there is no switch for them.
struct HttpOptions {
  // A PEM file of certificates trusted in addition to the system store;
  // empty for the system store alone.
  std::string extraCaFile;
  // Largest reply body accepted; a larger one aborts the transfer (status 0).
  size_t maxBodyBytes = 16u << 20;
};

// HTTPS through libcurl. One worker thread runs every transfer; finished
// ones wait for DispatchCompletions on the game thread.
class CurlHttpClient : public HttpClient {
 public:
  explicit CurlHttpClient(const HttpOptions& options = {});
  ~CurlHttpClient() override;

  // Largest extra CA file read; a bundle of every public CA is a fraction
  // of it. The system's bundle may be larger.
  static constexpr size_t kMaxCaFileBytes = 4u << 20;
  static constexpr size_t kMaxSystemCaFileBytes = 16u << 20;

  // Options for requests sent from now on. False when the extra CA file
  // cannot be used (missing, unreadable, not a plain file or larger than
  // kMaxCaFileBytes; why says which); the system store alone is then used.
  bool SetOptions(const HttpOptions& options, std::string* why = nullptr);

  std::shared_ptr<HttpRequest> CreateRequest(IHttpRequestListener* listener) override;
  void DispatchCompletions() override;
  void Shutdown() override;

 private:
  std::shared_ptr<HttpCompletionQueue> completions_;
  std::shared_ptr<CurlWorker> worker_;
};
