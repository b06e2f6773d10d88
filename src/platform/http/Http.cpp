#include "platform/http/Http.h"

#include "platform/PlatformState.h"
#include "platform/http/curl/CurlHttpClient.h"

namespace Http {

void Install(std::unique_ptr<HttpClient> client) { PlatformState::Current().http = std::move(client); }

HttpClient& Get() {
  std::unique_ptr<HttpClient>& current = PlatformState::Current().http;
  if (!current) current = std::make_unique<CurlHttpClient>();
  return *current;
}

void DispatchCompletions() {
  if (HttpClient* current = PlatformState::Current().http.get()) current->DispatchCompletions();
}

void Shutdown() { PlatformState::Current().http.reset(); }

}  // namespace Http
