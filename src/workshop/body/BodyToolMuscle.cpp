/*
 * Builds a muscle on the player creature by joining marks on different branches, either in one
 * held drag or by separate clicks. Update first drops stale pointers, then collects the marks that
 * may be joined, picks the one under the mouse, decides whether the muscle is finished, and last
 * hands a new mark to CrossMark. The first mark crossed becomes the start and the next one adds a
 * motor unit between the two, so the start mark, the crossed marks and the open muscle carry the
 * gesture from update to update. Drawing reads that same state.
 */
#include "workshop/body/BodyToolMuscle.h"

#include <algorithm>

#include "body/limbs/Branch.h"
#include "body/Creature.h"
#include "body/muscles/Muscle.h"
#include "geometry/VectorDistances.h"
#include "gui/ZelCanvas.h"
#include "render/DrawPrimitives.h"
#include "workshop/body/BodyWindow.h"
#include "workshop/body/BodyWindowHost.h"

namespace {
constexpr int kDiamond = 4;  // segments: every circle of the marks is a diamond
const ZelColor kMuscleMarkColour(0.9f, 0.2f, 0.2f);

bool Listed(const std::vector<MarkRef>& marks, const MarkRef& mark) {
  return std::find(marks.begin(), marks.end(), mark) != marks.end();
}

Vector2 MouseOnMain(ZelCanvas& canvas) {
  const Vec2f m = canvas.MouseOnLayer("main");
  return Vector2(m.x, m.y);
}
}  // namespace

// Forgets the gesture but leaves the muscle itself on the creature, as currentMuscle is just a
// pointer to it. The armed flag survives; Update clears it at the next press made without a start
// mark.
void BodyToolMuscle::Deactivate() {
  startMark = {};
  hoverMark = {};
  currentMuscle = nullptr;
  startBranch = nullptr;
  crossedMarks.clear();
}

bool BodyToolMuscle::HoldsOpenMuscle() const {
  const Creature* creature = GetPlayerCreature();
  return currentMuscle != nullptr && creature != nullptr && Holds(creature->muscles, currentMuscle);
}

// Gives nothing when the branch has left the creature, has no body, the index is out of range or
// the mark has no local point. The membership test must come first, because the branch pointer may
// be stale and is dereferenced right after it.
std::optional<Vector2> BodyToolMuscle::MarkWorld(const MarkRef& mark) const {
  if (!IsBranchOf(GetPlayerCreature(), mark.branch) || mark.branch->body == nullptr) return std::nullopt;
  const auto& marks = mark.branch->MuscleMarks();
  if (mark.index < 0 || mark.index >= static_cast<int>(marks.size()) || !marks[mark.index].local) return std::nullopt;
  return BodyPointToWorld(mark.branch->body, *marks[mark.index].local);
}

// Runs before Update checks whether the tool is current, so pointers are dropped even while
// another tool is in hand. Losing the start ends the whole gesture; losing another crossed mark or
// the hovered one drops just that mark.
void BodyToolMuscle::Revalidate() {
  Creature* creature = GetPlayerCreature();
  if (currentMuscle != nullptr && (creature == nullptr || !Holds(creature->muscles, currentMuscle)))
    currentMuscle = nullptr;
  if ((startMark && !MarkWorld(startMark)) || (startBranch != nullptr && !IsBranchOf(creature, startBranch))) {
    Deactivate();
  }
  std::erase_if(crossedMarks, [this](const MarkRef& mark) { return !MarkWorld(mark); });
  if (hoverMark && !MarkWorld(hoverMark)) hoverMark = {};
}

// Needs a player creature, which Update checks first. It must run after a right-click has cleared
// the start, so that the marks of the former start branch are offered again.
void BodyToolMuscle::CollectCandidates() {
  candidateMarks.clear();
  Creature* creature = GetPlayerCreature();
  for (Branch* b : creature->branches) {
    // A unit never joins two marks of one branch.
    if (startMark && (b == startMark.branch || b == startBranch)) continue;
    for (int i = 0; i < static_cast<int>(b->MuscleMarks().size()); ++i) candidateMarks.push_back({b, i});
  }
}

