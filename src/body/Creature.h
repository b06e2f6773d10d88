#pragma once
#include <memory>
#include <vector>

class Branch;
class DishEngine;

// One creature in a dish: a tree of branches rooted in its base branch.
class Creature {
 public:
  Creature();
  ~Creature();
  Creature(const Creature&) = delete;
  Creature& operator=(const Creature&) = delete;

  // Every live branch in tree order: the root, then each generation.
  std::vector<Branch*> branches;
  // Every branch the creature made or took; a removed branch stays here,
  // marked destroyed, so organs and marks that point at it never dangle.
  std::vector<std::unique_ptr<Branch>> ownedBranches;
  DishEngine* dish = nullptr;
};
