/*
 * Builds and maintains the rigid parts of a creature, each a tree node tied to one Box2D body.
 * BranchPoly::Create makes the body, turns each usable polygon into a fixture, gives the fixtures
 * sprites, then places the branch and sets its health and area. SetParent links branches and
 * records the pose against the parent, and UpdateHullDrag uses the same links to find hull edges
 * covered by neighbours. Destroy drops the sprites before the body, because they point at its
 * fixtures. Making, moving or destroying a body must wait until the Box2D step is over, since the
 * world is locked during it.
 */
#include "body/limbs/Branch.h"

#include <algorithm>
#include <climits>
#include <cmath>

#include <box2d/b2_distance.h>

#include "app/Log.h"
#include "body/physics/BodyTag.h"
#include "body/Creature.h"
#include "body/dish/DishEngine.h"
#include "geometry/VectorDistances.h"
#include "platform/Random.h"
#include "render/sprites/CircleSprite.h"
#include "render/sprites/PolySprite.h"
#include "render/ZelLight.h"

namespace BranchAngles {
// Wraps by remainder, so 725 gives 5 and -30 gives 330. Infinity and NaN come back unchanged for
// the caller to refuse.
float NormalizeDegrees(float degrees) {
  if (!std::isfinite(degrees)) return degrees;
  float a = std::fmod(degrees, 360.0f);
  if (a < 0.0f) a += 360.0f;
  // A tiny negative remainder plus 360 can round to exactly 360 in a float; this brings it to 0
  // and keeps the range half open.
  if (a >= 360.0f) a -= 360.0f;
  return a;
}

// For -90 degrees the remainder is about -1.571, and adding a full turn gives 4.712. A non-finite
// result is passed on so that SetAngleDegrees can refuse it.
float ToBodyRadians(float degrees) {
  float r = degrees * kDegToRad;
  if (!std::isfinite(r)) return r;
  r = std::fmod(r, kTwoPi);
  if (r < 0.0f) r += kTwoPi;
  return r;
}
}  // namespace BranchAngles

namespace {
bool Contains(const std::vector<Branch*>& list, const Branch* branch) {
  return std::find(list.begin(), list.end(), branch) != list.end();
}

// Rotates counter-clockwise in x-right, y-up axes: (1, 0) turned by 90 degrees becomes (0, 1).
Vector2 Turned(const Vector2& v, float radians) {
  float c = std::cos(radians);
  float s = std::sin(radians);
  return {v.x * c - v.y * s, v.x * s + v.y * c};
}
}  // namespace

// Turns first and moves second: local (1, 0) on a body at (5, 5) turned by 90 degrees lands at (5,
// 6).
Vector2 BodyPointToWorld(const b2Body* body, const Vector2& local) {
  Vector2 turned = Turned(local, body->GetAngle());
  const b2Vec2& p = body->GetPosition();
  return {p.x + turned.x, p.y + turned.y};
}

// Tests each fixture pair and stops at the first touch; a missing body touches nothing. Child
// index 0 is enough for polygons and circles, which have a single child.
bool BodiesTouch(const b2Body* bodyA, const b2Body* bodyB) {
  if (bodyA == nullptr || bodyB == nullptr) return false;
  for (const b2Fixture* fa = bodyA->GetFixtureList(); fa != nullptr; fa = fa->GetNext()) {
    for (const b2Fixture* fb = bodyB->GetFixtureList(); fb != nullptr; fb = fb->GetNext()) {
      b2DistanceInput input;
      input.proxyA.Set(fa->GetShape(), 0);
      input.proxyB.Set(fb->GetShape(), 0);
      input.transformA = bodyA->GetTransform();
      input.transformB = bodyB->GetTransform();
      // With the radii counted, Box2D reports distance 0 once the skins meet, so two polygons with
      // a hair's gap between them still touch.
      input.useRadii = true;
      b2SimplexCache cache;
      // An empty cache makes b2Distance start afresh; count has to be set because the struct does
      // not initialise it.
      cache.count = 0;
      b2DistanceOutput output;
      b2Distance(&output, &cache, &input);
      if (output.distance < 1e-14f) return true;
    }
  }
  return false;
}

