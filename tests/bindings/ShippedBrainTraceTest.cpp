// The brains of the shipped creatures run for ten seconds with keys held and
// somas stimulated in turn; a hash of the bits of every substep voltage of
// every biobit must come out as recorded. Any change to the order or the
// kind of the floating-point work of the solver, the channels or the
// synapses changes these hashes.
#include <algorithm>
#include <cstdint>
#include <cstring>
#include <filesystem>
#include <map>

#include "../../tools/creaturecheck/HeadlessDish.h"
#include "BindingsTestKit.h"
#include "bindings/CreatureDocument.h"
#include "body/Creature.h"
#include "platform/InputState.h"

namespace {

class ShippedBrainTrace : public BindingsTest {};

struct Fnv {
  uint64_t value = 1469598103934665603ull;
  void Add(uint32_t word) {
    for (int i = 0; i < 4; ++i) {
      value ^= (word >> (8 * i)) & 0xffu;
      value *= 1099511628211ull;
    }
  }
  void Add(float f) {
    uint32_t bits = 0;
    std::memcpy(&bits, &f, sizeof bits);
    Add(bits);
  }
};

// Ten seconds of one creature's brain alone (no dish step): every half
// second another key goes down and the one before comes up, and every
// second another soma is stimulated for a quarter second.
uint64_t TraceHash(Brain& brain) {
  const int keys[] = {38, 32, 37, 39, 40, 87, 65, 83, 68, 81};
  Fnv hash;
  int held = 0;
  for (int frame = 0; frame < 600; ++frame) {
    if (frame % 30 == 0) {
      if (held) GameInput().KeyEvent(held, false);
      held = keys[(frame / 30) % 10];
      GameInput().KeyEvent(held, true);
    }
    if (frame % 60 == 0) {
      std::vector<Biobit*> somas;
      for (const auto& b : brain.Biobits()) {
        if (b->IsSoma()) somas.push_back(b.get());
      }
      if (!somas.empty()) somas[static_cast<size_t>(frame / 60) % somas.size()]->stimulation = frame % 120 ? -15 : 15;
    }
    brain.Update();
    brain.Simulate(1.0f / 60.0f);
    for (const auto& b : brain.Biobits()) {
      for (float v : b->VoltageHistory()) hash.Add(v);
    }
    GameInput().EndUpdate();
  }
  if (held) GameInput().KeyEvent(held, false);
  return hash.value;
}

TEST_F(ShippedBrainTrace, VoltagesMatchTheRecordedRunToTheBit) {
  // Recorded from the brain step as it was before its data was laid out
  // for the step; the creatures wired through axons recorded again with
  // that step unchanged (the drifter's hash held).
  const std::map<std::string, uint64_t> recorded = {
      {"bobber.json", 0x80bde90a2b7c0172ull},  {"browser.json", 0x597236054fb512a5ull},
      {"drifter.json", 0x14650fb0739d0383ull}, {"grappler.json", 0x586bbd51461685d1ull},
      {"gulper.json", 0xca2c06522c841c52ull},  {"sculler.json", 0xcc9a241da451bd66ull},
      {"snapper.json", 0x1fcad71c9e6c7a45ull}, {"squirt.json", 0x3a6fb8ec330a6ba7ull},
  };
  std::vector<std::filesystem::path> files;
  for (const auto& entry : std::filesystem::directory_iterator(SourceDir() + "/data/creatures/")) {
    if (entry.path().extension() == ".json") files.push_back(entry.path());
  }
  std::sort(files.begin(), files.end());
  ASSERT_EQ(files.size(), recorded.size());
  for (const auto& path : files) {
    const std::string name = path.filename().string();
    GameRandom::SetSeed(20261214);
    HeadlessDish headless;
    std::unique_ptr<Creature> creature =
        CreatureDocument::FromJsonText(Files::LoadText(path.string()).value_or(""), headless.dish);
    ASSERT_NE(creature, nullptr) << name;
    ASSERT_NE(creature->brain, nullptr) << name;
    const uint64_t hash = TraceHash(*creature->brain);
    ASSERT_TRUE(recorded.count(name)) << name;
    EXPECT_EQ(hash, recorded.at(name)) << name << " 0x" << std::hex << hash;
    creature->Destroy();
  }
}

}  // namespace
