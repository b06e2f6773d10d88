#pragma once
// A live dish with branches, a brain with somas whose sensory channels can
// be counted, captured log lines and a recording sound backend for organ tests.
#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <string>
#include <vector>

#include "app/FakeSoundChannels.h"
#include "app/Log.h"
#include "app/time/MilliClock.h"
#include "app/sound/SoundGroup.h"
#include "app/time/TimeKeeper.h"
#include "app/SharedObjects.h"
#include "body/BodyTestSupport.h"
#include "body/limbs/Branch.h"
#include "body/CellMaker.h"
#include "body/Creature.h"
#include "body/organs/Organ.h"
#include "brain/Biobit.h"
#include "brain/Brain.h"
#include "brain/Bundle.h"
#include "brain/cells/Cell.h"
#include "brain/Choice.h"
#include "brain/channels/IonChannel.h"
#include "platform/files/Files.h"
#include "platform/Random.h"
#include "render/sprites/ZelSprite.h"
#include "support/TestSupport.h"
#include "support/TestServices.h"

// A clock the test moves by hand.
class OrganClock : public MilliClock {
 public:
  int64_t now = 1000;
  int64_t NowMs() const override { return now; }
};

class OrganTest : public ::testing::Test, private ICellMaker {
 public:  // the golden test borrows the kit
  void SetUp() override {
    GameRandom::SetSeed(424242);
    Files::SetDataRoot(SourceDir() + "/data/");
    keeper = &shared.MakeTimeKeeper(clock);
    Advance(0);  // no time has passed since
    dish.Init();
    dish.live = true;
    brain.Init();
    own.Init(&dish);
    other.Init(&dish);
    ClearSoundCache();
    ClearSoundGroups();
    CreateSoundGroups();
    for (const char* file : {"sfx/creatures/eat_1.ogg", "sfx/creatures/eat_2.ogg", "sfx/creatures/call_3.wav"}) {
      sounds.AddFile(file);
    }
    SetLogMirror([this](const std::string& line) { logs.push_back(line); });
    SetCellMaker(this);
  }
  void TearDown() override { SetLogMirror(nullptr); }

  b2World& World() { return *dish.physics->world; }

  // The frame time of the next updates becomes ms.
  void Advance(int64_t ms) {
    clock.now += ms;
    keeper->Tick();
  }

  static Polygon Square(float h) {
    Polygon piece;
    piece.vertices = MakeSharedVertices({{-h, -h}, {h, -h}, {h, h}, {-h, h}});
    return piece;
  }
  // A square branch of half size h at (x, y), owned by the test, of creature c.
  Branch* AddBranch(float x, float y, float h = 1.0f, Creature* c = nullptr, float angle = 0.0f) {
    auto branch = BranchPoly::Create(&World(), {x, y}, angle, {Square(h)}, std::nullopt, std::nullopt);
    branch->creature = c != nullptr ? c : &own;
    branch->dish = &dish;
    branch->FinishCreate();
    ownedBranches.push_back(std::move(branch));
    return ownedBranches.back().get();
  }

  // A soma with n sensory channels (closed), and one plain channel first.
  Biobit* Soma(int sensory) {
    auto soma = std::make_unique<Biobit>();
    soma->Setup();
    soma->TakeNewId(brain);
    soma->SetCell(brain.GetOrCreateCell(brain.NewCellId()));
    for (int i = 0; i <= sensory; ++i) {
      auto channel = std::make_shared<IonChannel>();
      channel->Init(soma.get());
      channel->SetSensory(i > 0);
      channel->OverrideOpen(false);
      soma->AddChannel(channel);
    }
    return brain.AddBiobit(std::move(soma));
  }
  // New somas are plain ones with two sensory channels; the scripts they name are kept.
  Biobit* MakeCell(const std::string& script, Brain& target, HexTile*, Biobit*) override {
    if (&target != &brain) return nullptr;
    madeFrom.push_back(script);
    return Soma(2);
  }
  // A soma at the base of a bundle of `members` biobits (the base included).
  Biobit* BundleSoma(int members, int sensoryEach) {
    Biobit* base = Soma(0);
    base->MakeBundle();
    for (int i = 1; i < members; ++i) base->GetBundle()->AddBiobit(Soma(sensoryEach), Vector3(i, -i, 0));
    return base;
  }
  static int OpenSensory(const Biobit* b) {
    int n = 0;
    for (const auto& c : b->Channels()) n += c->IsSensory() && c->IsOpen() ? 1 : 0;
    return n;
  }
  static void CloseAll(Biobit* b) {
    for (auto& c : b->Channels()) c->OverrideOpen(false);
  }
  static void AddSlider(Biobit* b, const std::string& label, float value) {
    auto slider = std::make_shared<ChoiceSlider>();
    slider->Setup(label, -1000.0f, value, 1000.0f, value);
    b->AddOption(slider);
  }
  static void AddVariant(Biobit* b, const std::string& label, const std::string& selected) {
    auto variant = std::make_shared<ChoiceVariant>();
    variant->SetVariants(label, selected, "other", "", "", 0);
    b->AddOption(variant);
  }
  // The organ of that name on the branch, linked to the soma when given.
  template <class Kind = Organ>
  Kind* Make(const std::string& name, Branch* branch, Biobit* soma = nullptr) {
    organs.push_back(CreateOrganByName(&dish, branch, name, &brain, soma != nullptr ? soma->Id() : -1));
    return dynamic_cast<Kind*>(organs.back().get());
  }
  // One live step: the creature's and the force pass's organ updates, then the physics.
  void LiveStep() {
    for (int pass = 0; pass < 2; ++pass) {
      for (auto& organ : organs) {
        if (organ) organ->Update();
      }
    }
    dish.physics->Step(DishEngine::StepSeconds());
  }
  bool Logged(const std::string& text) const {
    return std::any_of(logs.begin(), logs.end(),
                       [&](const std::string& l) { return l.find(text) != std::string::npos; });
  }
  int CountLogged(const std::string& text) const {
    return static_cast<int>(std::count_if(logs.begin(), logs.end(),
                                          [&](const std::string& l) { return l.find(text) != std::string::npos; }));
  }

  TestServices shared;  // the platform's and the game's shared state, fresh for each test
  OrganClock clock;
  TimeKeeper* keeper = nullptr;
  DishEngine dish{shared.Objects()};
  Brain brain;
  FakeSoundChannels sounds;
  Creature own;
  Creature other;
  std::vector<std::string> logs;
  std::vector<std::string> madeFrom;  // the scripts the cell maker was asked for
  // Organs go before the branches they point at.
  std::vector<std::unique_ptr<Branch>> ownedBranches;
  std::vector<std::unique_ptr<Organ>> organs;
};
