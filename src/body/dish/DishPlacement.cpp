// Where a creature joins the dish. Pieces of two creatures that overlap
// become contacts the physics keeps and works at every step, and a crowd
// added at one point gives every piece a contact with every other one's:
// the step's cost, and the world's memory, grow with the square of the
// crowd's pieces. A creature that would overlap another is moved, whole, to
// the nearest spot around where it was put that is clear of the others.
#include <box2d/box2d.h>

#include <cmath>
#include <numbers>
#include <unordered_set>
#include <vector>

#include "app/Log.h"
#include "body/dish/DishEngine.h"
#include "body/limbs/BranchPhysics.h"
#include "body/physics/BodyTag.h"

namespace {
constexpr float kPlacementRoomUnit = 50.0f;  // pixels per room unit
// Rings searched around the spot asked for, each half the creature's size
// further out. Past them the creature stays where it was put.
constexpr int kMostRings = 48;

// The box around a creature's pieces; false when it has none.
bool PiecesBox(ICreature& creature, b2AABB& box) {
  bool any = false;
  for (int i = 0, n = creature.BranchCount(); i < n; ++i) {
    const BranchPhysics* branch = creature.BranchAt(i);
    if (branch == nullptr || branch->body == nullptr) continue;
    const b2Transform& at = branch->body->GetTransform();
    for (const b2Fixture* f = branch->body->GetFixtureList(); f != nullptr; f = f->GetNext()) {
      if (f->IsSensor()) continue;
      for (int c = 0; c < f->GetShape()->GetChildCount(); ++c) {
        b2AABB piece;
        f->GetShape()->ComputeAABB(&piece, at, c);
        if (any) {
          box.Combine(piece);
        } else {
          box = piece;
          any = true;
        }
      }
    }
  }
  return any;
}

bool BoxesOverlap(const b2AABB& a, const b2AABB& b, const b2Vec2& shift) {
  return a.lowerBound.x + shift.x < b.upperBound.x && b.lowerBound.x < a.upperBound.x + shift.x &&
         a.lowerBound.y + shift.y < b.upperBound.y && b.lowerBound.y < a.upperBound.y + shift.y;
}

// Whether any solid piece of the creature touches a piece of another
// creature it would collide with, found through the world's broad phase.
class OverlapQuery : public b2QueryCallback {
 public:
  explicit OverlapQuery(const std::unordered_set<const BranchPhysics*>& others) : others_(others) {}

  bool Overlaps(b2World& world, ICreature& creature) {
    for (int i = 0, n = creature.BranchCount(); i < n && !found_; ++i) {
      const BranchPhysics* branch = creature.BranchAt(i);
      if (branch == nullptr || branch->body == nullptr) continue;
      for (b2Fixture* f = branch->body->GetFixtureList(); f != nullptr && !found_; f = f->GetNext()) {
        if (f->IsSensor()) continue;
        for (int c = 0; c < f->GetShape()->GetChildCount() && !found_; ++c) {
          mine_ = f;
          child_ = c;
          b2AABB box;
          f->GetShape()->ComputeAABB(&box, f->GetBody()->GetTransform(), c);
          world.QueryAABB(this, box);
        }
      }
    }
    return found_;
  }

  bool ReportFixture(b2Fixture* other) override {
    if (other->IsSensor() || others_.count(BodyBranch(other->GetBody())) == 0) return true;
    if (!filter_.ShouldCollide(mine_, other)) return true;
    for (int c = 0; c < other->GetShape()->GetChildCount(); ++c) {
      if (b2TestOverlap(mine_->GetShape(), child_, other->GetShape(), c, mine_->GetBody()->GetTransform(),
                        other->GetBody()->GetTransform())) {
        found_ = true;
        return false;
      }
    }
    return true;
  }

 private:
  const std::unordered_set<const BranchPhysics*>& others_;
  b2ContactFilter filter_;  // the world's own: the dish sets none
  b2Fixture* mine_ = nullptr;
  int child_ = 0;
  bool found_ = false;
};
}  // namespace

void DishEngine::MoveClearOfOthers(ICreature& creature) {
  if (!physics || !physics->world) return;
  b2AABB own;
  if (!PiecesBox(creature, own)) return;
  std::unordered_set<const BranchPhysics*> others;
  std::vector<b2AABB> boxes;
  for (const auto& held : creatures) {
    if (held.get() == &creature || held->IsDestroyed()) continue;
    b2AABB box;
    if (!PiecesBox(*held, box) || !box.IsValid()) continue;
    boxes.push_back(box);
    for (int i = 0, n = held->BranchCount(); i < n; ++i) others.insert(held->BranchAt(i));
  }
  // Nothing there: a creature put where there is room stays exactly there.
  if (boxes.empty() || !OverlapQuery(others).Overlaps(*physics->world, creature)) return;

  // The spots tried clear the others' boxes, not only their pieces: one
  // test per creature near, whatever its pieces.
  const b2Vec2 extent = own.upperBound - own.lowerBound;
  const float step = std::max(1.0f, 0.5f * std::max(extent.x, extent.y));
  const b2Vec2 centre = own.GetCenter();
  const Vector2 roomSize = room_ != nullptr ? room_->Size().ScaledCopy(kPlacementRoomUnit) : Vector2();
  auto inRoom = [&](const b2Vec2& p) { return p.x >= 0.0f && p.y >= 0.0f && p.x <= roomSize.x && p.y <= roomSize.y; };
  // Within the room when it was put there; a spot outside is kept in case
  // the room has none.
  const bool bounded = room_ != nullptr && inRoom(centre);
  bool haveOutside = false;
  b2Vec2 outside(0.0f, 0.0f);
  auto clear = [&](const b2Vec2& shift) {
    for (const b2AABB& box : boxes) {
      if (BoxesOverlap(own, box, shift)) return false;
    }
    return true;
  };
  for (int ring = 1; ring <= kMostRings; ++ring) {
    const float radius = step * static_cast<float>(ring);
    const int spots = std::max(6, static_cast<int>(std::ceil(2.0f * std::numbers::pi_v<float> * ring)));
    for (int s = 0; s < spots; ++s) {
      const float turn = 2.0f * std::numbers::pi_v<float> * static_cast<float>(s) / static_cast<float>(spots);
      const b2Vec2 shift(radius * std::cos(turn), radius * std::sin(turn));
      if (!clear(shift)) continue;
      if (!bounded || inRoom(centre + shift)) {
        MoveCreatureBy(creature, shift);
        return;
      }
      if (!haveOutside) {
        haveOutside = true;
        outside = shift;
      }
    }
  }
  if (haveOutside) {
    MoveCreatureBy(creature, outside);
    return;
  }
  Log("creature '" + creature.Name() + "' was put over others, with no clear spot near: it stays there");
}

void DishEngine::MoveCreatureBy(ICreature& creature, const b2Vec2& shift) {
  for (int i = 0, n = creature.BranchCount(); i < n; ++i) {
    BranchPhysics* branch = creature.BranchAt(i);
    if (branch == nullptr || branch->body == nullptr) continue;
    branch->body->SetTransform(branch->body->GetPosition() + shift, branch->body->GetAngle());
  }
}
