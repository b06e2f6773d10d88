#include "body/organs/OrganSight.h"

#include <algorithm>
#include <bit>
#include <cmath>
#include <limits>

#include "body/physics/BodyTag.h"
#include "body/limbs/Branch.h"
#include "body/dish/DishItem.h"
#include "body/physics/PhysicsEngine.h"
#include "brain/Choice.h"
#include "render/sprites/PolySprite.h"

namespace {
constexpr int kSeesAll = 0xFFC203;
constexpr int kSeesRock = 0xFF5C05;
constexpr int kSeesBiology = 0x96FF05;
}  // namespace

bool EyeRayCastCallback::MaySee(const b2Fixture* fixture) const {
  if (fixture->IsSensor()) return false;
  const b2Body* body = fixture->GetBody();
  switch (BodyKindOf(body)) {
    case BodyKind::Branch: {
      if (!seesLife) return false;
      BranchPhysics* physics = BodyBranch(body);
      const Branch* branch = physics != nullptr ? physics->AsBranch() : nullptr;
      return branch == nullptr || branch->creature != creature;
    }
    case BodyKind::Item: {
      const DishItem* item = BodyItem(body);
      bool living = item->kind >= 1 && item->kind <= 4;
      bool rocky = item->kind == 0 || item->kind == 5;
      return !(living && !seesLife) && !(rocky && !seesRock);
    }
    default: return seesRock;
  }
}

float EyeRayCastCallback::ReportFixture(b2Fixture* fixture, const b2Vec2&, const b2Vec2&, float hit) {
  if (!MaySee(fixture)) return -1.0f;
  return ReportSeeable(fixture, hit);
}

namespace {
// The fixtures the eye may see whose broad-phase boxes touch the fan's box.
// Every fixture a ray of the fan can hit is among them, so each ray is tested
// against these alone instead of walking the broad phase, whose size grows
// with the room. Past kMaxNear fixtures or kMaxBoxes shape boxes (or a
// shape of many children) the rays go through the world as before.
class EyeViewQuery final : public b2QueryCallback {
 public:
  static constexpr int kMaxNear = 256;
  static constexpr int kMaxChildren = 4;
  static constexpr int kMaxBoxes = 256;

  explicit EyeViewQuery(const EyeRayCastCallback& eye) : eye_(eye) {}
  bool ReportFixture(b2Fixture* fixture) override {
    if (!eye_.MaySee(fixture)) return true;
    // A shape of several children is reported once per child's box.
    const int children = fixture->GetShape()->GetChildCount();
    if (children > 1) {
      for (int i = 0; i < count; ++i) {
        if (near[i] == fixture) return true;
      }
    }
    if (count == kMaxNear || children > kMaxChildren || boxes + children > kMaxBoxes) {
      overflow = true;
      return false;
    }
    near[count++] = fixture;
    boxes += children;
    return true;
  }
  bool Found() const { return overflow || count > 0; }

  b2Fixture* near[kMaxNear];  // the first count are set
  int count = 0;
  int boxes = 0;  // their children
  bool overflow = false;

 private:
  const EyeRayCastCallback& eye_;
};

// The broad phase's leaves for the fan's box, handed to the eye's query and
// kept in the memo.
class ViewRecorder {
 public:
  ViewRecorder(const b2BroadPhase& broadPhase, EyeViewQuery& query, OrganSight::ViewMemo& memo)
      : broadPhase_(broadPhase), query_(query), memo_(memo) {}
  // The tree's walk reports proxies.
  bool QueryCallback(int32 proxyId) {
    return See(static_cast<const b2FixtureProxy*>(broadPhase_.GetUserData(proxyId))->fixture);
  }
  bool See(b2Fixture* fixture) {
    if (memo_.count < OrganSight::ViewMemo::kMaxLeaves) memo_.leaves[memo_.count] = fixture;
    ++memo_.count;
    if (query_.ReportFixture(fixture)) return true;
    stopped = true;
    return false;
  }
  bool stopped = false;  // the walk ended early: the leaves kept are not all

