// Dish steps per second for 20 creatures' worth of bodies and joints (400
// bodies, 380 spring joints), against the same bodies and joints stepped in a
// plain Box2D world with the same iterations. Prints the overhead ratio.
//
// BM_CrowdAtOnePoint: Arg shipped grapplers added at one point of a live
// dish, then stepped a frame at a time for up to 60 steps or 10 s of wall
// time, in a process of its own (forked) so each row's memory is its own.
// Counters: ms_per_step, steps (fewer than 60: the deadline came first),
// rss_growth_mb (peak resident set over the adding and the steps), contacts
// (the world's after the last step).
#include <benchmark/benchmark.h>
#include <box2d/box2d.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <fstream>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "app/AppTestSupport.h"
#include "app/AppState.h"
#include "app/time/TimeKeeper.h"
#include "app/SharedObjects.h"
#include "bindings/CreatureDocument.h"
#include "bindings/ScriptBindings.h"
#include "body/Creature.h"
#include "body/physics/BodyTag.h"
#include "body/limbs/BranchPhysics.h"
#include "body/dish/DishEngine.h"
#include "../tools/creaturecheck/HeadlessDish.h"
#include "app/Log.h"
#include "platform/files/Files.h"
#include "ProcessStatus.h"
#include "support/AssetCacheReset.h"
#include "support/TestSupport.h"

namespace {

constexpr int kCreatures = 20;
constexpr int kSegments = 20;
constexpr float kSegmentLength = 1.0f;

// A chain of box branches joined by angular springs.
class ChainCreature : public ICreature {
 public:
  explicit ChainCreature(int id) : id_(id) {}
  int Id() const override { return id_; }
  std::string Name() const override { return "chain"; }
  bool IsDestroyed() const override { return false; }
  void Destroy() override {}
  void Update(float, bool) override {}
  void UpdateFrame() override {}
  Vector2 GetPosition() const override { return CopyVector2(branches[0]->body->GetPosition()); }
  int BranchCount() const override { return static_cast<int>(branches.size()); }
  BranchPhysics* BranchAt(int index) override { return branches[index].get(); }
  void Draw(DrawLayer*) override {}
  void DrawLights(DrawLayer*) override {}
  void DrawBrainOverlay(DrawLayer*) override {}
  std::vector<std::unique_ptr<BranchPhysics>> branches;

