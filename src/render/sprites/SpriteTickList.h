#pragma once
#include <cstddef>
#include <cstdint>
#include <memory>
#include <vector>

#include "render/sprites/ZelSprite.h"

// Sprites an owner keeps and ticks once per update, in the order added. The
// list hears from each sprite when it comes to have work or stops having
// it, so a tick passes the idle ones (most of them, in a creature's organs)
// without loading them; the ones with work run in the same order and at the
// same moments as if every sprite were ticked.
class SpriteTickList final : private SpriteWorkWatcher {
 public:
  SpriteTickList() = default;
  SpriteTickList(const SpriteTickList&) = delete;
  SpriteTickList& operator=(const SpriteTickList&) = delete;

  // Takes the sprite (nullptr does nothing); returns it.
  ZelSprite* Add(std::unique_ptr<ZelSprite> sprite);
  // Update of every sprite that has work, in order.
  void Tick() {
    if (workingCount_ != 0) TickWorking();
  }

  const std::vector<std::unique_ptr<ZelSprite>>& All() const { return sprites_; }
  size_t size() const { return sprites_.size(); }
  bool empty() const { return sprites_.empty(); }
  ZelSprite* operator[](size_t i) const { return sprites_[i].get(); }
  auto begin() const { return sprites_.begin(); }
  auto end() const { return sprites_.end(); }

 private:
  size_t workingCount_ = 0;  // first: an owner's tick with nothing to do reads only this
  std::vector<std::unique_ptr<ZelSprite>> sprites_;
  std::vector<uint8_t> working_;  // beside sprites_: the sprite has work

  void TickWorking();
  void SpriteWorkChanged(ZelSprite& sprite, bool hasWork) override;
};
