#pragma once
#include <memory>

#include "platform/http/HttpRequest.h"

// The HTTP module: makes requests and hands their completions to the game
// thread. Backends: libcurl (curl/); tests script their own (tests/support).
class HttpClient {
 public:
  virtual ~HttpClient() = default;

  // A new request whose completion goes to the listener (may be null).
  virtual std::shared_ptr<HttpRequest> CreateRequest(IHttpRequestListener* listener) = 0;
  // Game thread, once per update: calls the listeners of finished requests.
  virtual void DispatchCompletions() = 0;
  // Ends every transfer in flight; no listener is called afterwards, and
  // requests sent afterwards finish at once with status 0. Also done on
  // destruction.
  virtual void Shutdown() = 0;
};
