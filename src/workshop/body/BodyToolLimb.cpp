#include "workshop/body/BodyToolLimb.h"

#include <cmath>

#include "app/Log.h"
#include "app/TextUtils.h"
#include "bindings/LimbGenerator.h"
#include "body/limbs/Branch.h"
#include "body/Creature.h"
#include "body/dish/DishEngine.h"
#include "body/limbs/Limb.h"
#include "gui/ZelCanvas.h"
#include "render/sprites/ZelSprite.h"
#include "workshop/body/BodyWindow.h"
#include "workshop/body/BodyWindowHost.h"

namespace {

constexpr float kGrid = 3.0f;       // snapped placement offsets are multiples of this
constexpr float kTurnStep = 15.0f;  // snapped turns are multiples of this (degrees)
constexpr float kMinReach = 10.0f;  // the snap reaches at least this far from a branch centre

float SnapTo(float v, float step) { return std::floor(v / step + 0.5f) * step; }

// Other limbs hang from the branch: its attach flag (kept in the document)
// and its placement flag (an aesthetic organ clears it) are both set.
bool TakesLimbs(const Branch& b) { return b.attachable && b.acceptsLimbs; }

Vector2 MouseOn(ZelCanvas& canvas, const std::string& layer) {
  const Vec2f m = canvas.MouseOnLayer(layer);
  return Vector2(m.x, m.y);
}

}  // namespace

BodyToolLimb::BodyToolLimb(BodyWindow& window) : BodyTool(window) {}

BodyToolLimb::~BodyToolLimb() = default;

void BodyToolLimb::Setup() { name = "limb"; }

void BodyToolLimb::Deactivate() {
  DiscardPart();
  pendingName.clear();
}

void BodyToolLimb::SelectLimb(const std::string& limbName) {
  pendingName = limbName;
  MakeNewPart(limbName);
}

void BodyToolLimb::Remake() {
  if (!newPart) return;
  DiscardPart();
  MakeNewPart(pendingName);
}

void BodyToolLimb::MakeNewPart(const std::string& limbName) {
  if (limbName.empty()) return;
  LimbGenerator* generator = FindLimbGenerator(LowerCase(limbName));
  if (generator == nullptr) {
    Log("ERROR: could not make new part '" + limbName + "'");
    return;
  }
  DiscardPart();
  Creature* creature = GetPlayerCreature();
  DishEngine* dish = GetBodyWindow().Host().Dish();
  // Without a creature the pending name makes the part once there is one.
  if (creature == nullptr || dish == nullptr) return;
  const int group = CollisionGroupFor(creature->id);
  std::unique_ptr<Limb> made = generator->MakeLimb(*dish, group, 1.0f);
  if (!made) {
    // A generator that builds nothing is not asked again every update.
    pendingName.clear();
    SetNewPart(nullptr);
    return;
  }
  SetNewPart(std::move(made));
  if (GetBodyWindow().symmetry && newPart) twin = generator->MakeLimb(*dish, group, 1.0f);
  movingExisting = false;
}

void BodyToolLimb::SetNewPart(std::unique_ptr<Limb> limb) {
  if (!limb) {
    Log("ERROR: tried to set newpart to null!");
    return;
  }
  if (newPart) DiscardPart();
  newPart = std::move(limb);
  if (newPart->branches.empty()) DiscardPart();
}

void BodyToolLimb::DiscardPart() {
  if (newPart) {
    if (movingExisting) {
      Creature* creature = GetPlayerCreature();
      // The branches are the creature's: they are removed only while that
      // creature is still the one being edited; otherwise they went with it.
      bool owned = creature != nullptr && creature == partCreature_;
      for (Branch* b : newPart->branches) {
        owned = owned && creature->Holds(b);
      }
      if (owned) {
        RestoreLimbRecords();
        for (Branch* b : newPart->branches) creature->RemoveBranch(b, true, false);
        creature->AdoptLimb(std::move(newPart));
      }
    } else {
      newPart->DestroyJoints();
    }
    newPart.reset();
  }
  if (twin) {
    twin->DestroyJoints();
    twin.reset();
  }
  partCreature_ = nullptr;
  partRecords_.clear();
  rootParent_ = nullptr;
  twinParent_ = nullptr;
  twinShown = false;
}

void BodyToolLimb::RestoreLimbRecords() {
  for (const auto& [branch, record] : partRecords_) branch->limb = record;
}

void BodyToolLimb::Revalidate() {
  Creature* creature = GetPlayerCreature();
  if (!IsBranchOf(creature, heldBranch)) heldBranch = nullptr;
  if (movingExisting && newPart && creature != partCreature_) {
    // Cut from a creature that is gone: its branches went with it, and the
    // carrier holds nothing it would touch.
    newPart.reset();
    partRecords_.clear();
    partCreature_ = nullptr;
  }
  if (!IsBranchOf(creature, rootParent_)) rootParent_ = nullptr;
  if (!IsBranchOf(creature, twinParent_)) twinParent_ = nullptr;
}