 private:
  const b2BroadPhase& broadPhase_;
  EyeViewQuery& query_;
  OrganSight::ViewMemo& memo_;
};

bool SameBox(const b2AABB& a, const b2AABB& b) {
  return a.lowerBound.x == b.lowerBound.x && a.lowerBound.y == b.lowerBound.y && a.upperBound.x == b.upperBound.x &&
         a.upperBound.y == b.upperBound.y;
}

// Slack around a shape's box for the ray's quick test: the box holds the
// shape, and a ray that hits the shape passes well inside the widened box
// whatever the rounding (a unit, more far from the origin).
constexpr float kShapeBoxSlack = 1.0f;
constexpr float kShapeBoxRelativeSlack = 1e-5f;

// The near fixtures' shape boxes, widened for the rays' quick tests (a
// shape whose widened box a ray cannot reach cannot be hit by it), nearest
// the eye first: worked out once for the fan rather than once a ray.
struct NearBoxes {
  struct Entry {
    b2Vec2 centre;
    b2Vec2 half;
    float reach;  // no point of the box lies nearer the eye
    b2Fixture* fixture;
    int child;
  };
  void Fill(const EyeViewQuery& view, const b2Vec2& eye) {
    count = 0;
    for (int i = 0; i < view.count; ++i) {
      b2Fixture* fixture = view.near[i];
      const int children = fixture->GetShape()->GetChildCount();
      for (int child = 0; child < children; ++child) {
        const b2AABB& box = fixture->GetAABB(child);
        const b2Vec2 centre = box.GetCenter();
        const float margin =
            std::max(kShapeBoxSlack, kShapeBoxRelativeSlack * std::max(std::fabs(centre.x), std::fabs(centre.y)));
        const b2Vec2 half = box.GetExtents() + b2Vec2(margin, margin);
        float reach = (centre - eye).Length() - (half.x + half.y);
        if (std::isnan(reach)) reach = -std::numeric_limits<float>::infinity();  // tried by every ray, as before
        entries[count++] = {centre, half, reach, fixture, child};
      }
    }
    std::sort(entries, entries + count, [](const Entry& a, const Entry& b) { return a.reach < b.reach; });
  }
  int count = 0;
  Entry entries[EyeViewQuery::kMaxBoxes];  // the first count are set
};

// The ray against the near fixtures, reporting each hit to the callback as
// the world's cast would (in another order: the nearest hit comes out the
// same, each shape's fraction not depending on the order). In a crowd most
// near shapes lie off the ray or past its nearest hit and are not cast
// against (the boxes' margins far exceed the rounding of these tests).
void CastAmong(const NearBoxes& near, EyeRayCastCallback& callback, const b2Vec2& from, const b2Vec2& to) {
  b2RayCastInput input;
  input.p1 = from;
  input.p2 = to;
  input.maxFraction = 1.0f;
  b2Vec2 along = to - from;
  const float length = along.Normalize();
  const b2Vec2 across = b2Cross(1.0f, along);
  const b2Vec2 acrossAbs = b2Abs(across);
  b2Vec2 low = b2Min(from, to);
  b2Vec2 high = b2Max(from, to);
  float farthest = length;  // no hit lies beyond
  for (int i = 0; i < near.count; ++i) {
    const NearBoxes::Entry& box = near.entries[i];
    if (box.reach > farthest) return;  // nor does any box after it
    const b2Vec2& centre = box.centre;
    const b2Vec2& half = box.half;
    if (centre.x + half.x < low.x || centre.x - half.x > high.x || centre.y + half.y < low.y ||
        centre.y - half.y > high.y) {
      continue;
    }
    // The line's distance from the box centre beyond the box's reach across it.
    if (std::fabs(b2Dot(across, from - centre)) - b2Dot(acrossAbs, half) > 0.0f) continue;
    b2RayCastOutput output;
    if (!box.fixture->RayCast(&output, input, box.child)) continue;
    // The near fixtures are all seeable: the view's query asked.
    const float clip = callback.ReportSeeable(box.fixture, output.fraction);
    if (clip == 0.0f) return;
    if (clip > 0.0f && clip < input.maxFraction) {
      input.maxFraction = clip;
      const b2Vec2 end = from + clip * (to - from);
      low = b2Min(from, end);
      high = b2Max(from, end);
      farthest = clip * length;
    }
  }
}

// The fixtures near the fan for the eye's query: those kept from the last
// look when the box and the tree are as they were, else the world's sight
// index or a walk down its tree (kept when it went to the end and its
// leaves fit).
void LookAround(const b2World& world, SightIndex& index, const b2AABB& view, EyeViewQuery& query,
                OrganSight::ViewMemo& memo) {
  const SightIndex::TreeCounts counts = SightIndex::CountsOf(world);
  if (memo.world == &world && memo.insertions == counts.insertions && memo.nodes == counts.nodes &&
      SameBox(memo.box, view)) {
    for (int i = 0; i < memo.count; ++i) {
      if (!query.ReportFixture(memo.leaves[i])) return;
    }
    return;
  }
  memo.world = nullptr;
  memo.count = 0;
  const b2BroadPhase& broadPhase = world.GetContactManager().m_broadPhase;
  ViewRecorder recorder(broadPhase, query, memo);
  if (!index.Query(world, view, [&recorder](b2Fixture* fixture) { return recorder.See(fixture); })) {
    broadPhase.Query(&recorder, view);
  }
  if (recorder.stopped || memo.count > OrganSight::ViewMemo::kMaxLeaves) return;
  memo.world = &world;
  memo.box = view;
  memo.insertions = counts.insertions;
  memo.nodes = counts.nodes;
}

// Slack around the fan's box, far beyond the library's rounding of each
// ray's own box: at least a unit, more far from the origin.
constexpr float kViewBoxSlack = 1.0f;
constexpr float kViewBoxRelativeSlack = 1e-5f;

// Degrees from the branch angle of ray i of n over the arc.
float RayOffset(size_t i, size_t n, float arc) {
  const float half = std::floor(static_cast<float>(n) * 0.5f);
  return (static_cast<float>(i) - half) / static_cast<float>(n) * arc;
}

b2Vec2 RayEndAt(const b2Vec2& from, float angle, float offset, float range) {
  const float theta = (angle + offset) * BranchAngles::kDegToRad;
  return from + range * b2Vec2(std::cos(theta), std::sin(theta));
}
}  // namespace