void BodyToolMuscle::Update(ZelCanvas& canvas) {
  Revalidate();
  Creature* creature = GetPlayerCreature();
  if (!IsCurrent() || creature == nullptr) return;
  BodyWindow& window = GetBodyWindow();
  const Vector2 m = MouseOnMain(canvas);
  const bool busy = Input().Busy();
  const bool leftPressed = !busy && Input().LeftPressed();
  const bool leftDown = !busy && Input().LeftDown();
  const bool leftReleased = !busy && Input().LeftReleased();

  if (startMark) window.Host().HoldCameraGrab();
  if (!busy && (Input().RightPressed() || Input().DeleteHit())) {
    // The chain breaks; later marks still feed the same muscle.
    startMark = {};
    startBranch = nullptr;
  }
  if (!startMark && leftPressed) armed = false;

  CollectCandidates();
  hoverMark = {};
  float nearest = 0.0f;
  for (const MarkRef& mark : candidateMarks) {
    const float d = Vector2::DistanceBetween(*MarkWorld(mark), m);
    if (d <= kMarkReach && (!hoverMark || d < nearest)) {
      hoverMark = mark;
      nearest = d;
    }
  }
  const bool nearStart = startMark && Vector2::DistanceBetween(*MarkWorld(startMark), m) <= kMarkReach;

  bool end = false;
  // Releasing within reach of the start switches from dragging to clicking. Press and release on A
  // arms the tool, and a later press on B joins them; a drag from A released at B also stays open,
  // since B is the start by then.
  if (leftReleased && startMark && nearStart && !armed) armed = true;
  if (armed) {
    end = (Input().LeftPressed() || Input().RightPressed()) && !hoverMark && !nearStart;
  } else {
    // Reads the button itself rather than leftDown, which turns false while input is busy and
    // would end a drag that is still held.
    end = !Input().LeftDown() && startMark;
  }
  if (end) {
    // The whole muscle is one undo step.
    if (currentMuscle != nullptr) MarkChanged();
    Deactivate();
  }

  // A crossed mark is not taken twice in one gesture, so resting on it with the button down adds
  // nothing.
  if ((leftPressed || (startMark && leftDown)) && hoverMark && !Listed(crossedMarks, hoverMark)) CrossMark();
}

void BodyToolMuscle::CrossMark() {
  Creature* creature = GetPlayerCreature();
  crossedMarks.push_back(hoverMark);
  if (startBranch != nullptr) {
    const Branch& a = *startMark.branch;
    const Branch& b = *hoverMark.branch;
    const Vector2 anchorA = *a.MuscleMarks()[startMark.index].local;
    const Vector2 anchorB = *b.MuscleMarks()[hoverMark.index].local;
    if (currentMuscle != nullptr) {
      if (auto* muscle = dynamic_cast<Muscle*>(currentMuscle))
        muscle->AddMotorUnit(a.body, b.body, ToB2Vec2(anchorA), ToB2Vec2(anchorB));
    } else {
      // None while the creature has no living base: the next crossing tries again.
      currentMuscle = creature->AddMuscle(a.body, b.body, anchorA, anchorB);
    }
    startBranch = nullptr;
    startMark = {};
    GetBodyWindow().PlayPlaceSound();
    if (!Input().LeftDown() || Input().Busy()) return;
  }
  // The mark just reached starts the next unit while the button is down: dragging over A, B and C
  // gives the units A-B and B-C.
  startBranch = hoverMark.branch;
  startMark = hoverMark;
}

void BodyToolMuscle::Draw(ZelCanvas& canvas) {
  if (!IsCurrent() || GetPlayerCreature() == nullptr) return;
  DrawLayer* main = canvas.FindLayer("main");
  if (main == nullptr) return;
  if (const std::optional<Vector2> from = startMark ? MarkWorld(startMark) : std::nullopt) {
    const Vec2f to = canvas.MouseOnLayerObject(main);
    main->SetColor(1.0f, 1.0f, 1.0f, 1.0f);
    main->DrawTexturedLine(from->x, from->y, to.x, to.y, 5.0f);
    // The narrower red line goes over the white one, which stays visible as an edge.
    main->SetColor(0.6f, 0.0f, 0.1f, 1.0f);
    main->DrawTexturedLine(from->x, from->y, to.x, to.y, 3.0f);
  }
  DrawMarks(canvas);
}

