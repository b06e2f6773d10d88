#pragma once
#include <atomic>
#include <memory>
#include <string>
#include <utility>
#include <vector>

class HttpRequest;

enum class HttpMethod { Get, Post, Delete };

// How a transfer ended without a usable reply (status 0): the reply never
// came, or it came and outgrew the size cap.
enum class HttpFailure { None, NoReply, ReplyTooLarge };

// Told on the game thread, during the client's dispatch, that a request's
// transfer has ended. A listener that goes away takes its completions with
// it: requests still in flight finish unheard.
class IHttpRequestListener {
 public:
  IHttpRequestListener() = default;
  // A copy is a new listener; requests made for the original stay with it.
  IHttpRequestListener(const IHttpRequestListener&) {}
  IHttpRequestListener& operator=(const IHttpRequestListener&) { return *this; }
  virtual ~IHttpRequestListener() = default;
  virtual void OnRequestComplete(const std::shared_ptr<HttpRequest>& request) = 0;

 private:
  friend class HttpRequest;
  // Expires with the listener; each request keeps a weak look at it.
  std::shared_ptr<const char> alive_ = std::make_shared<const char>('\0');
};

// One HTTP transfer, made by an HttpClient. Set it up (Open, SetHeader, the
// time-outs) and Send it once, all on the game thread; the transfer runs on
// a worker. Status is -1 until the transfer has ended; then the reply's HTTP
// status, or 0 when no usable reply came (no connection, certificate refused,
// time-out, body over the size cap, client shut down).
class HttpRequest : public std::enable_shared_from_this<HttpRequest> {
 public:
  virtual ~HttpRequest() = default;
  HttpRequest(const HttpRequest&) = delete;
  HttpRequest& operator=(const HttpRequest&) = delete;

  // Method and URL; only before Send.
  void Open(HttpMethod method, std::string url);
  // Adds a request header; refused (false) after Send or when the name or
  // value holds CR, LF or NUL, or the name is empty or holds ':'.
  bool SetHeader(std::string name, std::string value);
  // Whole-transfer time-out in seconds; 0 or less (or NaN) means none.
  void SetTimeout(double seconds);
  // Time-out of reaching the server (name look-up, connection, TLS
  // handshake) in seconds; 0 or less (or NaN) leaves the client's own.
  void SetConnectTimeout(double seconds);
  // A transfer that moves less than the stall speed for this long ends
  // (whole seconds, at least one); 0 or less (or NaN) means never.
  void SetStallTimeout(double seconds);
  // The stall speed in bytes a second, averaged over the last seconds of the
  // transfer: a byte a second (only a silent server stalls) unless set;
  // less than one (or NaN) leaves it at one.
  void SetStallSpeed(double bytesPerSecond);
  // Starts the transfer, with a body for POST. False when the request was
  // never opened or was already sent.
  bool Send(std::string body = {});

  // -1 while in flight (or not sent), else the final status. Read with
  // acquire ordering: once it is not -1, Body and Error are complete.
  int Status() const { return status_.load(std::memory_order_acquire); }
  bool Finished() const { return Status() != -1; }
  // The reply body (bytes, the game reads them as UTF-8); empty until finished.
  const std::string& Body() const;
  // Why the transfer failed (status 0); empty otherwise and until finished.
  const std::string& Error() const;
  // The kind of that failure; None while in flight or when a reply came.
  HttpFailure Failure() const;

  HttpMethod Method() const { return method_; }
  const std::string& Url() const { return url_; }
  const std::vector<std::pair<std::string, std::string>>& Headers() const { return headers_; }
  const std::string& RequestBody() const { return requestBody_; }
  double TimeoutSeconds() const { return timeoutSeconds_; }
  double ConnectTimeoutSeconds() const { return connectTimeoutSeconds_; }
  double StallTimeoutSeconds() const { return stallTimeoutSeconds_; }
  double StallBytesPerSecond() const { return stallBytesPerSecond_; }
  bool WasSent() const { return sent_; }

 protected:
  explicit HttpRequest(IHttpRequestListener* listener)
      : listener_(listener), listenerAlive_(listener != nullptr ? listener->alive_ : nullptr) {}

  // Hands the transfer to the backend; called once by Send.
  virtual void Start() = 0;

  // Ends the transfer: body and error first, then the status with release
  // ordering. Called once, by whichever thread ran the transfer. The
  // failure kind counts only for status 0.
  void Finish(int status, std::string body, std::string error, HttpFailure failure = HttpFailure::NoReply);

 private:
  friend class HttpCompletionQueue;

  // The listener, while it lives (game thread only).
  IHttpRequestListener* LiveListener() const { return listenerAlive_.expired() ? nullptr : listener_; }

  IHttpRequestListener* listener_;
  std::weak_ptr<const char> listenerAlive_;
  HttpMethod method_ = HttpMethod::Get;
  std::string url_;
  std::vector<std::pair<std::string, std::string>> headers_;
  double timeoutSeconds_ = 0.0;
  double connectTimeoutSeconds_ = 0.0;
  double stallTimeoutSeconds_ = 0.0;
  double stallBytesPerSecond_ = 1.0;
  std::string requestBody_;
  bool opened_ = false;
  bool sent_ = false;
  std::string body_;
  std::string error_;
  HttpFailure failure_ = HttpFailure::None;
  std::atomic<int> status_{-1};
};