OrganSight::OrganSight() {
  hasCell = true;
  somaScript = "soma_sensory_eye.mc";
}

void OrganSight::RebuildRays() {
  size_t n = static_cast<size_t>(std::max(rayCount, 0));
  manyEnds_.assign(n > FanMemo::kMaxRays ? n : 0, b2Vec2(0.0f, 0.0f));
  rayFractions.assign(n, 1.0f);
  rayOffsets.resize(n);
  raysArc_ = arc;
  for (size_t i = 0; i < n; ++i) rayOffsets[i] = RayOffset(i, n, arc);
}

b2Vec2 OrganSight::RayEnd(size_t i) const { return RayEndAt(lookFrom_, lookAngle_, rayOffsets[i], lookRange_); }

void OrganSight::UpdateOptions() { ApplyOptions(GetSliderValue("arc", 60.0f), GetOption("sees", "all")); }

void OrganSight::ApplyOptions(float newArc, std::string_view sees) {
  if (newArc != arc) {
    arc = newArc;
    RebuildRays();
  }
  if (sees == "all") {
    seesColour.SetHex(kSeesAll);
  } else if (sees == "rock") {
    seesColour.SetHex(kSeesRock);
  } else if (sees == "biology") {
    seesColour.SetHex(kSeesBiology);
  }
}

