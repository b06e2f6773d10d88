// creaturegen NAME [--data DIR]: makes the game's default creature (its core
// alone) in a headless dish, names it and writes its document, as the game
// saves it, to standard output. The shipped creatures come from it:
//
//     build/tools/creaturegen/creaturegen drifter > data/creatures/drifter.json
//
// The game's print goes to standard error. Exit 2 for a usage error, 1 when
// no creature could be made.
#include <unistd.h>

#include <cstdio>
#include <string>

#include "app/Assets.h"
#include "app/MilliClock.h"
#include "app/TimeKeeper.h"
#include "bindings/CreatureDocument.h"
#include "bindings/ScriptBindings.h"
#include "body/Creature.h"
#include "body/DishEngine.h"
#include "platform/Files.h"
#include "platform/Random.h"

namespace {

int Usage() {
  std::fputs("usage: creaturegen NAME [--data DIR]\n", stderr);
  return 2;
}

struct FixedClock : MilliClock {
  int64_t NowMs() const override { return 100000; }
};

}  // namespace

int main(int argc, char** argv) {
  std::string name;
  std::string data = CREATUREGEN_DATA;
  for (int i = 1; i < argc; ++i) {
    const std::string arg = argv[i];
    if (arg == "--data" && i + 1 < argc) {
      data = argv[++i];
    } else if (name.empty() && arg.rfind("--", 0) != 0) {
      name = arg;
    } else {
      return Usage();
    }
  }
  if (name.empty()) return Usage();

  // The document keeps standard output; the game's print goes to standard error.
  std::fflush(stdout);
  FILE* product = fdopen(dup(1), "w");
  dup2(2, 1);
  if (data.back() != '/') data += '/';
  Files::SetDataRoot(data);
  ResetAssetCaches();
  InstallScriptBindings();
  // The same document on every run: ids and random tags come from the seed.
  GameRandom::SetSeed(2026);
  FixedClock clock;
  auto keeper = CreateTimeKeeper(clock);

  DishEngine dish;
  dish.Init();
  std::unique_ptr<Creature> creature = Creature::CreateDefault(&dish);
  if (!creature || creature->branches.empty()) return 1;
  creature->name = name;
  std::fprintf(product, "%s\n", CreatureDocument::ToJsonText(*creature).c_str());
  std::fflush(product);
  return 0;
}
