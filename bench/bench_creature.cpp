// Whole creatures stepped live without a window: the brain's three substeps,
// the muscles, the organs and the dish's physics step, at the fixed step of
// 1/60 s. Each creature has 20 limbs around its core (muscles, eyes, jets
// and touch organs in turn), a soma for each with an axon of nine tiles
// (200 biobits); every sensing axon synapses onto two motor somas, and half
// the somas are kept firing. Arg is the number of creatures in the one dish;
// one iteration is one fixed step of them all. Counters:
// creature_steps_per_s; core_share_20_at_60, the share of one core that 20
// such creatures take at 60 steps per second (20 x 60 / creature_steps_per_s;
// the library prints it with an "s": 0.14s is 14 %); core_share_at_60, the
// same for the Arg creatures of the run; allocs_per_step, heap allocations
// per fixed step after warm-up (the target is none). BM_CreatureStepCold
// times the same steps with the core's caches emptied before each.
// BENCH_CREATURE_WARMUP, when set, replaces the 120 warm-up steps: the
// crowd's creatures swim off over the first thousand steps (one alone stays
// put) and their eyes then see more, so instruction counts taken over a long
// warm-up show the work of the later steps. BENCH_CREATURE_FOOTPRINT, under
// callgrind, steps once more after the warm-up with the simulated caches
// empty (see bench/README.md, "How much a creature's step touches").
//
// state_fingerprint hashes every creature's limb positions and angles and
// every biobit's voltage after the warm-up: two builds that step alike to
// the bit give the same (compare it with --benchmark_format=json).
//
// BM_CreatureStepApart and BM_CreatureStepPacked put the crowd far apart
// (each does a lone creature's work) or packed (each sees its neighbours).
//
// BM_PlainWorldStep is the peer: the same bodies, muscle joints and eye rays
// in a bare Box2D world (no brain, organs, drag or contact upkeep), each ray
// cast through the world for its nearest hit as a plain program would.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "app/time/MilliClock.h"
#include "app/time/TimeKeeper.h"
#include "app/SharedObjects.h"
#include "bindings/ScriptBindings.h"
#include "body/BodyTestSupport.h"
#include "body/limbs/Branch.h"
#include "body/CellMaker.h"
#include "body/Creature.h"
#include "body/dish/DishEngine.h"
#include "body/muscles/Muscle.h"
#include "body/organs/Organ.h"
#include "brain/Biobit.h"
#include "brain/Brain.h"
#include "brain/Ganglion.h"
#include "brain/HexTile.h"
#include "platform/files/Files.h"
#include "platform/Random.h"
#include "support/AssetCacheReset.h"
#include "support/TestSupport.h"

#if __has_include(<valgrind/callgrind.h>)
#include <valgrind/callgrind.h>
#define DENDRELL_HAVE_CALLGRIND 1
#else
#define DENDRELL_HAVE_CALLGRIND 0
#endif

#include "CountingNew.h"