 private:
  int id_;
};

// Makes one creature's bodies; `joined` receives each neighbouring pair.
std::vector<b2Body*> MakeChain(b2World& world, int index, std::vector<std::pair<b2Body*, b2Body*>>& joined) {
  std::vector<b2Body*> bodies;
  float x0 = static_cast<float>(index % 5) * 22.0f;
  float y0 = static_cast<float>(index / 5) * 0.7f;  // rows 0.1 apart: they bump
  for (int s = 0; s < kSegments; ++s) {
    b2BodyDef def;
    def.type = b2_dynamicBody;
    def.position.Set(x0 + s * kSegmentLength, y0);
    def.angle = 0.05f * static_cast<float>(s % 3);
    def.linearVelocity.Set(index % 2 == 0 ? 1.0f : -1.0f, (index / 5) % 2 == 0 ? 0.5f : -0.5f);
    b2Body* body = world.CreateBody(&def);
    b2PolygonShape box;
    box.SetAsBox(kSegmentLength * 0.5f, 0.3f);
    b2FixtureDef fixture;
    fixture.shape = &box;
    fixture.density = 1.0f;
    fixture.filter.groupIndex = static_cast<int16_t>(-(index + 1));
    body->CreateFixture(&fixture);
    if (!bodies.empty()) joined.emplace_back(bodies.back(), body);
    bodies.push_back(body);
  }
  return bodies;
}

struct DishFixture {
  FakeMilliClock clock;
  std::unique_ptr<TimeKeeper> keeper;
  DishEngine dish{Shared()};
  DishFixture() {
    clock.now = 100000;
    keeper = CreateTimeKeeper(clock);
    dish.Init();
    dish.SetRoom(nullptr);
    dish.live = true;
    for (int c = 0; c < kCreatures; ++c) {
      auto creature = std::make_unique<ChainCreature>(c + 1);
      std::vector<std::pair<b2Body*, b2Body*>> joined;
      for (b2Body* body : MakeChain(*dish.physics->world, c, joined)) {
        creature->branches.push_back(std::make_unique<BranchPhysics>());
        creature->branches.back()->body = body;
        creature->branches.back()->area = body->GetMass();
        SetBodyBranch(body, creature->branches.back().get());
      }
      for (auto& [a, b] : joined) {
        Vector2 anchor(kSegmentLength * 0.5f, 0.0f);
        dish.physics->CreateRevoluteJoint(a, b, &anchor, 20.0f, 30.0f, 1.0f);
      }
      dish.AddCreature(std::move(creature));
    }
  }
  // One frame of 16 ms: one fixed step at speed 1, with the frame upkeep.
  void Frame() {
    clock.now += 16;
    Shared().timeKeeper->Tick();
    dish.Update();
  }
};

struct PlainFixture {
  b2World world{b2Vec2(0.0f, 0.0f)};
  PlainFixture() {
    // The dish's springs keep every body awake; so does this world.
    world.SetAllowSleeping(false);
    world.SetContinuousPhysics(false);
    for (int c = 0; c < kCreatures; ++c) {
      std::vector<std::pair<b2Body*, b2Body*>> joined;
      MakeChain(world, c, joined);
      for (auto& [a, b] : joined) {
        b2RevoluteJointDef def;
        def.Initialize(a, b, a->GetWorldPoint(b2Vec2(kSegmentLength * 0.5f, 0.0f)));
        def.enableLimit = true;
        def.lowerAngle = -0.5235988f;
        def.upperAngle = 0.5235988f;
        def.enableMotor = true;
        def.maxMotorTorque = 5.0f;
        world.CreateJoint(&def);
      }
    }
  }
  void Step() { world.Step(1.0f / 60.0f, 12, 3); }
};

void BM_DishStep(benchmark::State& state) {
  DishFixture fixture;
  AppState shared;
  shared.pulses.pulseMedium = 0.5f;
  for (auto _ : state) fixture.Frame();
  state.SetItemsProcessed(state.iterations());
  state.counters["bodies"] = fixture.dish.physics->world->GetBodyCount();
  state.counters["joints"] = fixture.dish.physics->world->GetJointCount();
  state.counters["contacts"] = fixture.dish.physics->world->GetContactCount();
}
BENCHMARK(BM_DishStep)->Unit(benchmark::kMicrosecond);

void BM_PlainWorldStep(benchmark::State& state) {
  PlainFixture fixture;
  for (auto _ : state) fixture.Step();
  state.SetItemsProcessed(state.iterations());
  state.counters["bodies"] = fixture.world.GetBodyCount();
  state.counters["joints"] = fixture.world.GetJointCount();
  state.counters["contacts"] = fixture.world.GetContactCount();
}
BENCHMARK(BM_PlainWorldStep)->Unit(benchmark::kMicrosecond);

struct CrowdFigures {
  double msPerStep = 0.0;
  int steps = 0;
  double rssGrowthMb = 0.0;
  int contacts = 0;
};

// One row in a child process: its figures, or steps -1 when it did not end.
CrowdFigures CrowdOnce(int count) {
  int pipeEnds[2];
  if (pipe(pipeEnds) != 0) std::exit(2);
  const pid_t child = fork();
  if (child == 0) {
    close(pipeEnds[0]);
    // A row that cannot step at all is ended from outside.
    alarm(60);
    CrowdFigures f;
    {
      const std::string text = Files::LoadText(SourceDir() + "/data/creatures/grappler.json").value_or("");
      HeadlessDish headless;
      std::ofstream("/proc/self/clear_refs") << "5";
      const int64_t rssBefore = StatusKb("self", "VmRSS");
      for (int i = 0; i < count; ++i) {
        std::unique_ptr<Creature> creature = CreatureDocument::FromJsonText(text, headless.dish);
        if (!creature) std::_Exit(3);
        creature->SetPosition(Vector2(1000.0f, 600.0f), 0.0f);
        headless.dish.AddCreature(std::move(creature));
      }
      const auto start = std::chrono::steady_clock::now();
      double elapsedMs = 0.0;
      while (f.steps < 60 && elapsedMs < 10000.0) {
        headless.Run(1);
        ++f.steps;
        elapsedMs = std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start).count();
      }
      f.msPerStep = elapsedMs / f.steps;
      f.rssGrowthMb = static_cast<double>(StatusKb("self", "VmHWM") - rssBefore) / 1024.0;
      f.contacts = headless.dish.physics->world->GetContactCount();
    }
    const ssize_t written = write(pipeEnds[1], &f, sizeof f);
    std::_Exit(written == sizeof f ? 0 : 1);
  }
  close(pipeEnds[1]);
  CrowdFigures f;
  const ssize_t got = read(pipeEnds[0], &f, sizeof f);
  close(pipeEnds[0]);
  int status = 0;
  waitpid(child, &status, 0);
  if (got != sizeof f || !WIFEXITED(status) || WEXITSTATUS(status) != 0) f.steps = -1;
  return f;
}