// Box2D puts a new fixture at the head of its list, so reversing the walk restores creation order.
// A null body gives an empty list.
std::vector<b2Fixture*> FixturesInOrder(b2Body* body) {
  std::vector<b2Fixture*> fixtures;
  if (body == nullptr) return fixtures;
  for (b2Fixture* f = body->GetFixtureList(); f != nullptr; f = f->GetNext()) fixtures.push_back(f);
  std::reverse(fixtures.begin(), fixtures.end());
  return fixtures;
}

const ZelColor& Branch::DefaultColor() {
  static const ZelColor colour(0.79f, 0.75f, 0.66f, 1.0f);
  return colour;
}

// Health stays 0 until FinishCreate fills it, after the body and its fixtures exist.
Branch::Branch() : colour(DefaultColor()) { health = 0; }

Branch::~Branch() {
  // Sprites hold fixture pointers; drop them before anyone frees the body.
  fixtureSprites_.clear();
  decorSprites.clear();
}

// Unlinks, relinks, measures the new pose and then, if asked, refreshes the drag of both ends. A
// null parent makes this branch a root.
void Branch::SetParent(Branch* newParent, bool updateDrag) {
  if (creature != nullptr) {
    // Every branch of the creature is asked, so no stale listing survives even where parent_ did
    // not match it; RemoveChild does nothing on a branch that does not list this one.
    for (Branch* b : creature->branches) b->RemoveChild(this);
  } else if (parent_ != nullptr) {
    parent_->RemoveChild(this);
  }
  parent_ = newParent;
  // Must follow the assignment above, because the offset is measured against parent_.
  UpdateParentOffset();
  if (parent_ != nullptr && !Contains(parent_->children_, this)) {
    parent_->children_.push_back(this);
    if (updateDrag) parent_->UpdateHullDrag();
  }
  if (updateDrag) UpdateHullDrag();
}

// Fills only this side of the link: the child's own parent pointer is left as it is. Null and
// already listed children are ignored.
void Branch::AddChild(Branch* child, bool updateDrag) {
  if (child == nullptr || Contains(children_, child)) return;
  children_.push_back(child);
  if (updateDrag) UpdateHullDrag();
}

void Branch::RemoveChild(Branch* child) {
  children_.erase(std::remove(children_.begin(), children_.end(), child), children_.end());
}

void Branch::CutLoose() {
  if (parent_ != nullptr) parent_->RemoveChild(this);
  parent_ = nullptr;
}

// The offset is a plain difference in world axes, not turned into the parent's frame: a child at
// (12, 5) under a parent at (10, 5) stores (2, 0).
void Branch::UpdateParentOffset() {
  if (parent_ == nullptr) {
    parentOffset_.reset();
    angleOffset_ = 0.0f;
    return;
  }
  referenceAngle_ = parent_->GetAngleDegrees();
  parentOffset_ = Vector2::Subtract(GetPosition(), parent_->GetPosition());
  // Both angles are stored as they are, not as a difference: a child at 50 degrees under a parent
  // at 30 keeps 50 here and 30 in referenceAngle_, and the relative turn is the first minus the
  // second.
  angleOffset_ = GetAngleDegrees();
}

void Branch::SetParentPose(const Vector2& offset, float angle, float reference) {
  parentOffset_ = offset;
  angleOffset_ = angle;
  referenceAngle_ = reference;
}

Branch* Branch::GetRoot() {
  Branch* b = this;
  // A cycle must not hang the game: stop after as many steps as could exist.
  for (int guard = 0; b->Parent() != nullptr && guard < 1 << 20; ++guard) b = b->Parent();
  return b;
}

// The search starts with this branch itself, so a limb root returns itself. Without any marked
// ancestor the tree's root is returned.
Branch* Branch::GetLimbRoot() {
  Branch* b = this;
  for (int guard = 0; guard < 1 << 20; ++guard) {
    if (b->limbRoot || b->Parent() == nullptr) return b;
    b = b->Parent();
  }
  return b;
}

// Sweeps the list until a pass adds nothing, so a child may stand before its parent in it. The
// check against result keeps duplicates out and ends the search even if the parents form a cycle.
std::vector<Branch*> Branch::CollectDescendants(const std::vector<Branch*>& all, bool includeSelf,
                                                bool stopAtLimbRoots) {
  std::vector<Branch*> result{this};
  bool added = true;
  while (added) {
    added = false;
    for (Branch* b : all) {
      if (b == nullptr || Contains(result, b) || !Contains(result, b->Parent())) continue;
      // Leaving out a limb root leaves out its whole subtree too, since its children never find
      // their parent in result.
      if (stopAtLimbRoots && b->limbRoot) continue;
      result.push_back(b);
      added = true;
    }
  }
  // The branch itself is always first, because result was seeded with it.
  if (!includeSelf) result.erase(result.begin());
  return result;
}

