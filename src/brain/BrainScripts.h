#pragma once

// Scripts that a creature document brought with it, kept with that
// creature's brain so that its biobits and channels find them again by hash.
// The script bindings fill and read it; the brain only keeps it alive.
class BrainScripts {
 public:
  virtual ~BrainScripts() = default;
};
