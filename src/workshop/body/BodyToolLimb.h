#pragma once
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "geometry/Vector2.h"
#include "workshop/body/BodyTool.h"

class Limb;

// Places new limbs on the player creature (snapping to the nearest branch
// that takes limbs, turned by a press-drag), picks up attached limbs and
// moves them, and with symmetry on places a mirrored twin with each new
// limb. The default tool of body mode.
class BodyToolLimb final : public BodyTool {
 public:
  static constexpr int kMaxChildren = 8;    // limbs one branch can carry
  static constexpr float kDragPixels = 15;  // |dx| + |dy| before a press becomes a drag
  static constexpr float kTwinSpacing = 8;  // the twin shows only this far from the part

  explicit BodyToolLimb(BodyWindow& window);
  ~BodyToolLimb() override;

  void Deactivate() override;
  void Setup() override;
  void Update(ZelCanvas& canvas) override;
  void Draw(ZelCanvas& canvas) override;
  void DrawActive(ZelCanvas&, int, int, bool) override {}

  // The pending name becomes `name` and a part of it is made.
  void SelectLimb(const std::string& name);
  // The part in hand is made again from the pending name (symmetry toggled).
  void Remake();
  // Discards the part in hand and makes a new one (and its twin with
  // symmetry on) of the named limb generator.
  void MakeNewPart(const std::string& name);
  void SetNewPart(std::unique_ptr<Limb> limb);
  // A new part is destroyed; a picked-up limb is removed from the creature.
  void DiscardPart();
  // The branch the part would hang from; none while it hangs from nothing.
  Branch* GetRootParent() const;
  // A part placed where it may be attached: it hangs from a branch that
  // takes limbs and has room for one more.
  bool PartValid() const;
  // Places the limb at the outline point of the creature's branch nearest
  // to `point` (snapped unless Ctrl is held); `parent` becomes that branch.
  void PositionPart(Limb& limb, const Vector2& point, Branch*& parent);
  // Per-update steps (Update runs them in this order).
  void UpdateHighlights();
  void UpdatePlacement(ZelCanvas& canvas);
  void UpdateDrag();
  // Drops every pointer that no longer leads into the current creature.
  void Revalidate();

  Branch* heldBranch = nullptr;   // limb root pressed on, not yet dragged
  std::unique_ptr<Limb> newPart;  // the part being placed
  bool movingExisting = false;    // newPart was taken off the creature
  std::unique_ptr<Limb> twin;     // the mirrored twin of a new part
  std::string pendingName;        // the limb chosen in the menus; "" when none
  bool dragging = false;          // the left button has travelled beyond kDragPixels
  bool snap = true;               // placement snaps to the 3-unit grid (Ctrl frees it)
  bool twinShown = false;         // the twin is in a valid place

 private:
  // Hangs the limb from the parent; false when the parent is full. The
  // creature keeps the limb once it is attached.
  bool AttachPart(std::unique_ptr<Limb>& limb, Branch* parent, bool existing);
  // The limb's branches are given back the limb records they had before
  // they were picked up (a cut-off part is carried by a limb of its own).
  void RestoreLimbRecords();
  // Turns the part (and its twin) about its attach point toward m.
  void TurnPart(const Vector2& m);
  void ColourPart(bool valid);
  bool HasRoomFor(const Branch* parent, int maxChildren) const;

  Creature* partCreature_ = nullptr;  // what a picked-up part was cut from
  std::vector<std::pair<Branch*, Limb*>> partRecords_;
  Branch* rootParent_ = nullptr;  // where newPart would hang (a branch of the creature)
  Branch* twinParent_ = nullptr;  // where the twin would hang
};