void OrganSight::CreateEffects() {
  RebuildRays();
  auto sprite = std::make_unique<PolySprite>();
  sprite->SetTriangles(std::vector<float>(static_cast<size_t>(std::max(rayCount, 0) + 1) * 2, 0.0f), {});
  sprite->alwaysDraw = true;
  seesColour = ZelColor::NewHex(kSeesAll);
  seesColour.alpha = 0.25f;
  idleColour = ZelColor(0.5f, 0.5f, 0.5f, 0.25f);
  sprite->color = idleColour;
  cone = sprite.get();
  sprites.Add(std::move(sprite));
}

const OrganSight::ViewOptions& OrganSight::FindViewOptions() {
  const Biobit* soma = hasCell ? cell : nullptr;
  const uint64_t edits = OptionEdits();
  ViewOptions& found = viewOptions_;
  if (found.kept && found.soma == soma && found.edits == edits) return found;
  static constexpr std::string_view kLabels[] = {"range", "touchy", "sees", "arc"};
  Choice* options[4];
  FindOptions(kLabels, options, 4);
  found.range = dynamic_cast<const ChoiceSlider*>(options[0]);
  found.touchy = dynamic_cast<const ChoiceVariant*>(options[1]);
  found.sees = dynamic_cast<const ChoiceVariant*>(options[2]);
  found.arc = dynamic_cast<const ChoiceSlider*>(options[3]);
  found.soma = soma;
  found.edits = edits;
  found.kept = true;
  return found;
}

void OrganSight::Act() {
  const ViewOptions& options = FindViewOptions();
  const ChoiceSlider* rangeSlider = options.range;
  const ChoiceSlider* arcSlider = options.arc;
  float range = (rangeSlider != nullptr ? rangeSlider->value : 1.0f) * baseRange;
  const std::string_view touchy = options.touchy != nullptr ? options.touchy->SelectedName() : "normal";
  const std::string_view sees = options.sees != nullptr ? options.sees->SelectedName() : "all";
  float weight = 2.0f;
  if (touchy == "high") weight = 4.0f;
  if (touchy == "low") weight *= 0.5f;
  ApplyOptions(arcSlider != nullptr ? arcSlider->value : 60.0f, sees);
  Branch* eye = FirstBranch();
  PhysicsEngine* physics = GetPhysicsEngine();
  if (eye != nullptr && eye->IsAlive() && physics != nullptr && physics->world) {
    b2Vec2 p = eye->body->GetPosition();
    // Box2D asserts on a ray of no length: such a ray sees nothing.
    bool castable = range > 0.0f && std::isfinite(range) && std::isfinite(arc);
    float eyeAngle = eye->GetAngleDegrees();
    EyeRayCastCallback filter;
    filter.seesLife = sees != "rock";
    filter.seesRock = sees != "biology";
    filter.creature = eye->creature;
    lookFrom_ = p;
    lookAngle_ = eyeAngle;
    lookRange_ = range;
    const size_t rays = rayFractions.size();
    b2Vec2* rayEnds = fanMemo_.ends;
    if (rays > FanMemo::kMaxRays) {
      if (manyEnds_.size() < rays) manyEnds_.resize(rays);
      rayEnds = manyEnds_.data();
    }
    // Compared as bits: equal bits give equal ends, where a zero's sign or a
    // number that is none would fool a comparison of values.
    const uint32_t key[5] = {std::bit_cast<uint32_t>(p.x), std::bit_cast<uint32_t>(p.y),
                             std::bit_cast<uint32_t>(eyeAngle), std::bit_cast<uint32_t>(range),
                             std::bit_cast<uint32_t>(raysArc_)};
    b2AABB view;
    if (fanMemo_.kept && fanMemo_.rays == rays && std::equal(key, key + 5, fanMemo_.key)) {
      view = fanMemo_.view;
    } else {
      view.lowerBound = view.upperBound = p;
      // Each ray's offset worked out again as RebuildRays did, rather than
      // read from rayOffsets: one line fewer a look.
      for (size_t i = 0; i < rays; ++i) {
        rayEnds[i] = RayEndAt(p, eyeAngle, RayOffset(i, rays, raysArc_), range);
        view.lowerBound = b2Min(view.lowerBound, rayEnds[i]);
        view.upperBound = b2Max(view.upperBound, rayEnds[i]);
      }
      fanMemo_.kept = rays <= FanMemo::kMaxRays;
      std::copy(key, key + 5, fanMemo_.key);
      fanMemo_.rays = rays;
      fanMemo_.view = view;
    }
    // One box query for the fan: a ray through a crowd walks the whole
    // broad phase, and mostly there is nothing to see but the eye's own body.
    EyeViewQuery query(filter);
    if (castable && !rayFractions.empty()) {
      const float extent = std::max({std::fabs(view.lowerBound.x), std::fabs(view.lowerBound.y),
                                     std::fabs(view.upperBound.x), std::fabs(view.upperBound.y)});
      const float margin = std::max(kViewBoxSlack, extent * kViewBoxRelativeSlack);
      const b2Vec2 slack(margin, margin);
      view.lowerBound -= slack;
      view.upperBound += slack;
      LookAround(*physics->world, physics->sightIndex, view, query, viewMemo_);
      castable = query.Found();
    }
    NearBoxes near;
    if (castable && !query.overflow) near.Fill(query, p);
    for (size_t i = 0; i < rayFractions.size(); ++i) {
      EyeRayCastCallback callback = filter;
      if (castable && (rayEnds[i] - p).LengthSquared() > 0.0f) {
        if (query.overflow) {
          physics->world->RayCast(&callback, p, rayEnds[i]);
        } else {
          CastAmong(near, callback, p, rayEnds[i]);
        }
      }
      if (callback.hitFixture != nullptr) {
        rayFractions[i] = callback.fraction;
        level += (1.0f - callback.fraction) * weight;
      } else {
        rayFractions[i] = 1.0f;
      }
    }
  }
  level = rayFractions.empty() ? 0.0f : std::clamp(level / static_cast<float>(rayFractions.size()), 0.0f, 1.0f);
  StimulateFraction(level);
}