Branch* BodyToolLimb::GetRootParent() const { return rootParent_; }

bool BodyToolLimb::HasRoomFor(const Branch* parent, int maxChildren) const {
  return parent != nullptr && TakesLimbs(*parent) && static_cast<int>(parent->Children().size()) < maxChildren;
}

bool BodyToolLimb::PartValid() const { return HasRoomFor(rootParent_, kMaxChildren); }

void BodyToolLimb::PositionPart(Limb& limb, const Vector2& point, Branch*& parent) {
  Creature* creature = GetPlayerCreature();
  float best = -1.0f;
  Vector2 position = point;
  float angle = 0.0f;
  const bool free = Input().CtrlHeld();
  if (creature != nullptr) {
    for (Branch* b : creature->branches) {
      if (b->invisible || !TakesLimbs(*b) || b->body == nullptr) continue;
      const Vector2 c = b->GetPosition();
      Vector2 d = Vector2::Subtract(point, c);
      const Vector2 extents = b->GetBounds();
      const float reach = std::max({kMinReach, extents.x + 3.0f, extents.y + 3.0f});
      const float length = d.Length();
      d = length > 0.0f ? d.ScaledCopy(reach / length) : Vector2(reach, 0.0f);
      if (!free) d = Vector2(SnapTo(d.x, kGrid), SnapTo(d.y, kGrid));
      const std::optional<Vector2> outline = b->NearestOutlinePoint(Vector2::Add(c, d), std::nullopt, 0.0f);
      if (!outline) continue;
      const float distance = Vector2::DistanceBetween(*outline, point);
      if (best < 0.0f || distance < best) {
        parent = b;
        position = *outline;
        angle = std::trunc(RadiansToDegrees(std::atan2(d.y, d.x)));
        best = distance;
      }
    }
  }
  limb.SetPosition(position, angle);
}

void BodyToolLimb::Update(ZelCanvas& canvas) {
  Revalidate();
  UpdateHighlights();
  BodyWindow& window = GetBodyWindow();
  Creature* creature = GetPlayerCreature();
  const bool overBranch = !window.hoveredBranches.empty();
  // A press on any limb with no tool current: every tool lets go first.
  if (window.currentTool == nullptr && !Input().Busy() && overBranch &&
      window.hoveredBranches.front()->Parent() != nullptr && (Input().LeftPressed() || Input().RightPressed())) {
    window.DeactivateTools();
  }
  if (newPart || overBranch) window.Host().HoldCameraGrab();
  UpdatePlacement(canvas);
  if (creature != nullptr && (IsCurrent() || window.currentTool == nullptr)) UpdateDrag();
}

void BodyToolLimb::UpdateHighlights() {
  Creature* creature = GetPlayerCreature();
  if (creature == nullptr) return;
  const float s = GetBodyWindow().Pulses().pulseFast;
  if (heldBranch != nullptr) TintBranches(heldBranch->CollectLimb(creature->branches), 0.05f + 0.1f * s);
  if (newPart && rootParent_ != nullptr) TintBranches({rootParent_}, 0.75f + 0.2f * s);
}

void BodyToolLimb::ColourPart(bool valid) {
  auto paint = [&](Limb& limb) {
    for (Branch* b : limb.branches) {
      for (ZelSprite* sprite : b->CollectSprites()) {
        if (valid) {
          sprite->color.alpha = 0.5f;
          sprite->tint.alpha = 0.0f;
        } else {
          sprite->color.alpha = 0.25f;
          sprite->tint = ZelColor(1.0f, 0.2f, 0.2f, GetBodyWindow().Pulses().blinkOn ? 0.3f : 0.8f);
        }
      }
    }
  };
  paint(*newPart);
}

void BodyToolLimb::TurnPart(const Vector2& m) {
  const Vector2 a = newPart->RecordPlacement();
  float angle = RadiansToDegrees(std::atan2(m.y - a.y, m.x - a.x));
  if (angle <= 0.0f) angle += 360.0f;
  if (!Input().CtrlHeld()) angle = SnapTo(angle, kTurnStep);
  newPart->SetPosition(a, angle);
  if (GetBodyWindow().symmetry && twin && twinShown) twin->SetPosition(twin->RecordPlacement(), -angle);
}

