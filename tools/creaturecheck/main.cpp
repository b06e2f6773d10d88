// creaturecheck FILE [--steps N] [--data DIR]: loads the creature document
// in a headless dish (no window, null sound), runs N live steps and frames
// (300 by default), saves it again and writes the saved document to standard
// output; exit 0. A refused document exits 1 after its ERROR line. With
// --swims DIST the creature must also have carried its core at least DIST
// from where it started (exit 1 otherwise). The game's print goes to
// standard error.
// creaturecheck FILE FILE...: loads and runs each in turn in one process,
// saving none, and after each is gone says on standard error how much
// memory the process holds (resident, and in use by the allocator), so
// that what a creature leaves behind shows; exit 1 when any was refused.
#include <malloc.h>
#include <unistd.h>

#include <vector>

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
#include "platform/LongWork.h"

namespace {

int Usage() {
  std::fputs(
      "usage: creaturecheck FILE [--steps N] [--swims DIST] [--data DIR]\n"
      "       creaturecheck FILE FILE... [--steps N] [--data DIR]\n",
      stderr);
  return 2;
}

bool ReadFile(const std::string& file, std::string& text) {
  std::ifstream in(file, std::ios::binary);
  if (!in) {
    std::fprintf(stderr, "creaturecheck: cannot read %s\n", file.c_str());
    return false;
  }
  std::ostringstream read;
  read << in.rdbuf();
  text = read.str();
  return true;
}

// What the process holds now, in one line on standard error: resident
// memory, and what the allocator has handed out and keeps.
void SayMemory(const std::string& file, const char* outcome) {
  // Freed pages the allocator still keeps go back first: what remains is held.
  malloc_trim(0);
  const struct mallinfo2 info = mallinfo2();
  std::fprintf(stderr, "creaturecheck: %s %s; held: resident %lld kB, allocated %zu kB, allocator %zu kB\n",
               file.c_str(), outcome, static_cast<long long>(LongWork::ResidentBytes() >> 10), info.uordblks >> 10,
               (info.arena + info.hblkhd) >> 10);
}

// Loads, runs and removes each creature in turn; 1 when any was refused.
int CheckSeveral(const std::vector<std::string>& files, long steps) {
  HeadlessDish headless;
  int result = 0;
  SayMemory("(start)", "before any creature");
  for (const std::string& file : files) {
    std::unique_ptr<Creature> loaded;
    {
      // The file's text goes, its buffer with it, once the creature is built.
      std::string text;
      if (!ReadFile(file, text)) return 2;
      loaded = CreatureDocument::FromJsonText(Files::DecodeText(text), headless.dish);
    }
    if (!loaded) {
      result = 1;
      SayMemory(file, "refused");
      continue;
    }
    Creature* creature = loaded.get();
    headless.dish.AddCreature(std::move(loaded));
    const int id = creature->id;
    headless.Run(static_cast<int>(steps));
    if (headless.dish.FindCreatureById(id) == creature) headless.dish.RemoveCreature(creature);
    // A frame lets the dish let go of what the creature's end left for it.
    headless.Run(1);
    SayMemory(file, "loaded and gone");
  }
  return result;
}

}  // namespace

int main(int argc, char** argv) {
  std::string file;
  std::vector<std::string> files;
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
    } else if (arg.rfind("--", 0) != 0) {
      files.push_back(arg);
    } else {
      return Usage();
    }
  }
  if (files.empty() || (files.size() > 1 && swims >= 0)) return Usage();
  file = files.front();
  std::string text;
  if (files.size() == 1 && !ReadFile(file, text)) return 2;

  // The document keeps standard output; the game's print goes to standard error.
  std::fflush(stdout);
  FILE* product = fdopen(dup(1), "w");
  dup2(2, 1);
  if (data.back() != '/') data += '/';
  Files::SetDataRoot(data);
  ResetAssetCaches();
  InstallScriptBindings();
  if (files.size() > 1) return CheckSeveral(files, steps);

  HeadlessDish headless;
  // As the game reads it: a byte-order mark or UTF-16 decoded first.
  std::unique_ptr<Creature> loaded = CreatureDocument::FromJsonText(Files::DecodeText(text), headless.dish);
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
