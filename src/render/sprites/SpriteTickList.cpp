#include "render/sprites/SpriteTickList.h"

ZelSprite* SpriteTickList::Add(std::unique_ptr<ZelSprite> sprite) {
  if (!sprite) return nullptr;
  const bool work = sprite->HasWork();
  sprite->SetWorkWatcher(this);
  sprites_.push_back(std::move(sprite));
  working_.push_back(work ? 1 : 0);
  workingCount_ += work ? 1 : 0;
  return sprites_.back().get();
}

void SpriteTickList::TickWorking() {
  // By index, reading the flag at each visit: a sprite's run may give
  // another sprite of the list work, which then runs in this same tick.
  for (size_t i = 0; i < sprites_.size(); ++i) {
    if (working_[i] != 0) sprites_[i]->Update();
  }
}

void SpriteTickList::SpriteWorkChanged(ZelSprite& sprite, bool hasWork) {
  for (size_t i = 0; i < sprites_.size(); ++i) {
    if (sprites_[i].get() != &sprite) continue;
    if ((working_[i] != 0) != hasWork) {
      working_[i] = hasWork ? 1 : 0;
      if (hasWork) {
        ++workingCount_;
      } else {
        --workingCount_;
      }
    }
    return;
  }
}
