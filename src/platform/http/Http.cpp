/*
 * Owns the current HTTP client. Get creates one on demand, also after Shutdown, while
 * DispatchCompletions never does, so polling alone starts no worker thread.
 */
#include "platform/http/Http.h"

#include "platform/http/curl/CurlHttpClient.h"

namespace {
std::unique_ptr<HttpClient> currentClient;
}  // namespace

namespace Http {

void Install(std::unique_ptr<HttpClient> client) { currentClient = std::move(client); }

HttpClient& Get() {
  if (!currentClient) currentClient = std::make_unique<CurlHttpClient>();
  return *currentClient;
}

void DispatchCompletions() {
  if (currentClient) currentClient->DispatchCompletions();
}

void Shutdown() { currentClient.reset(); }

}  // namespace Http
