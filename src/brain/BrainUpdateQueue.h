#pragma once
#include <vector>

class Brain;

// The frame updates that wait for their creatures' first steps
// (Brain::DeferUpdate), in the order they were deferred. The dish that
// runs the frame owns one; a brain waits in at most one.
class BrainUpdateQueue {
 public:
  BrainUpdateQueue() = default;
  // The brains still waiting (a dish gone in the middle of a frame) wait no
  // more; their updates do not run.
  ~BrainUpdateQueue();
  BrainUpdateQueue(const BrainUpdateQueue&) = delete;
  BrainUpdateQueue& operator=(const BrainUpdateQueue&) = delete;

  // Runs every waiting update, in the order they were deferred.
  void CatchUpAll();
  bool Empty() const { return waiting_.empty(); }

 private:
  friend class Brain;
  std::vector<Brain*> waiting_;
};
