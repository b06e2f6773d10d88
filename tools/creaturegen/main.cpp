// creaturegen NAME [--design DESIGN] [--beat N] [--data DIR]: makes a creature in a
// headless dish, names it and writes its document, as the game saves it, to
// standard output. Without a design it is the game's default creature (its
// core alone); a design adds shipped limbs round the core and pacemakers
// that drive their muscles and organs (--beat sets their beat instead of the
// design's, for trying a design's timing). The shipped creatures come from it:
//
//     build/tools/creaturegen/creaturegen drifter > data/creatures/drifter.json
//     build/tools/creaturegen/creaturegen sculler --design sculler > data/creatures/sculler.json
//
// (tools/creaturegen/make_creatures.sh makes them all.) The game's print
// goes to standard error. Exit 2 for a usage error, 1 when no creature
// could be made.
#include <unistd.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <sstream>
#include <string>
#include <vector>

#include "app/files/Assets.h"
#include "app/time/MilliClock.h"
#include "app/time/TimeKeeper.h"
#include "bindings/BiobitGenerator.h"
#include "bindings/CreatureDocument.h"
#include "bindings/LimbGenerator.h"
#include "bindings/ScriptBindings.h"
#include "body/limbs/Branch.h"
#include "body/Creature.h"
#include "body/CreatureParts.h"
#include "body/dish/DishEngine.h"
#include "body/limbs/Limb.h"
#include "body/organs/Organ.h"
#include "brain/Biobit.h"
#include "brain/Brain.h"
#include "brain/Choice.h"
#include "brain/Ganglion.h"
#include "brain/HexTile.h"
#include "brain/cells/Cell.h"
#include "brain/cells/NeuriteTypes.h"
#include "platform/files/Files.h"
#include "platform/Random.h"