// The starting limb root is kept although the search stops at limb roots: it is seeded, not found.
// Limbs growing from this one are left out.
std::vector<Branch*> Branch::CollectLimb(const std::vector<Branch*>& all) {
  return GetLimbRoot()->CollectDescendants(all, true, true);
}

// Keeps the angle while moving, as SetAngleDegrees keeps the position, so the two can be called in
// either order. Without a body the call has no effect.
void Branch::SetPosition(const Vector2& position) {
  if (body == nullptr) return;
  if (ErrorIf(!position.IsFinite(), "refused a non-finite branch position")) return;
  body->SetTransform(ToB2Vec2(position), body->GetAngle());
}

void Branch::SetAngleDegrees(float degrees) {
  if (body == nullptr) return;
  float radians = BranchAngles::ToBodyRadians(degrees);
  if (ErrorIf(!std::isfinite(radians), "refused a non-finite branch angle")) return;
  body->SetTransform(body->GetPosition(), radians);
}

Vector2 Branch::GetPosition() const {
  if (body == nullptr) return {};
  return CopyVector2(body->GetPosition());
}

float Branch::GetAngleDegrees() const {
  if (body == nullptr) return 0.0f;
  // Box2D lets a body's angle grow past a full turn: 7 radians is about 401 degrees and is
  // returned as about 41.
  return BranchAngles::NormalizeDegrees(body->GetAngle() / BranchAngles::kDegToRad);
}

// Width and height in body coordinates, so turning the body does not change them. A round branch
// gives its diameter twice; a polygon one is measured from pieces, including those the body was
// made without.
Vector2 Branch::GetBounds() const {
  if (shapeKind_ == 0) {
    if (body != nullptr && body->GetFixtureList() != nullptr &&
        body->GetFixtureList()->GetShape()->GetType() == b2Shape::e_circle) {
      float r = body->GetFixtureList()->GetShape()->m_radius;
      return {2.0f * r, 2.0f * r};
    }
    return {};
  }
  const auto* poly = dynamic_cast<const BranchPoly*>(this);
  if (shapeKind_ != 2 || poly == nullptr) return {};
  bool any = false;
  float minX = 0, minY = 0, maxX = 0, maxY = 0;
  for (const Polygon& piece : poly->pieces) {
    for (const SharedVector2& v : piece.vertices) {
      if (!v) continue;
      if (!any) {
        // The first vertex sets all four limits; starting from 0 would stretch the box to the
        // body's origin. Corners spanning (-1, 0) to (3, 2) give (4, 2).
        minX = maxX = v->x;
        minY = maxY = v->y;
        any = true;
      }
      minX = std::min(minX, v->x);
      maxX = std::max(maxX, v->x);
      minY = std::min(minY, v->y);
      maxY = std::max(maxY, v->y);
    }
  }
  return {maxX - minX, maxY - minY};
}

// Takes a world point and is true when any fixture holds it. A missing body or fixture is logged
// and counts as a miss.
bool Branch::TestPoint(const Vector2& point) const {
  if (body == nullptr) {
    Log("ERROR: NULL BODY");
    return false;
  }
  if (body->GetFixtureList() == nullptr) {
    Log("ERROR :NULL FIXTURE");
    return false;
  }
  for (const b2Fixture* f = body->GetFixtureList(); f != nullptr; f = f->GetNext()) {
    if (f->TestPoint(ToB2Vec2(point))) return true;
  }
  return false;
}

Vector2 Branch::AttachOffsetFor(float degrees) const {
  Vector2 p = attachPoint.value_or(Vector2());
  float a = degrees * BranchAngles::kDegToRad;
  float c = std::cos(a);
  float s = std::sin(a);
  return {p.x * c + p.y * s, p.x * s + p.y * c};
}

// Without a body the material is only stored, and CreateBody reads it when it makes the fixtures.
void Branch::SetMaterial(const BranchMaterial& newMaterial) {
  material_ = newMaterial;
  if (body == nullptr) return;
  for (b2Fixture* f = body->GetFixtureList(); f != nullptr; f = f->GetNext()) {
    f->SetDensity(material_.density);
    f->SetFriction(material_.friction);
    f->SetRestitution(material_.restitution);
  }
  // Box2D does not recompute the mass when a fixture's density changes, so without this call the
  // body would keep its old mass.
  body->ResetMassData();
}