void BodyToolMuscle::DrawMarks(ZelCanvas& canvas) {
  DrawLayer* main = canvas.FindLayer("main");
  Creature* creature = GetPlayerCreature();
  if (main == nullptr || creature == nullptr) return;
  const Vector2 m = MouseOnMain(canvas);
  const float p = (GetBodyWindow().Pulses().pulseFast + 1.0f) / 2.0f;
  const float inner = 0.8f + 0.2f * p;
  for (Branch* b : creature->branches) {
    for (int i = 0; i < static_cast<int>(b->MuscleMarks().size()); ++i) {
      const MarkRef mark{b, i};
      const std::optional<Vector2> at = MarkWorld(mark);
      if (!at) continue;
      const bool crossed = Listed(crossedMarks, mark);
      // Uncrossed marks on the start's branch are not candidates, so they get no ring, just a dot
      // with a black rim.
      const bool candidate = Listed(candidateMarks, mark) || mark == startMark;
      bool highlighted = false;
      float r = 0.0f;
      if (crossed) {
        r = (1.0f - p) * 0.5f + 3.0f;
        highlighted = true;
      } else if (candidate) {
        r = p + 2.5f + (crossedMarks.empty() ? 0.0f : 1.0f);
        const bool emphasised = mark == hoverMark || mark == startMark;
        float outer = 4.5f;
        if (emphasised) {
          outer = 6.0f;
          r += 0.5f * p;
        }
        // Marks swell as the mouse comes within 20 units: at distance 10, f is 0.5, which adds 1
        // to r and 1.5 to outer.
        const float f = 1.0f - FastDistance(*at, m) / 20.0f;
        if (f > 0.0f) {
          outer += 3.0f * f;
          r += 2.0f * f;
        }
        if (emphasised) {
          main->SetColor(1.0f, 1.0f, 1.0f, 1.0f);
          DrawCircle(*main, kDiamond, at->x, at->y, outer, 0.0f, 1.0f);
          main->SetAlpha(0.4f);
          DrawFilledCircle(*main, kDiamond, at->x, at->y, outer, 0.0f);
        }
        highlighted = true;
      }
      if (highlighted) {
        SetDrawColor(*main, kMuscleMarkColour);
        DrawCircle(*main, kDiamond, at->x, at->y, r + 1.0f, 0.0f, 1.0f);
        const float shade = crossed ? 1.0f : 0.1f;
        main->SetColor(shade, shade, shade, 1.0f);
        DrawCircle(*main, kDiamond, at->x, at->y, r, 0.0f, 1.0f);
        main->SetAlpha(0.5f);
        DrawFilledCircle(*main, kDiamond, at->x, at->y, r, 0.0f);
      }
      const float base = highlighted ? 1.0f : 0.0f;
      main->SetColor(base, base, base, 1.0f);
      DrawFilledCircle(*main, kDiamond, at->x, at->y, inner + 0.25f, 0.0f);
      SetDrawColor(*main, kMuscleMarkColour);
      DrawFilledCircle(*main, kDiamond, at->x, at->y, inner, 0.0f);
    }
  }
}

void BodyToolMuscle::DrawActive(ZelCanvas& canvas, int x, int y, bool mirrored) {
  DrawLayer* hud = canvas.FindLayer("hud");
  if (mirrored || hud == nullptr) return;
  const float p = (GetBodyWindow().Pulses().pulseFast + 1.0f) / 2.0f;
  float dot = 2.0f + 2.0f * p;
  // With p at 0 over a mark the ring is 20 + 1 + 5 = 26, and holding the button halves it to 13.
  float ring = 20.0f + (1.0f - p) + (hoverMark ? 5.0f * (1.0f - p) : 0.0f);
  if (Input().LeftDown()) {
    ring *= 0.5f;
    dot = 3.0f;
  }
  const float fx = static_cast<float>(x);
  const float fy = static_cast<float>(y);
  const float edge = hoverMark ? 1.0f : 0.0f;
  hud->SetColor(edge, edge, edge, 1.0f);
  DrawCircle(*hud, kDiamond, fx, fy, ring + 3.0f, 0.0f, 2.0f);
  SetDrawColor(*hud, kMuscleMarkColour);
  DrawCircle(*hud, kDiamond, fx, fy, ring, 0.0f, 2.0f);
  hud->SetColor(edge, edge, edge, 1.0f);
  DrawFilledCircle(*hud, kDiamond, fx, fy, dot + 2.0f, 0.0f);
  SetDrawColor(*hud, kMuscleMarkColour);
  DrawFilledCircle(*hud, kDiamond, fx, fy, dot, 0.0f);
}
