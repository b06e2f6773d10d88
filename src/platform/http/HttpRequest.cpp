/*
 * Keeps the state of one HTTP transfer from set-up to result. The setters work until Send marks
 * the request sent and calls the backend's Start. Finish then publishes the result through the
 * atomic status, which the result getters check first.
 */
#include "platform/http/HttpRequest.h"

#include <algorithm>
#include <cmath>

namespace {
bool CleanHeaderText(const std::string& text) {
  // The explicit length 3 keeps the NUL in the search set; a plain literal would end before it.
  return text.find_first_of(std::string("\r\n\0", 3)) == std::string::npos;
}
const std::string kEmpty;
double Seconds(double seconds) { return std::isfinite(seconds) && seconds > 0.0 ? seconds : 0.0; }
}  // namespace

void HttpRequest::Open(HttpMethod method, std::string url) {
  if (sent_) return;
  method_ = method;
  url_ = std::move(url);
  opened_ = true;
}

bool HttpRequest::SetHeader(std::string name, std::string value) {
  if (sent_ || name.empty() || name.find(':') != std::string::npos || !CleanHeaderText(name) || !CleanHeaderText(value))
    return false;
  headers_.emplace_back(std::move(name), std::move(value));
  return true;
}

void HttpRequest::SetTimeout(double seconds) {
  if (sent_) return;
  timeoutSeconds_ = Seconds(seconds);
}

void HttpRequest::SetConnectTimeout(double seconds) {
  if (sent_) return;
  connectTimeoutSeconds_ = Seconds(seconds);
}

void HttpRequest::SetStallTimeout(double seconds) {
  if (sent_) return;
  stallTimeoutSeconds_ = Seconds(seconds);
}

void HttpRequest::SetStallSpeed(double bytesPerSecond) {
  if (sent_) return;
  // NaN fails the comparison and so gives 1.
  stallBytesPerSecond_ = bytesPerSecond >= 1.0 ? std::min(bytesPerSecond, 1.0e9) : 1.0;
}

bool HttpRequest::Send(std::string body) {
  if (!opened_ || sent_) return false;
  sent_ = true;
  requestBody_ = std::move(body);
  // Start may finish the request at once with status 0; Send still returns true.
  Start();
  return true;
}

// Until the status is published a worker may be writing body_, so callers get the shared empty
// string instead.
const std::string& HttpRequest::Body() const { return Finished() ? body_ : kEmpty; }

const std::string& HttpRequest::Error() const { return Finished() ? error_ : kEmpty; }

HttpFailure HttpRequest::Failure() const { return Finished() ? failure_ : HttpFailure::None; }

void HttpRequest::Finish(int status, std::string body, std::string error, HttpFailure failure) {
  // The first result stands; later calls change nothing.
  if (status_.load(std::memory_order_relaxed) != -1) return;
  body_ = std::move(body);
  error_ = std::move(error);
  failure_ = status <= 0 ? failure : HttpFailure::None;
  // A negative status is stored as 0, since -1 would read as still in flight. This store comes
  // last because readers on other threads rely on it to see the fields above.
  status_.store(status < 0 ? 0 : status, std::memory_order_release);
}