// Replaces the whole set, one sprite per polygon or circle fixture, painted in the branch's
// current colour. It has to run again whenever the fixtures are remade, as the sprites keep
// pointers to them.
void Branch::MakeFixtureSprites() {
  std::vector<std::unique_ptr<ZelSprite>> sprites;
  for (b2Fixture* f : FixturesInOrder(body)) {
    if (f->GetShape()->GetType() == b2Shape::e_polygon) {
      auto sprite = std::make_unique<FixturePolySprite>();
      sprite->SetFixture(f);
      sprites.push_back(std::move(sprite));
    } else if (f->GetShape()->GetType() == b2Shape::e_circle) {
      auto sprite = std::make_unique<FixtureCircleSprite>();
      sprite->SetFixture(f);
      sprites.push_back(std::move(sprite));
    }
  }
  for (auto& sprite : sprites) sprite->color.SetRgba(colour.GetR(), colour.GetG(), colour.GetB(), colour.alpha);
  fixtureSprites_ = std::move(sprites);
}

void Branch::SetHull(std::shared_ptr<Polygon> newHull) {
  hull_ = std::move(newHull);
  BuildHullShape();
}

// Copies the hull's corners, skipping null ones. The shielded edges are not recomputed here;
// UpdateHullDrag does that.
void Branch::BuildHullShape() {
  if (!hull_) return;
  hullShape.clear();
  for (const SharedVector2& v : hull_->vertices) {
    if (v) hullShape.push_back(ToB2Vec2(*v));
  }
}

// Marks each hull edge whose midpoint lies inside a touching parent or child, one bit per edge:
// edges 0 and 3 give the mask 9. The result holds for the pose at the time of the call. With no
// hull shape the old mask is kept and an error is logged.
void Branch::UpdateHullDrag() {
  if (hullShape.empty()) {
    Log("ERROR : tried to use convex hull for branch drag, but it was null!");
    return;
  }
  shieldedEdges = 0;
  if (body == nullptr) return;
  const float a = body->GetAngle();
  const float c = std::cos(a);
  const float s = std::sin(a);
  // Only the edges that can be shielded are turned, on the stack.
  const int n = std::min(static_cast<int>(hullShape.size()), kMaxShieldedEdges);
  Vector2 turned[kMaxShieldedEdges];
  for (int i = 0; i < n; ++i) {
    const b2Vec2& v = hullShape[static_cast<size_t>(i)];
    turned[i] = Vector2(v.x * c - v.y * s, v.x * s + v.y * c);
  }
  const Vector2 position = GetPosition();
  // The parent first, then the children.
  auto shieldFrom = [&](Branch* neighbour) {
    // A touching neighbour is sure to have a body with a fixture, so the TestPoint below never
    // logs an error. The touch test also saves the edge tests for neighbours that are apart.
    if (neighbour == nullptr || neighbour->destroyed || !BodiesTouch(body, neighbour->body)) return;
    for (int i = 0; i < n; ++i) {
      // An edge already shielded by an earlier neighbour needs no second test.
      if ((shieldedEdges & (1u << i)) != 0) continue;
      const Vector2& from = turned[i];
      const Vector2& to = turned[(i + 1) % n];
      // The corners are only turned so far; adding the body's position makes the midpoint the
      // world point that TestPoint expects.
      Vector2 mid((from.x + to.x) * 0.5f + position.x, (from.y + to.y) * 0.5f + position.y);
      if (neighbour->TestPoint(mid)) SetShieldedEdge(i);
    }
  };
  if (parent_ != nullptr) shieldFrom(parent_);
  for (size_t i = 0; i < children_.size(); ++i) shieldFrom(children_[i]);
}

void Branch::SetShieldedEdge(int edge) {
  // A shift by 32 or more would be undefined on a 32-bit mask, so edges outside 0 to 31 are
  // dropped.
  if (edge < 0 || edge >= kMaxShieldedEdges) return;
  shieldedEdges |= 1u << edge;
}

