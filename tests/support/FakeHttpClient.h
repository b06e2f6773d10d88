#pragma once
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "platform/http/HttpClient.h"

class HttpCompletionQueue;

// A client for tests: nothing leaves the process. A test answers requests
// through a responder (called as each request is sent) or by finishing them
// itself later; either way the status is visible at once, as when a worker
// ends a transfer, and the listener hears at the next dispatch.
class FakeHttpClient : public HttpClient {
 public:
  struct Response {
    int status = 200;
    std::string body;
  };
  // Gives the response for a request being sent, or nothing to leave it in
  // flight until Finish.
  using Responder = std::function<std::optional<Response>(const HttpRequest&)>;

  FakeHttpClient();
  ~FakeHttpClient() override;

  void SetResponder(Responder responder);
  // Every request sent so far, oldest first.
  std::vector<std::shared_ptr<HttpRequest>> Sent() const;
  // Ends a request still in flight with a status and body.
  void Finish(const std::shared_ptr<HttpRequest>& request, int status, std::string body = {});
  // Ends a request still in flight without a usable reply, of the given
  // kind, with the client's words for it.
  void Fail(const std::shared_ptr<HttpRequest>& request, HttpFailure failure, std::string error = "failed");

  std::shared_ptr<HttpRequest> CreateRequest(IHttpRequestListener* listener) override;
  void DispatchCompletions() override;
  void Shutdown() override;

  struct State;

 private:
  std::shared_ptr<State> state_;
};
