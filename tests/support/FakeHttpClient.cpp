#include "support/FakeHttpClient.h"

#include "platform/http/HttpCompletionQueue.h"

struct FakeHttpClient::State {
  Responder responder;
  std::vector<std::shared_ptr<HttpRequest>> sent;
  HttpCompletionQueue completions;
  bool shutDown = false;
};

namespace {

class FakeHttpRequest : public HttpRequest {
 public:
  FakeHttpRequest(IHttpRequestListener* listener, std::weak_ptr<FakeHttpClient::State> state)
      : HttpRequest(listener), state_(std::move(state)) {}

  // Ends the transfer and queues its completion.
  void End(FakeHttpClient::State& state, int status, std::string body, HttpFailure failure = HttpFailure::NoReply,
           std::string error = "failed") {
    if (Finished()) return;
    Finish(status, std::move(body), status == 0 ? std::move(error) : "", failure);
    state.completions.Push(shared_from_this());
  }

 protected:
  void Start() override {
    auto state = state_.lock();
    if (!state || state->shutDown) {
      Finish(0, {}, "the HTTP client was shut down");
      return;
    }
    state->sent.push_back(shared_from_this());
    if (!state->responder) return;
    if (auto response = state->responder(*this)) End(*state, response->status, std::move(response->body));
  }

 private:
  std::weak_ptr<FakeHttpClient::State> state_;
};

}  // namespace

FakeHttpClient::FakeHttpClient() : state_(std::make_shared<State>()) {}

FakeHttpClient::~FakeHttpClient() { Shutdown(); }

void FakeHttpClient::SetResponder(Responder responder) { state_->responder = std::move(responder); }

std::vector<std::shared_ptr<HttpRequest>> FakeHttpClient::Sent() const { return state_->sent; }

void FakeHttpClient::Finish(const std::shared_ptr<HttpRequest>& request, int status, std::string body) {
  if (state_->shutDown) return;
  if (auto* fake = dynamic_cast<FakeHttpRequest*>(request.get())) fake->End(*state_, status, std::move(body));
}

void FakeHttpClient::Fail(const std::shared_ptr<HttpRequest>& request, HttpFailure failure, std::string error) {
  if (state_->shutDown) return;
  if (auto* fake = dynamic_cast<FakeHttpRequest*>(request.get())) fake->End(*state_, 0, {}, failure, std::move(error));
}

std::shared_ptr<HttpRequest> FakeHttpClient::CreateRequest(IHttpRequestListener* listener) {
  return std::make_shared<FakeHttpRequest>(listener, state_);
}

void FakeHttpClient::DispatchCompletions() { state_->completions.Dispatch(); }

void FakeHttpClient::Shutdown() {
  state_->shutDown = true;
  state_->completions.Close();
}
