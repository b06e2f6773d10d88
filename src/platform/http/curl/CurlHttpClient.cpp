#include "platform/http/curl/CurlHttpClient.h"

#include <curl/curl.h>

#include <algorithm>
#include <cstdint>
#include <cmath>
#include <condition_variable>
#include <mutex>
#include <optional>
#include <thread>
#include <unordered_map>
#include <vector>

#include "platform/files/Files.h"
#include "platform/http/HttpCompletionQueue.h"

namespace {

// Stays process-wide: libcurl's global set-up is once per process, whoever
// owns the client.
std::once_flag curlInitOnce;

}  // namespace

// The transfer settings a request is sent with, fixed when it is sent.
struct TransferConfig {
  std::shared_ptr<const std::string> caBundle;  // system store plus extra CA, or null
  size_t maxBodyBytes = 0;
};

class CurlHttpRequest;

// Everything one transfer needs while the worker runs it.
struct CurlTransfer {
  std::shared_ptr<CurlHttpRequest> request;
  CURL* easy = nullptr;
  curl_slist* headers = nullptr;
  std::string requestBody;
  std::string replyBody;
  size_t maxBodyBytes = 0;
  bool overCap = false;
  std::shared_ptr<const std::string> caBundle;
  char errorText[CURL_ERROR_SIZE] = {};

  ~CurlTransfer() {
    if (easy != nullptr) curl_easy_cleanup(easy);
    if (headers != nullptr) curl_slist_free_all(headers);
  }
};

// The worker thread and the state it shares with the game thread. Requests
// reach it through a weak pointer, so it may go first.
class CurlWorker {
 public:
  explicit CurlWorker(std::shared_ptr<HttpCompletionQueue> completions);
  ~CurlWorker() { Stop(); }

  // Queues a transfer; false once stopped.
  bool Submit(std::unique_ptr<CurlTransfer> transfer);
  // Aborts everything in flight and joins the thread. Idempotent.
  void Stop();

  void SetConfig(TransferConfig config) {
    std::lock_guard<std::mutex> lock(mutex_);
    config_ = std::move(config);
  }
  TransferConfig Config() {
    std::lock_guard<std::mutex> lock(mutex_);
    return config_;
  }

 private:
  void Run();
  void Complete(CurlTransfer& transfer, CURLcode result);

  std::shared_ptr<HttpCompletionQueue> completions_;
  CURLM* multi_;
  std::mutex mutex_;
  std::vector<std::unique_ptr<CurlTransfer>> pending_;
  TransferConfig config_;
  bool stopping_ = false;
  std::thread thread_;
  std::mutex stopMutex_;  // serialises Stop between the client and the last owner
};

class CurlHttpRequest : public HttpRequest {
 public:
  CurlHttpRequest(IHttpRequestListener* listener, std::weak_ptr<CurlWorker> worker)
      : HttpRequest(listener), worker_(std::move(worker)) {}

  void Fail(std::string why, HttpFailure failure = HttpFailure::NoReply) { Finish(0, {}, std::move(why), failure); }
  void Succeed(int status, std::string body) { Finish(status, std::move(body), {}); }

 protected:
  void Start() override;

 private:
  std::weak_ptr<CurlWorker> worker_;
};

namespace {

// A time-out as curl takes it: whole milliseconds, at least one.
long Milliseconds(double seconds) { return std::max(1L, static_cast<long>(std::min(seconds * 1000.0, 2.0e9))); }

size_t WriteReply(char* data, size_t size, size_t count, void* user) {
  auto* transfer = static_cast<CurlTransfer*>(user);
  size_t bytes = size * count;
  if (bytes > transfer->maxBodyBytes - transfer->replyBody.size()) {
    transfer->overCap = true;
    return 0;  // any short count aborts the transfer
  }
  transfer->replyBody.append(data, bytes);
  return bytes;
}

}  // namespace