void OrganSight::UpdateGraphics(DrawLayer*) {
  if (cone == nullptr) return;
  Branch* eye = FirstBranch();
  if (eye == nullptr || !eye->IsAlive() || eye->Parent() == nullptr || !eye->Parent()->IsAlive()) {
    cone->color.alpha = 0.0f;
    return;
  }
  ZelColor target;
  target.rgb = Vector3::Lerp(idleColour.rgb, seesColour.rgb, level);
  cone->color.Approach(target, 0.075f, OrganFrameFactor(dish));
  b2Vec2 p = eye->body->GetPosition();
  float range = GetSliderValue("range", 1.0f) * baseRange;
  UpdateOptions();
  size_t n = rayFractions.size();
  coneVertices_.resize((n + 1) * 2);
  float eyeAngle = eye->GetAngleDegrees();
  for (size_t i = 0; i < n; ++i) {
    float length = rayFractions[i] * range;
    if (length == 0.0f) length = range;
    float theta = (eyeAngle + rayOffsets[i]) * BranchAngles::kDegToRad;
    coneVertices_[2 * i] = p.x + length * std::cos(theta);
    coneVertices_[2 * i + 1] = p.y + length * std::sin(theta);
  }
  coneVertices_[2 * n] = p.x;
  coneVertices_[2 * n + 1] = p.y;
  if (!coneBuilt || cone->baseVerts.size() != coneVertices_.size()) {
    // A fan from the apex: the rays keep their order, so later frames only
    // move the vertices.
    std::vector<int32_t> fan;
    for (size_t i = 0; i + 1 < n; ++i) {
      fan.insert(fan.end(), {static_cast<int32_t>(n), static_cast<int32_t>(i), static_cast<int32_t>(i + 1)});
    }
    cone->SetTriangles(coneVertices_, fan);
    coneBuilt = true;
    return;
  }
  for (size_t k = 0; k < coneVertices_.size(); ++k) {
    cone->baseVerts[k] = coneVertices_[k] * cone->scale;
    cone->verts[k] = cone->baseVerts[k];
  }
}