void BodyToolLimb::UpdatePlacement(ZelCanvas& canvas) {
  BodyWindow& window = GetBodyWindow();
  if (!pendingName.empty() && !newPart) MakeNewPart(pendingName);
  const Vector2 m = MouseOn(canvas, "main");
  if (newPart && !Input().Busy()) {
    ColourPart(PartValid());
    // A press taken in the same frame as the move places the part where the
    // mouse is now, not where the last frame left it.
    if (!Input().LeftReleased()) {
      if (Input().LeftPressed() || !Input().LeftDown()) {
        PositionPart(*newPart, m, rootParent_);
        if (window.symmetry && twin) {
          const Vector2 m2 = window.MirrorCursor(canvas, "main");
          PositionPart(*twin, m2, twinParent_);
          twinShown = Vector2::DistanceBetween(m, m2) >= kTwinSpacing && HasRoomFor(twinParent_, kMaxChildren);
        }
      } else if (dragging) {
        if (movingExisting) window.Host().HoldCameraFollow();
        if (movingExisting && !Input().CtrlHeld()) {
          PositionPart(*newPart, m, rootParent_);
        } else {
          TurnPart(m);
        }
      }
    }
  }
  // The release attaches a part in a valid place; anywhere else it stays in hand.
  if (!Input().LeftReleased() || !newPart || (Input().Busy() && !movingExisting) || !PartValid()) return;
  if (!AttachPart(newPart, rootParent_, movingExisting)) {
    // A limb taken off the creature and lost is an edit of its own.
    if (movingExisting) MarkChanged();
    DiscardPart();
  }
  newPart.reset();
  rootParent_ = nullptr;
  partRecords_.clear();
  partCreature_ = nullptr;
  if (twin && twinShown) {
    AttachPart(twin, twinParent_, false);
    twin.reset();  // one that did not attach is destroyed with its bodies
    twinParent_ = nullptr;
    twinShown = false;
  }
  movingExisting = false;
}

bool BodyToolLimb::AttachPart(std::unique_ptr<Limb>& limb, Branch* parent, bool existing) {
  Creature* creature = GetPlayerCreature();
  if (!limb || limb->branches.empty() || parent == nullptr || creature == nullptr) return true;
  if (static_cast<int>(parent->Children().size()) >= kMaxChildren) return false;
  if (!limb->AttachToCreature(*creature, parent)) return false;
  if (existing) RestoreLimbRecords();
  creature->AdoptLimb(std::move(limb));
  GetBodyWindow().PlayPlaceSound();
  MarkChanged();
  return true;
}

void BodyToolLimb::UpdateDrag() {
  BodyWindow& window = GetBodyWindow();
  Creature* creature = GetPlayerCreature();
  if (!Input().LeftDown() && !Input().LeftReleased()) dragging = false;
  bool dragStarted = false;
  const Vector2 mouse = Input().Mouse();
  const Vector2 press = Input().PressPosition();
  if ((heldBranch != nullptr || newPart) && std::fabs(mouse.x - press.x) + std::fabs(mouse.y - press.y) > kDragPixels) {
    dragStarted = !dragging && !window.IsLive();
    dragging = true;
  }
  if (!Input().Busy() && Input().LeftPressed() && window.hoveredBranches.empty()) heldBranch = nullptr;
  if (heldBranch != nullptr && !heldBranch->IsAlive()) heldBranch = nullptr;
  if (Input().Busy()) return;

  Branch* target = nullptr;
  if (heldBranch == nullptr || !Input().LeftDown() || Input().LeftPressed()) {
    if (!window.hoveredBranches.empty()) target = window.hoveredBranches.front()->GetLimbRoot();
  } else {
    target = heldBranch;
  }
  if (target == nullptr || target->Parent() == nullptr || target == creature->baseBranch) return;
  if (Input().LeftPressed()) {
    window.Host().DeactivateBrainTools();
    Deactivate();
    heldBranch = target;
  }
  if (!dragStarted) return;
  Deactivate();
  // The limb and everything below it come off as one part; each branch
  // keeps the limb record it had, for when it is put back.
  std::vector<std::pair<Branch*, Limb*>> records;
  for (Branch* b : creature->CollectSubtree(target)) records.emplace_back(b, b->limb);
  std::unique_ptr<Limb> part = CollectConnectedBranches(*creature, target);
  if (!part) return;
  SetNewPart(std::move(part));
  if (!newPart) return;
  partRecords_ = std::move(records);
  partCreature_ = creature;
  movingExisting = true;
  heldBranch = nullptr;
  window.Host().HoldCameraFollow();
}

void BodyToolLimb::Draw(ZelCanvas& canvas) {
  Revalidate();
  if (!newPart) return;
  BodyWindow& window = GetBodyWindow();
  if (!window.hoveredBranches.empty() && !movingExisting) return;
  DrawLayer* main = canvas.FindLayer("main");
  if (main == nullptr) return;
  for (auto b = newPart->branches.rbegin(); b != newPart->branches.rend(); ++b) (*b)->Draw(main);
  if (twin && twinShown) {
    for (auto b = twin->branches.rbegin(); b != twin->branches.rend(); ++b) (*b)->Draw(main);
  }
}
