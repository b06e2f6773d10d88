#include "platform/http/Http.h"

#include "platform/http/curl/CurlHttpClient.h"

namespace {
std::unique_ptr<HttpClient> current;
}  // namespace

namespace Http {

void Install(std::unique_ptr<HttpClient> client) { current = std::move(client); }

HttpClient& Get() {
  if (!current) current = std::make_unique<CurlHttpClient>();
  return *current;
}

void DispatchCompletions() {
  if (current) current->DispatchCompletions();
}

void Shutdown() { current.reset(); }

}  // namespace Http