void CurlHttpRequest::Start() {
  auto worker = worker_.lock();
  if (!worker) {
    Fail("the HTTP client was shut down");
    return;
  }
  TransferConfig config = worker->Config();
  auto transfer = std::make_unique<CurlTransfer>();
  transfer->request = std::static_pointer_cast<CurlHttpRequest>(shared_from_this());
  transfer->requestBody = RequestBody();
  transfer->maxBodyBytes = config.maxBodyBytes;
  transfer->caBundle = config.caBundle;
  CURL* easy = curl_easy_init();
  if (easy == nullptr) {
    Fail("could not start a transfer");
    return;
  }
  transfer->easy = easy;

  curl_easy_setopt(easy, CURLOPT_URL, Url().c_str());
  curl_easy_setopt(easy, CURLOPT_PROTOCOLS_STR, "https");
  curl_easy_setopt(easy, CURLOPT_FOLLOWLOCATION, 0L);
  curl_easy_setopt(easy, CURLOPT_NOSIGNAL, 1L);
  curl_easy_setopt(easy, CURLOPT_SSL_VERIFYPEER, 1L);
  curl_easy_setopt(easy, CURLOPT_SSL_VERIFYHOST, 2L);
  if (transfer->caBundle) {
    curl_blob blob{const_cast<char*>(transfer->caBundle->data()), transfer->caBundle->size(), CURL_BLOB_NOCOPY};
    curl_easy_setopt(easy, CURLOPT_CAINFO_BLOB, &blob);
  }
  curl_easy_setopt(easy, CURLOPT_ERRORBUFFER, transfer->errorText);
  curl_easy_setopt(easy, CURLOPT_WRITEFUNCTION, WriteReply);
  curl_easy_setopt(easy, CURLOPT_WRITEDATA, transfer.get());
  curl_easy_setopt(easy, CURLOPT_MAXFILESIZE_LARGE, static_cast<curl_off_t>(transfer->maxBodyBytes));
  if (TimeoutSeconds() > 0.0) curl_easy_setopt(easy, CURLOPT_TIMEOUT_MS, Milliseconds(TimeoutSeconds()));
  if (ConnectTimeoutSeconds() > 0.0)
    curl_easy_setopt(easy, CURLOPT_CONNECTTIMEOUT_MS, Milliseconds(ConnectTimeoutSeconds()));
  if (StallTimeoutSeconds() > 0.0) {
    // curl counts the stall in whole seconds and its speed as an average
    // over the last few.
    const double seconds = std::min(std::ceil(StallTimeoutSeconds()), 2.0e6);
    curl_easy_setopt(easy, CURLOPT_LOW_SPEED_LIMIT, static_cast<long>(StallBytesPerSecond()));
    curl_easy_setopt(easy, CURLOPT_LOW_SPEED_TIME, static_cast<long>(seconds));
  }
  switch (Method()) {
    case HttpMethod::Get: curl_easy_setopt(easy, CURLOPT_HTTPGET, 1L); break;
    case HttpMethod::Post:
      curl_easy_setopt(easy, CURLOPT_POST, 1L);
      curl_easy_setopt(easy, CURLOPT_POSTFIELDSIZE_LARGE, static_cast<curl_off_t>(transfer->requestBody.size()));
      curl_easy_setopt(easy, CURLOPT_POSTFIELDS, transfer->requestBody.data());
      break;
    case HttpMethod::Delete: curl_easy_setopt(easy, CURLOPT_CUSTOMREQUEST, "DELETE"); break;
  }
  // No "Expect: 100-continue" round trip before a POST body.
  transfer->headers = curl_slist_append(transfer->headers, "Expect:");
  for (const auto& [name, value] : Headers()) {
    std::string line = name + ": " + value;
    if (value.empty()) line = name + ";";  // curl's form for a header with an empty value
    transfer->headers = curl_slist_append(transfer->headers, line.c_str());
  }
  curl_easy_setopt(easy, CURLOPT_HTTPHEADER, transfer->headers);

  if (!worker->Submit(std::move(transfer))) Fail("the HTTP client was shut down");
}

CurlWorker::CurlWorker(std::shared_ptr<HttpCompletionQueue> completions)
    : completions_(std::move(completions)), multi_(curl_multi_init()) {
  thread_ = std::thread([this] { Run(); });
}

bool CurlWorker::Submit(std::unique_ptr<CurlTransfer> transfer) {
  {
    std::lock_guard<std::mutex> lock(mutex_);
    if (stopping_) return false;
    pending_.push_back(std::move(transfer));
  }
  curl_multi_wakeup(multi_);
  return true;
}

void CurlWorker::Stop() {
  std::lock_guard<std::mutex> stopLock(stopMutex_);
  {
    std::lock_guard<std::mutex> lock(mutex_);
    stopping_ = true;
  }
  if (thread_.joinable()) {
    curl_multi_wakeup(multi_);
    thread_.join();
  }
  if (multi_ != nullptr) {
    curl_multi_cleanup(multi_);
    multi_ = nullptr;
  }
}

