// The eye's Act among 200 bodies: 15 ray casts per call. Reports ray casts
// per second; one eye needs 1 875 per second at speed 1 and 7 500 at speed 4.
#include <benchmark/benchmark.h>
#include <box2d/box2d.h>

#include <memory>
#include <vector>

#include "body/physics/BodyTag.h"
#include "body/Creature.h"
#include "body/organs/Organ.h"
#include "body/limbs/Branch.h"
#include "body/dish/DishEngine.h"
#include "body/dish/DishItem.h"
#include "body/organs/OrganSight.h"
#include "brain/Biobit.h"
#include "brain/Brain.h"
#include "brain/cells/Cell.h"
#include "brain/channels/IonChannel.h"
#include "platform/Random.h"

namespace {

// The index modulo 3 picks the kind, so 200 gives 67 branches, 67 static boxes and 66 dynamic
// items.
constexpr int kBodies = 200;

// Half the side goes in: Square(2) is 4 across, the same footprint as SetAsBox(2, 2) below.
Polygon Square(float h) {
  Polygon piece;
  piece.vertices = MakeSharedVertices({{-h, -h}, {h, -h}, {h, h}, {-h, h}});
  return piece;
}

// An eye in the middle of a room of walls, items and other creatures' branches.
struct EyeRoom {
  EyeRoom() {
    // Seeding comes before any position is drawn, so each room gets the same layout and runs stay
    // comparable.
    GameRandom::SetSeed(1234);
    dish.Init();
    brain.Init();
    self.Init(&dish);
    prey.Init(&dish);
    for (int i = 0; i < kBodies; ++i) {
      float x = GameRandom::Next() * 400.0f - 200.0f;
      float y = GameRandom::Next() * 400.0f - 200.0f;
      // Keeps centres at least 10 from the eye at the origin: (3, 4) has 25 < 100 and moves to
      // (23, 4).
      if (x * x + y * y < 100.0f) x += 20.0f;
      if (i % 3 == 0) {
        auto branch = BranchPoly::Create(dish.physics->world.get(), {x, y}, 0, {Square(2)}, std::nullopt, std::nullopt);
        branch->creature = &prey;
        others.push_back(std::move(branch));
      } else {
        b2BodyDef def;
        def.type = i % 3 == 1 ? b2_staticBody : b2_dynamicBody;
        def.position.Set(x, y);
        b2Body* body = dish.physics->world->CreateBody(&def);
        b2PolygonShape box;
        box.SetAsBox(2, 2);
        body->CreateFixture(&box, 1.0f);
        if (i % 3 == 2) {
          auto item = std::make_unique<DishItem>();
          // Only indices with remainder 2 get here, so the kind is 2 or 5.
          item->kind = i % 6;
          item->body = body;
          // The raw pointer stays valid after the move below, which hands over ownership without
          // relocating the item.
          SetBodyItem(body, item.get());
          dish.AddItem(std::move(item));
        }
      }
    }
    auto soma = std::make_unique<Biobit>();
    soma->Setup();
    soma->SetCell(brain.GetOrCreateCell(1));
    for (int c = 0; c < 4; ++c) {
      auto channel = std::make_shared<IonChannel>();
      channel->Init(soma.get());
      channel->SetSensory(true);
      soma->AddChannel(channel);
    }
    // The same 7 is passed to CreateOrganByName below; keep the two equal.
    soma->SetStoredId(7);
    brain.AddBiobit(std::move(soma));
    eyeBranch = BranchPoly::Create(dish.physics->world.get(), {0, 0}, 0, {Square(0.5f)}, std::nullopt, std::nullopt);
    eyeBranch->creature = &self;
    eye = CreateOrganByName(&dish, eyeBranch.get(), "sight", &brain, 7);
    dish.physics->Step(DishEngine::StepSeconds());
  }
  ~EyeRoom() { eye.reset(); }

  // Members die in reverse order, so the branches go before the dish whose world they were created
  // in.
  DishEngine dish{Shared()};
  Brain brain;
  Creature self;
  Creature prey;
  std::vector<std::unique_ptr<Branch>> others;
  std::unique_ptr<Branch> eyeBranch;
  std::unique_ptr<Organ> eye;
};

void BM_EyeAct(benchmark::State& state) {
  EyeRoom room;
  // The reference cast throws std::bad_cast if "sight" yields another organ type.
  auto& eye = dynamic_cast<OrganSight&>(*room.eye);
  float angle = 0.0f;
  for (auto _ : state) {
    // Steps of 7 degrees repeat a heading only after 360 calls.
    angle += 7.0f;  // look around: different rays each call
    room.eyeBranch->SetAngleDegrees(angle);
    eye.Act();
    benchmark::DoNotOptimize(eye.level);
  }
  // 1,000 iterations at 15 rays count as 15,000; kIsRate then divides by the elapsed time.
  const double rays = static_cast<double>(state.iterations()) * eye.rayCount;
  state.counters["rays_per_s"] = benchmark::Counter(rays, benchmark::Counter::kIsRate);
  state.counters["bodies"] = room.dish.physics->world->GetBodyCount();
}
BENCHMARK(BM_EyeAct)->Unit(benchmark::kMicrosecond);

}  // namespace

BENCHMARK_MAIN();