namespace {

int Usage() {
  std::fputs("usage: creaturegen NAME [--design DESIGN] [--beat N] [--data DIR]\n", stderr);
  return 2;
}

struct FixedClock : MilliClock {
  int64_t NowMs() const override { return 100000; }
};

// One limb of a design: which, where round the core (degrees, 0 to the
// right, 90 down), how far out, whether a pacemaker drives it, the arrow
// keys whose key neurons drive it (space-separated, one neuron per key for
// the whole creature) and the earlier part whose organ's soma (an eye's)
// excites it.
struct Part {
  const char* limb;
  float around;
  float out;
  bool driven;
  const char* keys = "";
  int seenBy = -1;
};

// A design: its limbs and the pacemakers' beat; with one beat, a single
// pacemaker drives every driven limb, so they stroke together.
struct Design {
  const char* name;
  std::vector<Part> parts;
  int beat;
  bool oneBeat = false;
};

const std::vector<Design>& Designs() {
  static const std::vector<Design> designs = {
      // Two fins beating together behind the core.
      {"sculler", {{"fin", 150, 14, true}, {"fin", 210, 14, true}}, 90},
      // One jet pushing from behind, an eye looking ahead.
      {"squirt", {{"jet", 180, 12, true}, {"eye", 0, 12, false}}, 55},
      // A grazer's mouth ahead, a fin on each flank.
      {"browser", {{"grazer", 0, 12, false}, {"fin", 90, 14, true}, {"fin", 270, 14, true}}, 70},
      // A tooth and an eye ahead, a jet behind.
      {"snapper", {{"tooth", 0, 12, true}, {"eye", 300, 12, false}, {"jet", 180, 12, true}}, 50},
      // A balloon on top, frills below, a fin behind.
      {"bobber", {{"balloon", 270, 12, false}, {"frill", 90, 12, false}, {"fin", 180, 14, true}}, 80},
      // A sucker and a harpoon ahead, two jets behind.
      {"grappler",
       {{"sucker", 330, 12, false}, {"harpoon", 30, 12, false}, {"jet", 160, 12, true}, {"jet", 200, 12, true}},
       140},
      // A mouth ahead and three fins.
      {"gulper",
       {{"mouth", 0, 12, false}, {"fin", 120, 14, true}, {"fin", 180, 14, true}, {"fin", 240, 14, true}},
       100},
      // Two jets steered by the arrow keys: Left fires the right-hand jet
      // and turns left, Right the left-hand one.
      {"steerer", {{"jet", 155, 12, false, "left"}, {"jet", 205, 12, false, "right"}}, 0},
      // An eye on each side of the front, each wired across to the jet on
      // the other side: it turns toward what it sees and swims to it.
      {"seeker",
       {{"eye", 330, 12, false},
        {"eye", 30, 12, false},
        {"jet", 160, 12, false, "", 0},
        {"jet", 200, 12, false, "", 1}},
       0},
      // A fast-beating jet behind, an eye ahead and a frill on each flank
      // that keeps it running straight: the races' example.
      {"dart",
       {{"jet", 180, 12, true}, {"eye", 0, 12, false}, {"frill", 90, 12, false}, {"frill", 270, 12, false}},
       75},
      // A mouth ahead, a jet behind: it swims straight into what lies ahead.
      {"forager", {{"mouth", 0, 12, false}, {"jet", 180, 12, true}}, 60},
      // A sucker below that grips whenever its pacemaker beats, a fin behind.
      {"clinger", {{"sucker", 90, 12, true}, {"fin", 180, 14, false}}, 80},
      // One jet set low behind the core: it swims up and ahead, into a
      // current that sweeps down.
      {"tacker", {{"jet", 160, 12, true}}, 120, true},
  };
  return designs;
}

// The efferent somas a limb brought: its muscles' and its organs' cells.
std::vector<Biobit*> DrivenSomas(Creature& creature, size_t musclesBefore, const Limb& limb) {
  std::vector<Biobit*> somas;
  for (size_t i = musclesBefore; i < creature.muscles.size(); ++i) {
    if (Biobit* soma = creature.brain->FindBiobit(creature.muscles[i]->SomaId())) somas.push_back(soma);
  }
  for (Branch* branch : limb.branches) {
    if (branch->organ == nullptr || branch->organ->SomaId() <= 0) continue;
    if (Biobit* soma = creature.brain->FindBiobit(branch->organ->SomaId())) somas.push_back(soma);
  }
  return somas;
}

// Selects a variant of a cell's option by its label, then runs the cell's
// script again so its channels and graphic take it.
void SelectOption(Biobit& cell, const std::string& label, const std::string& variant) {
  for (const auto& option : cell.Options()) {
    if (option->label != label) continue;
    if (auto* variants = dynamic_cast<ChoiceVariant*>(option.get())) variants->Select(variant);
  }
  const std::vector<std::shared_ptr<Choice>> kept = cell.Options();
  cell.ApplyScriptByHash(cell.ScriptHash(), &kept);
}

// The soma of the limb's organ, if it has one.
Biobit* OrganSoma(Creature& creature, const Limb& limb) {
  for (Branch* branch : limb.branches) {
    if (branch->organ != nullptr && branch->organ->SomaId() > 0)
      return creature.brain->FindBiobit(branch->organ->SomaId());
  }
  return nullptr;
}

// Wires `from` to `to` as a player's drag with the connect tool does: from
// whichever of the cell's own tiles has the shortest path (its soma, or an
// axon it grew before, which forks), an axon grows along the ganglion's
// path and the synapse leaves its last tile, so each wire joins neighbours.
bool Wire(Brain& brain, Ganglion& ganglion, Biobit& from, Biobit& to, const std::string& type) {
  Cell* cell = from.GetCell();
  if (cell == nullptr || to.Tile() == nullptr) return false;
  Biobit* start = nullptr;
  std::vector<HexTile*> route;
  for (const auto& own : brain.Biobits()) {
    if (own->IsDeleted() || own->GetCell() != cell || !own->permissions.canConnect) continue;
    if (own->Tile() == nullptr || !ganglion.Owns(own->Tile())) continue;
    std::vector<HexTile*> path = ganglion.FindPath(own->Tile(), to.Tile(), cell->id);
    if (path.empty() || path.front() != to.Tile()) continue;
    if (start == nullptr || path.size() < route.size()) {
      start = own.get();
      route = std::move(path);
    }
  }
  if (start == nullptr) {
    std::fprintf(stderr, "creaturegen: no path from %s to %s\n", from.name.c_str(), to.name.c_str());
    return false;
  }
  Biobit* tip = start;
  for (size_t i = route.size(); i-- > 1;) {
    BiobitGenerator* generator = FindCellGenerator(NeuriteScriptName(tip->NeuriteType(), cell->simulateAxons));
    Biobit* grown = generator != nullptr ? generator->MakeCell(brain, route[i], tip) : nullptr;
    if (grown == nullptr) return false;
    grown->name = tip->name;
    tip = grown;
  }
  tip->AddSynapse(&to, type);
  return true;
}

// Builds the design onto the default creature; false when a part fails.
bool Build(Creature& creature, DishEngine& dish, const Design& design) {
  Brain& brain = *creature.brain;
  if (brain.Ganglia().empty()) brain.AddGanglion();
  Ganglion& ganglion = *brain.Ganglia()[0];
  // The limbs the body editor offers, by their names.
  LimbGenerators().folder = "limbs";
  LimbGenerators().LoadAll();
  BiobitGenerator* pacemakers = FindCellGenerator("soma_pacemaker");
  BiobitGenerator* keyCells = FindCellGenerator("soma_key");
  if (pacemakers == nullptr || keyCells == nullptr) return false;
  int placed = 0;
  Biobit* shared = nullptr;
  std::vector<std::pair<std::string, Biobit*>> keyNeurons;
  std::vector<Limb*> made;
  for (const Part& part : design.parts) {
    LimbGenerator* generator = FindLimbGenerator(part.limb);
    if (generator == nullptr) {
      std::fprintf(stderr, "creaturegen: no limb %s\n", part.limb);
      return false;
    }
    std::unique_ptr<Limb> limb = generator->MakeLimb(dish, -1, 1.0f);
    if (!limb) return false;
    const float radians = part.around * 3.14159265f / 180.0f;
    limb->SetPosition(Vector2(std::cos(radians) * part.out, std::sin(radians) * part.out), part.around);
    const size_t musclesBefore = creature.muscles.size();
    if (!limb->AttachToCreature(creature, creature.baseBranch)) return false;
    Limb* kept = creature.AdoptLimb(std::move(limb));
    made.push_back(kept);
    const std::vector<Biobit*> driven = DrivenSomas(creature, musclesBefore, *kept);
    if (part.seenBy >= 0 && static_cast<size_t>(part.seenBy) < made.size()) {
      Biobit* eye = OrganSoma(creature, *made[static_cast<size_t>(part.seenBy)]);
      if (eye == nullptr) return false;
      for (Biobit* soma : driven) {
        if (!Wire(brain, ganglion, *eye, *soma, "excite")) return false;
      }
    }
    std::istringstream keys(part.keys);
    for (std::string key; keys >> key;) {
      auto found = std::find_if(keyNeurons.begin(), keyNeurons.end(), [&](const auto& k) { return k.first == key; });
      if (found == keyNeurons.end()) {
        // Key neurons along a row above the centre, two columns apart.
        const int k = static_cast<int>(keyNeurons.size());
        HexTile* tile = ganglion.GetTileAt(-2 + 2 * k, 4 - k, -2 - k);
        Biobit* cell = tile != nullptr ? keyCells->MakeCell(brain, tile, nullptr) : nullptr;
        if (cell == nullptr) return false;
        SelectOption(*cell, "key", key);
        keyNeurons.emplace_back(key, cell);
        found = keyNeurons.end() - 1;
      }
      for (Biobit* soma : driven) {
        if (!Wire(brain, ganglion, *found->second, *soma, "excite")) return false;
      }
    }
    if (!part.driven) continue;
    // One pacemaker per driven limb (or one for all), a few tiles from the centre.
    Biobit* beat = shared;
    if (beat == nullptr) {
      // Rows of four, two columns apart; cube coordinates sum to zero.
      const int column = placed % 4;
      const int row = placed / 4;
      HexTile* tile = ganglion.GetTileAt(-3 + 2 * column, 3 - column - 2 * row, -column + 2 * row);
      beat = tile != nullptr ? pacemakers->MakeCell(brain, tile, nullptr) : nullptr;
      if (beat == nullptr) return false;
      ++placed;
      if (design.oneBeat) shared = beat;
      // The beat slider, then the script again so the channel takes it.
      if (beat->Options().size() > 1) {
        if (auto* slider = dynamic_cast<ChoiceSlider*>(beat->Options()[1].get())) {
          slider->SetValue(static_cast<float>(design.beat));
          const std::vector<std::shared_ptr<Choice>> kept = beat->Options();
          beat->ApplyScriptByHash(beat->ScriptHash(), &kept);
        }
      }
    }
    for (Biobit* soma : driven) {
      if (!Wire(brain, ganglion, *beat, *soma, "excite")) return false;
    }
  }
  return true;
}

}  // namespace