void BM_CrowdAtOnePoint(benchmark::State& state) {
  Files::SetDataRoot(SourceDir() + "/data/");
  ResetAssetCaches();
  InstallScriptBindings();
  SetLogMirror([](const std::string&) {});
  CrowdFigures f;
  for (auto _ : state) f = CrowdOnce(static_cast<int>(state.range(0)));
  state.counters["ms_per_step"] = f.msPerStep;
  state.counters["steps"] = f.steps;
  state.counters["rss_growth_mb"] = f.rssGrowthMb;
  state.counters["contacts"] = f.contacts;
}
BENCHMARK(BM_CrowdAtOnePoint)->Arg(20)->Arg(50)->Arg(200)->Iterations(1)->Unit(benchmark::kMillisecond);

// Keeps each benchmark's time per step for the ratio line and passes every
// run on to the report in the format asked for (console or json).
class RatioReporter : public benchmark::BenchmarkReporter {
 public:
  explicit RatioReporter(std::unique_ptr<benchmark::BenchmarkReporter> report) : report_(std::move(report)) {}
  bool ReportContext(const Context& context) override { return report_->ReportContext(context); }
  void ReportRuns(const std::vector<Run>& runs) override {
    for (const Run& run : runs) {
      if (run.run_type == Run::RT_Iteration) times[run.benchmark_name()] = run.GetAdjustedRealTime();
    }
    report_->ReportRuns(runs);
  }
  void Finalize() override { report_->Finalize(); }
  std::map<std::string, double> times;

 private:
  std::unique_ptr<benchmark::BenchmarkReporter> report_;
};

std::unique_ptr<benchmark::BenchmarkReporter> ReportFor(int argc, char** argv) {
  std::string format = "console";
  const std::string flag = "--benchmark_format=";
  for (int i = 1; i < argc; ++i) {
    const std::string arg = argv[i];
    if (arg.rfind(flag, 0) == 0) format = arg.substr(flag.size());
  }
  if (format == "json") return std::make_unique<benchmark::JSONReporter>();
  return std::make_unique<benchmark::ConsoleReporter>();
}

}  // namespace

int main(int argc, char** argv) {
  RatioReporter reporter(ReportFor(argc, argv));
  benchmark::Initialize(&argc, argv);
  benchmark::RunSpecifiedBenchmarks(&reporter);
  auto dish = reporter.times.find("BM_DishStep");
  auto plain = reporter.times.find("BM_PlainWorldStep");
  if (dish != reporter.times.end() && plain != reporter.times.end() && plain->second > 0.0) {
    // Commentary, not report: standard error.
    std::fprintf(stderr, "dish / plain world time per step: %.2fx (target at most 1.5x)\n",
                 dish->second / plain->second);
  }
  benchmark::Shutdown();
  return 0;
}