// Returns whether the colour changed, and repaints the fixture sprites only then. Decoration
// sprites keep their own colour.
bool Branch::SetColor(const ZelColor& newColour) {
  if (newColour.Equals(colour, false)) return false;
  colour.SetRgba(newColour.GetR(), newColour.GetG(), newColour.GetB(), newColour.alpha);
  for (auto& sprite : fixtureSprites_)
    sprite->color.SetRgba(newColour.GetR(), newColour.GetG(), newColour.GetB(), newColour.alpha);
  return true;
}

// Health may go below zero: 5 less 7 leaves -2.
void Branch::TakeDamage(int amount) {
  // Saturate: a huge hit must not wrap health round to a large positive value.
  long long next = static_cast<long long>(health) - amount;
  health = static_cast<int>(std::clamp<long long>(next, INT_MIN, INT_MAX));
}

bool Branch::IsAlive() const { return IsIntact(); }

void Branch::AddMuscleMark(const SharedVector2& local) {
  MuscleMark mark;
  mark.local = local;
  mark.body = body;
  if (body != nullptr && local) mark.world = BodyPointToWorld(body, *local);
  muscleMarks_.push_back(std::move(mark));
}

// Marks hold the shared local point, so a point moved since the last call is picked up here too.
void Branch::PlaceMuscleMarks() {
  for (MuscleMark& mark : muscleMarks_) {
    if (mark.body != nullptr && mark.local) mark.world = BodyPointToWorld(mark.body, *mark.local);
  }
}

// The flag makes this a one-time change. Destroy sets the same flag, so a destroyed branch returns
// false and gets no timer from here.
bool Branch::BeginDecomposing() {
  if (decomposing_) return false;
  decomposing_ = true;
  StartDecompose();
  return true;
}

bool Branch::TickDecomposeTimer() { return decomposeTimer_ && decomposeTimer_->Update(-1); }

void Branch::ExtendDecompose() {
  if (decomposeTimer_) decomposeTimer_->RandomizeRemaining(decomposeTimer_->duration / 2);
}

// A timer that is already set is left running, so a second call does not prolong the rot.
void Branch::StartDecompose() {
  if (decomposeTimer_) return;
  decomposeTimer_ = CreateNamedTimer(35000, "decompose");
  // Mirrors the timer in a flag kept among the fields read at every step, so TickDecompose can
  // pass over other branches without loading the timer.
  decomposeTicking_ = true;
  decomposeTimer_->RandomizeRemaining(17500);
  decomposeTimer_->repeat = true;
  lights.clear();
  if (body != nullptr) {
    body->SetLinearDamping(0.01f);
    body->SetAngularDamping(0.01f);
  }
}

// Safe to repeat, as the destroyed flag ends a second call at once. The order matters: sprites
// first, then the owner mark, then the body, and body is nulled so that later calls such as
// GetPosition take their no-body path.
void Branch::Destroy() {
  if (destroyed) return;
  decorSprites.clear();
  fixtureSprites_.clear();
  if (body != nullptr) {
    ClearBodyOwner(body);
    if (body->GetFixtureList() != nullptr && world_ != nullptr) world_->DestroyBody(body);
    body = nullptr;
  }
  if (organ != nullptr) organ->Destroy();
  destroyed = true;
  killed_ = true;
  decomposing_ = true;
}

void Branch::Gib(float amount) {
  if (dish == nullptr || body == nullptr) return;
  dish->Emit("gib", GetPosition(), nullptr, amount);
}

// Runs last in Create, because ComputeArea reads the fixtures.
void Branch::FinishCreate() {
  health = kMaxHealth;
  // Zero stands for not drawn yet. The draw advances the shared generator, so adding or dropping
  // one changes the numbers later callers get.
  if (randomTag_ == 0) randomTag_ = static_cast<int>(GameRandom::Next() * 9999.0f);
  ComputeArea();
}

