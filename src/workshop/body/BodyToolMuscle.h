#pragma once
#include <optional>
#include <vector>

#include "geometry/Vector2.h"
#include "workshop/body/BodyTool.h"

class ICreatureMuscle;

// A muscle mark ("red diamond") of a branch, by branch and place in its
// list, so that it is checked against the creature before each use.
struct MarkRef {
  Branch* branch = nullptr;
  int index = -1;

  explicit operator bool() const { return branch != nullptr; }
  bool operator==(const MarkRef&) const = default;
};

// Builds muscles by swiping across the muscle marks of the creature's
// branches: each pair of marks on different branches crossed in one swipe
// becomes a motor unit of one new muscle. A press and release on a mark
// switches to click mode, one mark per click, until a click on water.
class BodyToolMuscle final : public BodyTool {
 public:
  static constexpr float kMarkReach = 7.0f;  // a mark is under the cursor this close (inclusive)

  explicit BodyToolMuscle(BodyWindow& window) : BodyTool(window) {}

  void Deactivate() override;
  void Setup() override { name = "muscle"; }
  void Update(ZelCanvas& canvas) override;
  void Draw(ZelCanvas& canvas) override;
  void DrawMarks(ZelCanvas& canvas);
  void DrawActive(ZelCanvas& canvas, int x, int y, bool mirrored) override;

  // A muscle made by a chain that is still taking marks, which no step
  // holds yet.
  bool HoldsOpenMuscle() const;
  // Where the mark is in the world now; none for a mark that is gone.
  std::optional<Vector2> MarkWorld(const MarkRef& mark) const;

  MarkRef startMark;                         // the mark the swipe last reached
  MarkRef hoverMark;                         // the candidate nearest the cursor (within kMarkReach)
  ICreatureMuscle* currentMuscle = nullptr;  // the muscle of this swipe
  Branch* startBranch = nullptr;             // the branch of startMark
  std::vector<MarkRef> crossedMarks;         // used by this swipe
  bool armed = false;                        // click mode
  std::vector<MarkRef> candidateMarks;

 private:
  // Drops what the creature no longer holds; a swipe whose start branch
  // went starts over with a new muscle.
  void Revalidate();
  void CollectCandidates();
  void CrossMark();
};
