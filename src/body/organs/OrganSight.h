#pragma once
#include <box2d/box2d.h>

#include <cstdint>
#include <string_view>

#include "body/organs/Organ.h"
#include "geometry/ZelColor.h"

class ChoiceSlider;
class ChoiceVariant;
class PolySprite;

// Picks the nearest fixture along a ray that the eye may see.
class EyeRayCastCallback : public b2RayCastCallback {
 public:
  float ReportFixture(b2Fixture* fixture, const b2Vec2& point, const b2Vec2& normal, float fraction) override;
  // Whether a ray may stop on the fixture at all, wherever it lies.
  bool MaySee(const b2Fixture* fixture) const;
  // ReportFixture for a fixture already found seeable.
  float ReportSeeable(b2Fixture* fixture, float hit) {
    if (hit <= fraction) {
      fraction = hit;
      hitFixture = fixture;
    }
    return fraction;
  }

  bool seesLife = true;             // branches and living items
  bool seesRock = true;             // rock-like items and bodies of nothing
  Creature* creature = nullptr;     // the eye's own creature, never seen
  b2Fixture* hitFixture = nullptr;  // nearest accepted fixture so far
  float fraction = 1.0f;            // its fraction along the ray
};

// An eye: a fan of rays from its branch sets a sight level in [0, 1] that
// opens its soma's sensory channels; drawn as a cone coloured by the level.
class OrganSight : public Organ {
 public:
  OrganSight();
  void CreateEffects() override;
  void Act() override;
  void UpdateGraphics(DrawLayer* layer) override;

  // Offsets and fractions for the current arc.
  void RebuildRays();
  // Arc and cone colour from the soma's options.
  void UpdateOptions();
  // Far end of ray i (world) as of the last look, worked out as the look did.
  b2Vec2 RayEnd(size_t i) const;

  // What a look reads and writes comes first, then what only drawing reads:
  // in a crowd each eye's lines have left the cache since its last look.
  int rayCount = 15;
  std::vector<float> rayFractions;  // nearest accepted hit, 1 for none
  std::vector<float> rayOffsets;    // degrees from the branch angle
  float arc = 50.0f;                // degrees the rays were built for
  float baseRange = 150.0f;         // ray length at range 1
  float level = 0.0f;               // sight level
  ZelColor seesColour;              // cone colour at level 1

 private:
  // The soma's options an eye reads at each look, as Organ::FindOptions
  // finds them, kept while no option edit (OptionEdits) or change of soma
  // can have made the search find others: in a crowd the walk over the
  // soma's list and labels loads lines the other creatures pushed out.
  struct ViewOptions {
    const Biobit* soma = nullptr;
    uint64_t edits = 0;
    bool kept = false;
    const ChoiceSlider* range = nullptr;
    const ChoiceVariant* touchy = nullptr;
    const ChoiceVariant* sees = nullptr;
    const ChoiceSlider* arc = nullptr;
  };
  ViewOptions viewOptions_;
  // The eye's place, angle (degrees) and ray length at the last look; the
  // ray ends are worked out on the stack, not kept.
  b2Vec2 lookFrom_{0.0f, 0.0f};
  float lookAngle_ = 0.0f;
  float lookRange_ = 0.0f;
  float raysArc_ = 50.0f;  // the arc RebuildRays last spread the rays over

 public:
  PolySprite* cone = nullptr;  // the view cone (one of sprites)
  ZelColor idleColour;         // cone colour at level 0
  bool coneBuilt = false;      // the cone's polygon was handed over

  // What the room's broad phase reported for the fan's last box, in its
  // order, and the counts of its tree then: while they stand, the same box
  // overlaps the same leaves, and the step's second look (the force pass,
  // the world not stepped since) skips the walk down a tree that deepens
  // with the crowd.
  struct ViewMemo {
    static constexpr int kMaxLeaves = 64;
    const b2World* world = nullptr;  // none: nothing kept
    b2AABB box{};
    int32 insertions = 0;  // leaves the tree had inserted
    int32 nodes = 0;       // nodes in use
    int count = 0;
    b2Fixture* leaves[kMaxLeaves] = {};
  };

 private:
  const ViewOptions& FindViewOptions();
  // UpdateOptions with the options already read.
  void ApplyOptions(float newArc, std::string_view sees);

  // The last look's ray ends and fan box (before its slack), with the bits of
  // what they were worked out from: the step's second look (the force pass,
  // the world not stepped since) finds the eye where it was and skips a sine
  // and a cosine per ray. Fans of more rays keep theirs in manyEnds_.
  struct FanMemo {
    static constexpr size_t kMaxRays = 32;
    bool kept = false;
    uint32_t key[5] = {};  // place x and y, angle, range, arc
    size_t rays = 0;
    b2AABB view{};
    b2Vec2 ends[kMaxRays];
  };

  ViewMemo viewMemo_;                // its leaves last: a look reads the first few
  std::vector<float> coneVertices_;  // x, y pairs: one per ray, then the apex
  std::vector<b2Vec2> manyEnds_;     // the ray ends of a fan too wide for the memo
  FanMemo fanMemo_;
};
