#pragma once
#include <atomic>
#include <memory>
#include <mutex>
#include <vector>

#include "platform/http/HttpRequest.h"

// Finished requests waiting for the game thread. Workers push; the game
// thread dispatches. Once closed, nothing more is queued or dispatched.
class HttpCompletionQueue {
 public:
  // Any thread. Dropped when the queue is closed.
  void Push(std::shared_ptr<HttpRequest> request);
  // Game thread: tells each queued request's listener, oldest first; a
  // request whose listener is gone is dropped unheard. Requests finished
  // during the dispatch wait for the next one.
  void Dispatch();
  // Drops what is queued and refuses the rest.
  void Close();

 private:
  std::mutex mutex_;
  std::vector<std::shared_ptr<HttpRequest>> queued_;
  std::atomic<bool> closed_{false};  // also checked between listeners: one may shut the client down
};