namespace {
// Box2D turns a piece it cannot hold into a 1 x 1 box (or asserts): up to 8
// finite points, at least 3 of them apart, not all on one line.
bool FitsBox2D(const std::vector<b2Vec2>& points) {
  if (points.size() < 3 || points.size() > static_cast<size_t>(b2_maxPolygonVertices)) return false;
  for (const b2Vec2& p : points)
    if (!p.IsValid()) return false;
  std::vector<b2Vec2> apart;
  for (const b2Vec2& p : points) {
    bool unique = true;
    for (const b2Vec2& q : apart)
      if (b2DistanceSquared(p, q) < 0.25f * b2_linearSlop * b2_linearSlop) unique = false;
    if (unique) apart.push_back(p);
  }
  if (apart.size() < 3) return false;
  // Takes the largest triangle over all triples, so corner order does not matter; (0, 0), (1, 0),
  // (0, 1) gives 1, twice its area. At most 8 points means at most 56 triples.
  float twiceArea = 0.0f;
  for (size_t i = 0; i < apart.size(); ++i) {
    for (size_t j = i + 1; j < apart.size(); ++j) {
      for (size_t k = j + 1; k < apart.size(); ++k)
        twiceArea = std::max(twiceArea, std::fabs(b2Cross(apart[j] - apart[i], apart[k] - apart[i])));
    }
  }
  if (twiceArea <= 2.0f * b2_epsilon) return false;
  // The body's inertia about its centre is found by subtracting m*|c|^2 from
  // the inertia about the origin in floats; a piece tiny for its distance from
  // the origin loses it all to rounding and the physics aborts.
  b2PolygonShape shape;
  // Set is reached only after the count, spacing and area checks, since bad points would trip its
  // asserts or give the fallback box.
  shape.Set(points.data(), static_cast<int32>(points.size()));
  b2MassData mass;
  shape.ComputeMass(&mass, 1.0f);
  const double aboutOrigin = mass.I;
  const double aboutCentre = aboutOrigin - double(mass.mass) * double(b2Dot(mass.center, mass.center));
  // For a 1 x 1 square the inertia about the centre is about 0.167. Centred 100 from the origin it
  // needs more than about 0.1 and passes; at 200 it needs about 0.4 and is refused.
  return mass.mass > 0.0f && std::isfinite(mass.I) && aboutCentre > 1e-5 * aboutOrigin;
}
}  // namespace

// The kind, filter and colour are set before CreateBody, which copies the filter into the fixtures
// and paints the sprites. The pose comes after it, because both setters do nothing without a body.
// A null world gives a branch with no body and an area of 0.
std::unique_ptr<BranchPoly> BranchPoly::Create(b2World* world, const Vector2& position, float angle,
                                               std::vector<Polygon> pieces, const std::optional<b2Filter>& filter,
                                               const std::optional<ZelColor>& colour, bool reportUnheld) {
  auto branch = std::make_unique<BranchPoly>();
  branch->shapeKind_ = 2;
  branch->pieces = std::move(pieces);
  branch->filter_ = filter;
  if (colour) branch->colour.SetRgba(colour->GetR(), colour->GetG(), colour->GetB(), colour->alpha);
  branch->CreateBody(world);
  if (reportUnheld && branch->unheldPieces > 0) {
    Log("ERROR: a branch was made without " + std::to_string(branch->unheldPieces) + " of its " +
        std::to_string(branch->pieces.size()) + " pieces: too small or too thin for the physics");
  }
  branch->SetPosition(position);
  branch->SetAngleDegrees(angle);
  branch->drag = 1.0f;
  branch->FinishCreate();
  return branch;
}

// Makes the body at the origin, so the pieces' coordinates serve as body coordinates. If no piece
// fits, the body is left without fixtures.
void BranchPoly::CreateBody(b2World* newWorld) {
  world_ = newWorld;
  if (world_ == nullptr) return;
  b2BodyDef def;
  def.type = b2_dynamicBody;
  body = world_->CreateBody(&def);
  // Ties the body back to this branch, so code that meets only the body can find its owner.
  SetBodyBranch(body, this);
  b2FixtureDef fixtureDef;
  fixtureDef.density = Material().density;
  fixtureDef.friction = Material().friction;
  fixtureDef.restitution = Material().restitution;
  fixtureDef.isSensor = false;
  if (filter_) fixtureDef.filter = *filter_;
  unheldPieces = 0;
  for (const Polygon& piece : pieces) {
    std::vector<b2Vec2> points;
    for (const SharedVector2& v : piece.vertices) {
      if (v) points.push_back(ToB2Vec2(*v));
    }
    // A piece with a missing corner is refused whole, as the sizes then differ, rather than built
    // in a changed shape.
    if (points.size() != piece.vertices.size() || !FitsBox2D(points)) {
      ++unheldPieces;
      continue;
    }
    b2PolygonShape shape;
    shape.Set(points.data(), static_cast<int32>(points.size()));
    // The shape may live on the stack, since CreateFixture makes its own copy.
    fixtureDef.shape = &shape;
    body->CreateFixture(&fixtureDef);
  }
  MakeFixtureSprites();
}