int main(int argc, char** argv) {
  std::string name;
  std::string design;
  std::string data = CREATUREGEN_DATA;
  int beat = 0;
  for (int i = 1; i < argc; ++i) {
    const std::string arg = argv[i];
    if (arg == "--data" && i + 1 < argc) {
      data = argv[++i];
    } else if (arg == "--beat" && i + 1 < argc) {
      beat = std::atoi(argv[++i]);
    } else if (arg == "--design" && i + 1 < argc) {
      design = argv[++i];
    } else if (name.empty() && arg.rfind("--", 0) != 0) {
      name = arg;
    } else {
      return Usage();
    }
  }
  if (name.empty()) return Usage();
  const Design* chosen = nullptr;
  for (const Design& d : Designs()) chosen = design == d.name ? &d : chosen;
  if (!design.empty() && chosen == nullptr) {
    std::fprintf(stderr, "creaturegen: no design %s\n", design.c_str());
    return Usage();
  }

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

  DishEngine dish{Shared()};
  dish.Init();
  std::unique_ptr<Creature> creature = Creature::CreateDefault(&dish);
  if (!creature || creature->branches.empty()) return 1;
  creature->name = name;
  Design tuned = chosen != nullptr ? *chosen : Design{};
  if (beat > 0) tuned.beat = beat;
  if (chosen != nullptr && !Build(*creature, dish, tuned)) return 1;
  std::fprintf(product, "%s\n", CreatureDocument::ToJsonText(*creature).c_str());
  std::fflush(product);
  return 0;
}
