/*
 * Carries finished requests from the worker to the game thread. Dispatch takes the whole batch
 * under the lock and calls listeners without it, so a listener can close the queue without
 * deadlock.
 */
#include "platform/http/HttpCompletionQueue.h"

void HttpCompletionQueue::Push(std::shared_ptr<HttpRequest> request) {
  std::lock_guard<std::mutex> lock(mutex_);
  if (!closed_) queued_.push_back(std::move(request));
}

void HttpCompletionQueue::Dispatch() {
  std::vector<std::shared_ptr<HttpRequest>> ready;
  {
    std::lock_guard<std::mutex> lock(mutex_);
    if (closed_) return;
    ready.swap(queued_);
  }
  for (const auto& request : ready) {
    if (closed_.load()) return;
    if (IHttpRequestListener* listener = request->LiveListener()) listener->OnRequestComplete(request);
  }
}

void HttpCompletionQueue::Close() {
  // Declared before the lock, so these references are released after the mutex.
  std::vector<std::shared_ptr<HttpRequest>> dropped;
  std::lock_guard<std::mutex> lock(mutex_);
  closed_ = true;
  dropped.swap(queued_);
}