// At density 1 the mass equals the area. Overlapping pieces count in full each, and pieces the
// body lacks add nothing.
void BranchPoly::ComputeArea() {
  area = 0.0f;
  if (body == nullptr) return;
  for (const b2Fixture* f = body->GetFixtureList(); f != nullptr; f = f->GetNext()) {
    b2MassData mass;
    f->GetShape()->ComputeMass(&mass, 1.0f);
    area += mass.mass;
  }
}

// Turns the corners by the angle, moves them to the position and keeps the closest point over all
// ring edges. The body itself is not moved, so a pose can be tried out. There is no result without
// a body or polygon corners.
std::optional<Vector2> BranchPoly::NearestOutlinePoint(const Vector2& point, const std::optional<Vector2>& position,
                                                       float angle) const {
  if (body == nullptr) return std::nullopt;
  float a = angle != 0.0f ? angle : GetAngleDegrees();
  Vector2 p = position.value_or(GetPosition());
  // The polygons' corners in fixture order (the body lists its fixtures
  // last made first), filled from the back in one allocation.
  auto polygon = [](const b2Fixture* f) {
    return f->GetShape()->GetType() == b2Shape::e_polygon ? static_cast<const b2PolygonShape*>(f->GetShape()) : nullptr;
  };
  size_t corners = 0;
  for (const b2Fixture* f = body->GetFixtureList(); f != nullptr; f = f->GetNext()) {
    if (const b2PolygonShape* shape = polygon(f)) corners += static_cast<size_t>(shape->m_count);
  }
  if (corners == 0) return std::nullopt;
  std::vector<Vector2> ring(corners);
  size_t end = corners;
  for (const b2Fixture* f = body->GetFixtureList(); f != nullptr; f = f->GetNext()) {
    const b2PolygonShape* shape = polygon(f);
    if (shape == nullptr) continue;
    // With pieces of 4 and 3 corners made in that order, the ring has 7 places: the newer piece is
    // met first and takes 4 to 6, then the older takes 0 to 3.
    end -= static_cast<size_t>(shape->m_count);
    for (int i = 0; i < shape->m_count; ++i)
      ring[end + static_cast<size_t>(i)] = Turned(CopyVector2(shape->m_vertices[i]), a * BranchAngles::kDegToRad);
  }
  std::optional<Vector2> best;
  float bestDistance = 0.0f;
  for (size_t i = 0; i < ring.size(); ++i) {
    Vector2 from = Vector2::Add(ring[i], p);
    Vector2 to = Vector2::Add(ring[(i + 1) % ring.size()], p);
    Vector2 c = ClosestPointOnSegment(point, from, to);
    float d = std::sqrt((point.y - c.y) * (point.y - c.y) + (point.x - c.x) * (point.x - c.x));
    // The strict comparison keeps the earliest edge on a tie, so the result depends on fixture
    // order.
    if (!best || d < bestDistance) {
      best = c;
      bestDistance = d;
    }
  }
  return best;
}

// Walks outward one level at a time: a root with children A and B, and C under A, gives the root
// at 0, A and B at 1 and C at 2. Within a level the order of the input list is kept.
PriorityList<Branch*> OrderBranchesByDepth(const std::vector<Branch*>& branches) {
  PriorityList<Branch*> levels;
  Branch* origin = nullptr;
  for (Branch* b : branches) {
    // A branch whose parent is not in the list counts as a root, so part of a tree can be ordered
    // on its own.
    if (b != nullptr && (b->Parent() == nullptr || !Contains(branches, b->Parent()))) {
      origin = b;
      break;
    }
  }
  if (origin == nullptr) {
    Log("ERROR: Could not find origin treepart!");
    return levels;
  }
  std::vector<Branch*> level{origin};
  std::vector<Branch*> placed{origin};
  for (int d = 0; !level.empty(); ++d) {
    for (Branch* b : level) levels.Add(b, d);
    std::vector<Branch*> next;
    for (Branch* b : branches) {
      // placed guards against a parent cycle looping forever.
      if (b != nullptr && Contains(level, b->Parent()) && !Contains(placed, b)) {
        next.push_back(b);
        placed.push_back(b);
      }
    }
    level = std::move(next);
  }
  return levels;
}