namespace {

constexpr int kLimbs = 20;
constexpr int kAxonTiles = 9;
constexpr int kWarmUpSteps = 120;

struct BenchClock : MilliClock {
  int64_t now = 1000;
  int64_t NowMs() const override { return now; }
};

Polygon Square(float half) {
  Polygon piece;
  piece.vertices = MakeSharedVertices({{-half, -half}, {half, -half}, {half, half}, {-half, half}});
  return piece;
}

// A soma's axon of kAxonTiles tiles, each on an empty tile while the
// ganglion has one (then sharing one); returns its last tile.
Biobit* GrowAxon(Brain& brain, Biobit* soma) {
  Biobit* tip = soma;
  const auto& tiles = brain.CurrentGanglion()->Tiles();
  for (int i = 0; i < kAxonTiles && tip != nullptr; ++i) {
    tip = GetCellMaker()->MakeCell("neurite_axon", brain, nullptr, tip);
    if (tip == nullptr) break;
    HexTile* spot = tiles[brain.Biobits().size() % Ganglion::kInteriorTileCount].get();
    for (int t = 0; t < Ganglion::kInteriorTileCount; ++t) {
      if (tiles[static_cast<size_t>(t)]->IsEmpty()) {
        spot = tiles[static_cast<size_t>(t)].get();
        break;
      }
    }
    tip->PlaceOnTile(spot, true);
  }
  return tip;
}

// One creature at the origin: limbs around the core with their somas, then
// an axon for each soma, each sensing axon wired to a motor soma.
void MakeCreature(DishEngine& dish, const Vector2& origin) {
  auto* creature = static_cast<Creature*>(dish.AddCreature(Creature::CreateDefault(&dish)));
  creature->SetPosition(origin, 0);
  Brain& brain = *creature->brain;
  std::vector<Biobit*> senses, motors;
  for (int i = 0; i < kLimbs; ++i) {
    const float angle = 6.2831853f * static_cast<float>(i) / kLimbs;
    const Vector2 at(origin.x + 30.0f * std::cos(angle), origin.y + 30.0f * std::sin(angle));
    auto limb =
        BranchPoly::Create(dish.physics->world.get(), at, angle * 57.29578f, {Square(3)}, std::nullopt, std::nullopt);
    limb->SetParent(creature->baseBranch, false);
    Branch* branch = creature->AddBranch(std::move(limb));
    if (i % 4 == 0) {
      auto* muscle = dynamic_cast<Muscle*>(
          creature->AddMuscle(creature->baseBranch->body, branch->body, Vector2(0, 0), Vector2(0, 0)));
      if (muscle != nullptr && muscle->cell != nullptr) motors.push_back(muscle->cell);
      continue;
    }
    const char* kinds[] = {"", "sight", "jet", "touch"};
    std::unique_ptr<Organ> organ = CreateOrganByName(&dish, branch, kinds[i % 4], &brain, 0);
    if (organ == nullptr) continue;
    if (organ->cell != nullptr) (i % 4 == 2 ? motors : senses).push_back(organ->cell);
    creature->AdoptOrgan(std::move(organ));
  }
  for (size_t m = 0; m < motors.size(); ++m) {
    if (m % 2 == 0) motors[m]->stimulation = 1 << 30;  // some neurons fire throughout
    GrowAxon(brain, motors[m]);
  }
  for (size_t s = 0; s < senses.size(); ++s) {
    senses[s]->stimulation = s % 2 == 0 ? 1 << 30 : 0;
    Biobit* tip = GrowAxon(brain, senses[s]);
    if (tip == nullptr || motors.empty()) continue;
    tip->AddSynapse(motors[s % motors.size()], "excite");
    senses[s]->Neighbours().front()->AddSynapse(motors[(s + 1) % motors.size()], "excite");
  }
}

// Reads a buffer four times the core's 2 MiB L2 (and far beyond its L1), so
// the next step finds none of its data there.
void EmptyCaches() {
  static std::vector<uint64_t> sweep(size_t{8} << 20 >> 3, 1);
  uint64_t sum = 0;
  for (size_t i = 0; i < sweep.size(); i += 8) sum += sweep[i];
  benchmark::DoNotOptimize(sum);
}

// FNV-1a over the bits of the creatures' limb poses and biobit voltages,
// kept to 32 bits so that a counter holds it exactly.
double StateFingerprint(const DishEngine& dish) {
  uint32_t hash = 2166136261u;
  auto mix = [&hash](float value) {
    uint32_t bits;
    std::memcpy(&bits, &value, sizeof bits);
    for (int i = 0; i < 4; ++i) {
      hash = (hash ^ ((bits >> (8 * i)) & 0xffu)) * 16777619u;
    }
  };
  for (const auto& each : dish.creatures) {
    auto* creature = dynamic_cast<Creature*>(each.get());
    if (creature == nullptr) continue;
    for (int b = 0; b < creature->BranchCount(); ++b) {
      const BranchPhysics* branch = creature->BranchAt(b);
      if (branch == nullptr || branch->body == nullptr) continue;
      mix(branch->body->GetPosition().x);
      mix(branch->body->GetPosition().y);
      mix(branch->body->GetAngle());
    }
    for (const auto& biobit : creature->brain->Biobits()) mix(biobit->voltage);
  }
  return static_cast<double>(hash);
}

// Creatures this far apart in the room, in rows of five.
constexpr float kCrowdSpacing = 300.0f;
// Far enough that no creature's jets, eyes or touch reach another: each
// then does a lone creature's work, and only the room is shared.
constexpr float kApartSpacing = 3000.0f;
// Close enough that each creature's eyes see several others.
constexpr float kPackedSpacing = 60.0f;

void RunCreatureSteps(benchmark::State& state, bool coldCaches, float spacing = kCrowdSpacing) {
  const int count = static_cast<int>(state.range(0));
  GameRandom::SetSeed(4242);
  Files::SetDataRoot(SourceDir() + "/data/");
  ResetAssetCaches();
  InstallScriptBindings();
  BenchClock clock;
  TimeKeeper keeper(clock);
  Shared().timeKeeper = &keeper;
  keeper.targetRate = 60;
  {
    DishEngine dish{Shared()};
    dish.Init();
    dish.live = true;
    dish.SetSpeed(1.0f);
    for (int c = 0; c < count; ++c) {
      MakeCreature(dish, Vector2(static_cast<float>(c % 5) * spacing, static_cast<float>(c / 5) * spacing));
    }
    MakeBox(*dish.physics->world, 700, -200, 800, 10, b2_staticBody);  // a floor the eyes can see
    auto frame = [&] {
      clock.now += 16;  // one fixed step per frame at speed 1
      keeper.Tick();
      dish.Update();
    };
    const char* warmUp = std::getenv("BENCH_CREATURE_WARMUP");
    const int warmUpSteps = warmUp != nullptr ? std::max(0, std::atoi(warmUp)) : kWarmUpSteps;
    for (int i = 0; i < warmUpSteps; ++i) frame();
#if DENDRELL_HAVE_CALLGRIND
    // Under callgrind started with --instr-atstart=no: one step with the
    // simulated caches empty, so their misses count the lines it touches.
    if (std::getenv("BENCH_CREATURE_FOOTPRINT") != nullptr) {
      CALLGRIND_START_INSTRUMENTATION;
      frame();
      CALLGRIND_STOP_INSTRUMENTATION;
    }
#endif
    size_t biobits = 0;
    for (int c = 0; c < count; ++c) {
      if (auto* creature = dynamic_cast<Creature*>(dish.creatures[static_cast<size_t>(c)].get())) {
        biobits += creature->brain->Biobits().size();
      }
    }
    const double fingerprint = StateFingerprint(dish);
    if (coldCaches) EmptyCaches();  // its first call allocates the sweep
    const long before = allocations.load();
    if (coldCaches) {
      for (auto _ : state) {
        EmptyCaches();
        const auto start = std::chrono::steady_clock::now();
        frame();
        state.SetIterationTime(std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count());
      }
    } else {
      for (auto _ : state) frame();
    }
    const long made = allocations.load() - before;
    const double steps = static_cast<double>(state.iterations());
    state.SetItemsProcessed(state.iterations() * count);
    state.counters["creature_steps_per_s"] = benchmark::Counter(steps * count, benchmark::Counter::kIsRate);
    state.counters["core_share_20_at_60"] =
        benchmark::Counter(steps * count / (20.0 * 60.0), benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
    state.counters["core_share_at_60"] =
        benchmark::Counter(steps / 60.0, benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
    state.counters["allocs_per_step"] = steps > 0 ? static_cast<double>(made) / steps : 0.0;
    state.counters["biobits_per_creature"] = static_cast<double>(biobits) / count;
    state.counters["state_fingerprint"] = fingerprint;
    dish.Clear();
  }
  Shared().timeKeeper = nullptr;
  EmptyAssetCaches();
}
void BM_CreatureStep(benchmark::State& state) { RunCreatureSteps(state, false); }
BENCHMARK(BM_CreatureStep)->Arg(1)->Arg(20)->Arg(50)->Arg(100)->Unit(benchmark::kMicrosecond)->UseRealTime();

// The same steps, the core's caches emptied before each (outside the timed
// part): alone, a creature's whole state stays in L2 from one step to the
// next, which in a crowd, or in a game frame that also draws, it does not.
void BM_CreatureStepCold(benchmark::State& state) { RunCreatureSteps(state, true); }
BENCHMARK(BM_CreatureStepCold)->Arg(1)->Arg(20)->Unit(benchmark::kMicrosecond)->UseManualTime();

// The same steps with the creatures too far apart to reach each other, so
// that each does the work of one alone: the cost a crowd adds beyond that
// work is what stays over BM_CreatureStep/1.
void BM_CreatureStepApart(benchmark::State& state) { RunCreatureSteps(state, false, kApartSpacing); }
BENCHMARK(BM_CreatureStepApart)
    ->Arg(2)
    ->Arg(4)
    ->Arg(8)
    ->Arg(12)
    ->Arg(20)
    ->Arg(100)
    ->Unit(benchmark::kMicrosecond)
    ->UseRealTime();

// The same steps with the creatures packed, 60 units apart: each sees and
// touches its neighbours, so its eyes' rays pass a crowd of fixtures.
void BM_CreatureStepPacked(benchmark::State& state) { RunCreatureSteps(state, false, kPackedSpacing); }
BENCHMARK(BM_CreatureStepPacked)->Arg(20)->Unit(benchmark::kMicrosecond)->UseRealTime();

// Nearest hit along a ray, skipping the fixtures of one cluster.
class NearestHit : public b2RayCastCallback {
 public:
  explicit NearestHit(int16_t ownGroup) : ownGroup_(ownGroup) {}
  float ReportFixture(b2Fixture* fixture, const b2Vec2&, const b2Vec2&, float fraction) override {
    if (fixture->GetFilterData().groupIndex == ownGroup_) return -1.0f;
    nearest = std::min(nearest, fraction);
    return fraction;
  }
  float nearest = 1.0f;

 private:
  int16_t ownGroup_;
};

b2Body* PlainBody(b2World& world, const b2Vec2& at, float angle, float half, int16_t group) {
  b2BodyDef def;
  def.type = b2_dynamicBody;
  def.position = at;
  def.angle = angle;
  b2Body* body = world.CreateBody(&def);
  b2PolygonShape box;
  box.SetAsBox(half, half);
  b2FixtureDef fixture;
  fixture.shape = &box;
  fixture.density = 1.0f;
  fixture.filter.groupIndex = group;  // negative: a cluster does not collide with itself
  body->CreateFixture(&fixture);
  return body;
}

void BM_PlainWorldStep(benchmark::State& state) {
  const int count = static_cast<int>(state.range(0));
  constexpr int kRays = 15;
  constexpr float kRange = 150.0f;
  constexpr float kArc = 60.0f * 0.017453292f;
  b2World world(b2Vec2(0.0f, 0.0f));
  world.SetContinuousPhysics(false);
  std::vector<std::pair<b2Body*, int16_t>> eyes;
  for (int c = 0; c < count; ++c) {
    const b2Vec2 origin(static_cast<float>(c % 5) * 300.0f, static_cast<float>(c / 5) * 300.0f);
    const auto group = static_cast<int16_t>(-1 - c);
    b2Body* core = PlainBody(world, origin, 0.0f, 12.0f, group);
    for (int i = 0; i < kLimbs; ++i) {
      const float angle = 6.2831853f * static_cast<float>(i) / kLimbs;
      b2Body* limb = PlainBody(world, origin + 30.0f * b2Vec2(std::cos(angle), std::sin(angle)), angle, 3.0f, group);
      if (i % 4 == 0) {
        b2DistanceJointDef joint;
        joint.Initialize(core, limb, core->GetWorldCenter(), limb->GetWorldCenter());
        world.CreateJoint(&joint);
      } else if (i % 4 == 1) {
        eyes.emplace_back(limb, group);
      }
    }
  }
  b2Body* floor = PlainBody(world, b2Vec2(700.0f, -200.0f), 0.0f, 10.0f, 0);
  floor->SetType(b2_staticBody);
  float seen = 0.0f;
  auto step = [&] {
    // Each eye looks twice per step, as the creature's organs do.
    for (int look = 0; look < 2; ++look) {
      for (const auto& [eye, group] : eyes) {
        const b2Vec2 p = eye->GetPosition();
        for (int r = 0; r < kRays; ++r) {
          const float theta = eye->GetAngle() + (static_cast<float>(r) - kRays / 2) / kRays * kArc;
          NearestHit hit(group);
          world.RayCast(&hit, p, p + kRange * b2Vec2(std::cos(theta), std::sin(theta)));
          seen += 1.0f - hit.nearest;
        }
      }
    }
    world.Step(1.0f / 60.0f, 12, 3);
  };
  for (int i = 0; i < kWarmUpSteps; ++i) step();
  for (auto _ : state) step();
  benchmark::DoNotOptimize(seen);
  const double steps = static_cast<double>(state.iterations());
  state.SetItemsProcessed(state.iterations() * count);
  state.counters["creature_steps_per_s"] = benchmark::Counter(steps * count, benchmark::Counter::kIsRate);
}
BENCHMARK(BM_PlainWorldStep)->Arg(1)->Arg(20)->Arg(50)->Arg(100)->Unit(benchmark::kMicrosecond)->UseRealTime();

// Placing a creature in a world of many joints (a level that adds creatures
// in a loop): the joints tying it to others are looked for among them all.
void BM_CreaturePlaceAmongJoints(benchmark::State& state) {
  Files::SetDataRoot(SourceDir() + "/data/");
  ResetAssetCaches();
  InstallScriptBindings();
  {
    DishEngine dish{Shared()};
    dish.Init();
    auto* creature = static_cast<Creature*>(dish.AddCreature(Creature::CreateDefault(&dish)));
    b2World& world = *dish.physics->world;
    b2BodyDef def;
    std::vector<b2Body*> bodies;
    for (int64_t i = 0; i < state.range(0) / 3; ++i) bodies.push_back(world.CreateBody(&def));
    for (size_t i = 0; i < bodies.size(); ++i) {
      for (size_t k = 1; k <= 3; ++k) dish.physics->CreateWeldJoint(bodies[i], bodies[(i + k) % bodies.size()]);
    }
    float x = 0.0f;
    for (auto _ : state) creature->SetPosition({x += 1.0f, 0.0f}, 0.0f);
    state.counters["joints"] = static_cast<double>(world.GetJointCount());
    dish.Clear();
  }
  EmptyAssetCaches();
}
BENCHMARK(BM_CreaturePlaceAmongJoints)->Arg(600)->Arg(6000)->Unit(benchmark::kMicrosecond);

}  // namespace

BENCHMARK_MAIN();
