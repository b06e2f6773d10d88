// creaturecheck FILE [--steps N] [--data DIR]: loads the creature document
// in a headless dish (no window, null sound), runs N live steps and frames
// (300 by default), saves it again and writes the saved document to standard
// output; exit 0. A refused document exits 1 after its ERROR line. With
// --swims DIST the creature must also have carried its core at least DIST
// from where it started (exit 1 otherwise). The game's print goes to
// standard error.
#include <unistd.h>

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <sstream>
#include <string>

#include "HeadlessDish.h"
#include "app/files/Assets.h"
#include "bindings/CreatureDocument.h"
#include "bindings/ScriptBindings.h"
#include "body/Creature.h"
#include "platform/files/Files.h"

namespace {

int Usage() {
  std::fputs("usage: creaturecheck FILE [--steps N] [--swims DIST] [--data DIR]\n", stderr);
  return 2;
}

}  // namespace

int main(int argc, char** argv) {
  std::string file;
  std::string data = CREATURECHECK_DATA;
  long steps = 300;
  float swims = -1.0f;
  for (int i = 1; i < argc; ++i) {
    const std::string arg = argv[i];
    if (arg == "--steps" && i + 1 < argc) {
      char* end = nullptr;
      steps = std::strtol(argv[++i], &end, 10);
      if (*end != 0 || steps < 0 || steps > 1000000) return Usage();
    } else if (arg == "--swims" && i + 1 < argc) {
      char* end = nullptr;
      swims = std::strtof(argv[++i], &end);
      if (*end != 0 || !(swims >= 0)) return Usage();
    } else if (arg == "--data" && i + 1 < argc) {
      data = argv[++i];
    } else if (file.empty() && arg.rfind("--", 0) != 0) {
      file = arg;
    } else {
      return Usage();
    }
  }
  if (file.empty()) return Usage();
  std::ifstream in(file, std::ios::binary);
  if (!in) {
    std::fprintf(stderr, "creaturecheck: cannot read %s\n", file.c_str());
    return 2;
  }
  std::ostringstream text;
  text << in.rdbuf();

  // The document keeps standard output; the game's print goes to standard error.
  std::fflush(stdout);
  FILE* product = fdopen(dup(1), "w");
  dup2(2, 1);
  if (data.back() != '/') data += '/';
  Files::SetDataRoot(data);
  ResetAssetCaches();
  InstallScriptBindings();

  HeadlessDish headless;
  // As the game reads it: a byte-order mark or UTF-16 decoded first.
  std::unique_ptr<Creature> loaded = CreatureDocument::FromJsonText(Files::DecodeText(text.str()), headless.dish);
  if (!loaded) return 1;
  Creature* creature = loaded.get();
  headless.dish.AddCreature(std::move(loaded));
  const int id = creature->id;
  const Vector2 start = creature->GetPosition();
  headless.Run(static_cast<int>(steps));
  if (headless.dish.FindCreatureById(id) != creature) {
    std::fputs("creaturecheck: the creature died and left the dish; nothing to save\n", stderr);
    return swims >= 0 ? 1 : 0;
  }
  const Vector2 end = creature->GetPosition();
  const float moved = std::hypot(end.x - start.x, end.y - start.y);
  if (swims >= 0) std::fprintf(stderr, "creaturecheck: the core moved %.1f\n", moved);
  if (swims >= 0 && !(moved >= swims)) {
    std::fprintf(stderr, "creaturecheck: it did not swim (%.1f of %.1f)\n", moved, swims);
    return 1;
  }
  const std::string saved = CreatureDocument::ToJsonText(*creature);
  std::fprintf(product, "%s\n", saved.c_str());
  std::fflush(product);
  return 0;
}