void CurlWorker::Run() {
  std::unordered_map<CURL*, std::unique_ptr<CurlTransfer>> active;
  std::vector<std::unique_ptr<CurlTransfer>> arrived;
  for (;;) {
    {
      std::lock_guard<std::mutex> lock(mutex_);
      if (stopping_) {
        arrived.swap(pending_);
        break;
      }
      arrived.swap(pending_);
    }
    for (auto& transfer : arrived) {
      CURL* easy = transfer->easy;
      if (curl_multi_add_handle(multi_, easy) != CURLM_OK) {
        transfer->request->Fail("could not start a transfer");
        completions_->Push(transfer->request);
        continue;
      }
      active.emplace(easy, std::move(transfer));
    }
    arrived.clear();

    int running = 0;
    curl_multi_perform(multi_, &running);
    int left = 0;
    while (CURLMsg* message = curl_multi_info_read(multi_, &left)) {
      if (message->msg != CURLMSG_DONE) continue;
      auto it = active.find(message->easy_handle);
      if (it == active.end()) continue;
      CURLcode result = message->data.result;
      std::unique_ptr<CurlTransfer> transfer = std::move(it->second);
      active.erase(it);
      curl_multi_remove_handle(multi_, transfer->easy);
      Complete(*transfer, result);
    }
    curl_multi_poll(multi_, nullptr, 0, 1000, nullptr);
  }
  // Stopping: transfers in flight end as failures, and nobody is told.
  for (auto& [easy, transfer] : active) {
    curl_multi_remove_handle(multi_, easy);
    transfer->request->Fail("the HTTP client was shut down");
  }
  for (auto& transfer : arrived) transfer->request->Fail("the HTTP client was shut down");
}

void CurlWorker::Complete(CurlTransfer& transfer, CURLcode result) {
  if (result == CURLE_OK) {
    long code = 0;
    curl_easy_getinfo(transfer.easy, CURLINFO_RESPONSE_CODE, &code);
    transfer.request->Succeed(static_cast<int>(code), std::move(transfer.replyBody));
  } else if (transfer.overCap || result == CURLE_FILESIZE_EXCEEDED) {
    transfer.request->Fail("reply body larger than " + std::to_string(transfer.maxBodyBytes) + " bytes",
                           HttpFailure::ReplyTooLarge);
  } else {
    std::string why = transfer.errorText[0] != '\0' ? transfer.errorText : curl_easy_strerror(result);
    transfer.request->Fail(why);
  }
  completions_->Push(transfer.request);
}

CurlHttpClient::CurlHttpClient(const HttpOptions& options) {
  std::call_once(curlInitOnce, [] { curl_global_init(CURL_GLOBAL_DEFAULT); });
  completions_ = std::make_shared<HttpCompletionQueue>();
  worker_ = std::make_shared<CurlWorker>(completions_);
  SetOptions(options);
}

CurlHttpClient::~CurlHttpClient() { Shutdown(); }

bool CurlHttpClient::SetOptions(const HttpOptions& options, std::string* why) {
  TransferConfig config;
  config.maxBodyBytes = options.maxBodyBytes;
  bool ok = true;
  if (!options.extraCaFile.empty()) {
    // Only a plain file of sane size: a pipe would block the game thread, a
    // device or a huge file fill its memory.
    Files::CappedBytes extra = Files::LoadPlainFileWithin(options.extraCaFile, kMaxCaFileBytes);
    if (extra.bytes) {
      // Setting a bundle replaces libcurl's default file, so the system's
      // bundle goes in first; the extra certificates are added after it.
      std::string bundle;
      const curl_version_info_data* info = curl_version_info(CURLVERSION_NOW);
      if (info != nullptr && info->cainfo != nullptr) {
        if (auto system = Files::LoadPlainFileWithin(info->cainfo, kMaxSystemCaFileBytes).bytes)
          bundle = std::move(*system);
      }
      bundle += "\n";
      bundle += *extra.bytes;
      config.caBundle = std::make_shared<const std::string>(std::move(bundle));
    } else {
      ok = false;
      if (why != nullptr) *why = extra.why;
    }
  }
  worker_->SetConfig(std::move(config));
  return ok;
}

std::shared_ptr<HttpRequest> CurlHttpClient::CreateRequest(IHttpRequestListener* listener) {
  return std::make_shared<CurlHttpRequest>(listener, worker_);
}

void CurlHttpClient::DispatchCompletions() { completions_->Dispatch(); }

void CurlHttpClient::Shutdown() {
  completions_->Close();
  worker_->Stop();
}
