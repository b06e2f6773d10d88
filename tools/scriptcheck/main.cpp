// scriptcheck DATA_FOLDER: checks the game's cell, channel, synapse-type,
// light, tileset, limb, stamp and level scripts. Each script is compiled and run on a
// scratch object (a cell once per choice of its options, a limb built in a
// headless dish); the check fails on a script fault, on a text whose tokens
// preparation changes, on a channel, cell, bundle member or synapse channel
// named without a script, on two cells of one name, on a listed tileset that
// adds no tile or names art that is missing, and on a listed limb that does
// not build one root from its drawing, lacks its drawing or its icon, names
// an organ kind the game does not have, a call sound that is missing or a
// light without a script, and on a listed stamp
// that faults on a generated room or asks its tileset for a batch it does
// not have, on a listed level that does not compile or define its four
// entries, and on a cell graphic that is missing or unusable under any choice of the
// cell's options. Missing synapse icons are warnings.
// Standard output is the report; the game's print goes to standard error.
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <map>
#include <memory>
#include <set>
#include <string>
#include <vector>

#include "app/files/Assets.h"
#include "app/Log.h"
#include "app/TextUtils.h"
#include "app/files/ScriptFiles.h"
#include "bindings/BiobitScriptInterface.h"
#include "bindings/IonChannelScriptInterface.h"
#include "bindings/LightScriptInterface.h"
#include "bindings/LimbGenerator.h"
#include "bindings/ScriptBindings.h"
#include "bindings/ScriptCache.h"
#include "bindings/ScriptText.h"
#include "bindings/SynapseScriptInterface.h"
#include "body/organs/Organ.h"
#include "body/organs/OrganLarynx.h"
#include "brain/Biobit.h"
#include "brain/Brain.h"
#include "brain/BrainDraw.h"
#include "brain/Bundle.h"
#include "brain/cells/Cell.h"
#include "brain/Choice.h"
#include "brain/Ganglion.h"
#include "brain/channels/IonChannel.h"
#include "brain/cells/NeuriteTypes.h"
#include "platform/files/Files.h"
#include "render/ZelLight.h"
#include "script/Scanner.h"
#include "script/ScriptFault.h"
#include "script/memory/VMString.h"
#include "body/dish/DishEngine.h"
#include "platform/Random.h"
#include "script/vm/VM.h"
#include "world/map/LevelDot.h"
#include "world/editor/MapLayer.h"
#include "world/levels/Level.h"
#include "world/levels/LevelScriptInterface.h"
#include "world/rooms/Room.h"
#include "world/rooms/RoomBuilder.h"
#include "world/rooms/RoomGenerator.h"
#include "world/rooms/StampScriptInterface.h"
#include "world/rooms/Tileset.h"
#include "world/rooms/TilesetScriptInterface.h"
#include "../../tests/bindings/FakeLimb.h"

namespace {

// The somas the organ kinds make by name.
const char* const kOrganSomas[] = {
    "soma_motor",       "soma_motor_jet",      "soma_photophore",       "soma_sensory",
    "soma_sensory_eye", "soma_sensory_sucker", "soma_orientation_base", "soma_harpoon_base"};

FILE* report = stdout;
int failures = 0;
int warnings = 0;

void Fail(const std::string& what) {
  ++failures;
  std::fprintf(report, "FAIL %s\n", what.c_str());
}

void Warn(const std::string& what) {
  ++warnings;
  std::fprintf(report, "warning %s\n", what.c_str());
}

// The game print's ERROR lines since the last call (missing scripts and the like).
std::vector<std::string> errors;
std::vector<std::string> TakeErrors() { return std::move(errors); }

bool DataFileThere(const std::string& path) { return !LoadTextAsset(path).empty(); }

// The tokens of a text, or a note when it cannot be scanned.
std::vector<std::pair<int32_t, std::u16string>> Tokens(const std::string& text) {
  std::vector<std::pair<int32_t, std::u16string>> tokens;
  try {
    for (const Token& t : Scanner().Scan(Utf8ToUtf16(text))) tokens.emplace_back(t.kind, t.text);
  } catch (const ScriptFault& fault) {
    tokens.emplace_back(-1, Utf8ToUtf16(fault.Line()));
  }
  return tokens;
}

// Fails when preparing the file's program text changes what it says.
void CheckPreparation(const std::string& path, const std::string& raw, const std::string& prepared) {
  if (Tokens(raw) != Tokens(prepared))
    Fail(path + ": preparing the text changes its tokens (tabs, '//' in a text, '&' or a block comment?)");
}

// Runs work with faults contained; reports the fault and the ERROR lines.
template <class Work>
void Checked(const std::string& what, Work work) {
  ContainGameScriptFaults contained;
  try {
    work();
  } catch (const ScriptFault& fault) {
    Fail(what + ": " + fault.Line());
  }
  for (const std::string& line : TakeErrors()) Fail(what + ": " + line);
}

std::vector<std::string> FolderScripts(const std::string& root, const std::string& folder) {
  std::vector<std::string> names;
  std::error_code error;
  for (const auto& entry : std::filesystem::directory_iterator(root + folder, error)) {
    if (entry.path().extension() == ".mc") names.push_back(entry.path().stem().string());
  }
  std::sort(names.begin(), names.end());
  return names;
}

class Checker {
 public:
  explicit Checker(std::string root) : root_(std::move(root)) { brain_.Init(); }

  void Channels() {
    for (const std::string& name : FolderScripts(root_, "channels/")) {
      const std::string path = "channels/" + name + ".mc";
      const std::string raw = LoadTextAsset(path);
      CheckPreparation(path, "var channel = registerchannel();" + raw, IonChannelScriptInterface::ProgramText(raw));
      Checked(path, [&] { IonChannel::CreateByName(nullptr, name, ""); });
      std::fprintf(report, "channel %s\n", name.c_str());
    }
  }

  void Lights() {
    for (const std::string& name : FolderScripts(root_, "lights/")) {
      const std::string path = "lights/" + name + ".mc";
      const std::string raw = LoadTextAsset(path);
      CheckPreparation(path, raw + "initialize();", LightScriptInterface::ProgramText(raw));
      Checked(path, [&] { NewLightFromScript(name); });
      std::fprintf(report, "light %s\n", name.c_str());
    }
  }

  void Synapses() {
    std::vector<std::string> listed = ListScriptFiles("synapses", ".mc");
    if (listed.empty()) Fail("synapses/scripts.txt lists no synapse type");
    Checked("synapses", [] { LoadSynapseTypes(true); });
    for (int i = 0; i < SynapseTypeCount(); ++i) {
      Synapse* type = SynapseTypeAt(i);
      const std::string what = "synapses/" + type->type;
      if (!type->preChannel || !type->postChannel) Fail(what + ": makes no pre or no post channel");
      if (!type->icon.empty() && !DataFileThere(type->icon)) Warn(what + ": icon " + type->icon + " is missing");
      std::fprintf(report, "synapse %s (%s)\n", type->type.c_str(), type->name.c_str());
    }
  }

  void Tilesets() {
    std::vector<std::string> listed = ListScriptFiles("tilesets", ".mc");
    for (const std::string& name : FolderScripts(root_, "tilesets/")) {
      if (std::find(listed.begin(), listed.end(), name + ".mc") == listed.end()) {
        Warn("tilesets/" + name + ".mc is not listed in tilesets/scripts.txt");
      }
    }
    for (const std::string& file : listed) {
      const std::string name = StripExtension(file);
      const std::string what = "tilesets/" + file;
      Tileset* tileset = nullptr;
      Checked(what, [&] { tileset = FindTileset(name); });
      if (!tileset) continue;
      if (tileset->tiles.empty()) Fail(what + ": adds no tile");
      for (const auto& [key, tile] : tileset->tiles) {
        if (!DataFileThere(tile->fileName)) Fail(what + ": art " + tile->fileName + " is missing");
      }
      std::fprintf(report, "tileset %s (%zu tiles)\n", name.c_str(), tileset->tiles.size());
    }
  }

  void Limbs() {
    DishEngine dish{Shared()};
    dish.Init();
    for (const std::string& file : ListScriptFiles("limbs", ".mc")) {
      const std::string what = "limbs/" + file;
      LimbGenerator* generator = nullptr;
      Checked(what, [&] { generator = LimbGenerators().MakeGenerator(file); });
      if (!generator || !generator->HasTemplate()) continue;
      if (!DataFileThere("limbs/" + generator->GetIcon() + ".png"))
        Fail(what + ": icon limbs/" + generator->GetIcon() + ".png is missing");
      FakeLimb limb;
      bool built = false;
      Checked(what, [&] { built = generator->MakeLimb(limb, dish, -1, 1.0f); });
      if (!built) continue;
      int roots = 0;
      size_t lights = 0;
      for (Branch* branch : limb.Branches()) {
        roots += branch->Parent() == nullptr;
        for (const auto& light : branch->lights) {
          ++lights;
          if (light->scriptHash == 0) Fail(what + ": a light of its drawing has no light script");
        }
      }
      if (roots != 1) Fail(what + ": builds " + std::to_string(roots) + " root branches");
      for (const auto& [branch, kind] : limb.organs) {
        if (IsOrganName(kind)) continue;
        const std::string call = LarynxCallPath(LowerCase(kind));
        if (!call.empty()) {
          Fail(what + ": its call " + call + " is missing");
        } else {
          Fail(what + ": names the organ kind '" + kind + "' that the game does not have");
        }
      }
      std::fprintf(report, "limb %s (%zu branches, %zu joints, %zu muscles, %zu organs, %zu lights)\n",
                   generator->GetName().c_str(), limb.Branches().size(), limb.joints.size(), limb.specs.size(),
                   limb.organs.size(), lights);
    }
  }

  // Each listed stamp on a fresh generated room built with bodies.
  void Stamps() {
    std::vector<std::string> listed = ListScriptFiles("stamps", ".mc");
    for (const std::string& name : FolderScripts(root_, "stamps/")) {
      if (std::find(listed.begin(), listed.end(), name + ".mc") == listed.end()) {
        Warn("stamps/" + name + ".mc is not listed in stamps/scripts.txt");
      }
    }
    for (const std::string& file : listed) {
      const std::string name = StripExtension(file);
      const std::string what = "stamps/" + file;
      GameRandom::SetSeed(1234);
      DishEngine dish{Shared()};
      dish.Init();
      auto description = RoomGenerator::Generate({40, 24});
      auto room = BuildRoom(*description, dish, true);
      Checked(what, [&] { StampScriptInterface::Load(*description, dish, name); });
      StampScriptInterface* stamp = FindStampScript(name);
      if (stamp == nullptr) continue;
      for (const std::string& batch : stamp->unknownBatches)
        Fail(what + ": tileset batch " + batch + " does not exist");
      std::fprintf(report, "stamp %s (%zu markers on a generated room)\n", name.c_str(), room->markers.size());
    }
  }

  // Every level the map reaches (its list, and the levels its submaps name)
  // compiles, and its top-level statements define the four entries the level
  // calls as functions.
  void Levels() {
    const std::vector<std::string> listed = ListScriptFiles("levels", ".mc");
    TakeErrors();  // a missing list is reported below
    if (listed.empty()) Warn("levels/scripts.txt lists no level");
    std::vector<std::string> levels = listed;
    {
      MapLayer world(Shared());
      world.SetImage("map_world.png");
      world.levels = listed;
      for (int step = 0; !world.loaded && step < 100000; ++step) world.UpdateLoading();
      AddSubmapLevels(world, levels);
    }
    // What the levels' setinfo entries said while the map loaded.
    for (const std::string& line : TakeErrors()) Fail("levels/: " + line);
    for (const std::string& file : levels) {
      const std::string what = "levels/" + file;
      const std::string source = LoadTextAsset(what);
      if (source.empty()) {
        Fail(what + " is missing or empty");
        continue;
      }
      VM& vm = ScriptVM::Instance();
      vm.Root()->ClearSyntaxError();
      Ref<VMScope> program;
      Checked(what, [&] { program = vm.Compile(source); });
      if (!program) continue;
      if (vm.Root()->HasSyntaxError()) {
        Fail(what + " has a syntax error");
        vm.Root()->ClearSyntaxError();
        continue;
      }
      program->DefineDelegate("registerlevel", Ref<IVMDelegate>(LevelDelegate::GetInstance()));
      ScriptRunLimits limits;
      limits.statementBudget = LevelBudget().statements;
      limits.buildBudget = LevelBudget().build;
      const ScriptRunResult run = RunContained(*program, limits);
      if (!run.ok) Fail(what + ": " + run.faultLine);
      std::string missing;
      for (const char* entry : {"setinfo", "initialize", "update", "event"}) {
        const VMValue* value = program->Lookup(entry);
        if (value == nullptr || value->type != ValueKind::Func) missing += std::string(" ") + entry;
      }
      if (!missing.empty()) Fail(what + " does not define" + missing);
      program->ClearVariables();
      std::fprintf(report, "level %s\n", file.c_str());
    }
  }

  static void AddSubmapLevels(const MapLayer& layer, std::vector<std::string>& levels) {
    for (const LevelDot* dot : layer.dots) {
      if (!dot->submap) continue;
      for (const LevelDot* inner : dot->submap->dots) {
        const std::string script = inner->ScriptName();
        if (!script.empty() && std::find(levels.begin(), levels.end(), script) == levels.end()) {
          levels.push_back(script);
        }
      }
      AddSubmapLevels(*dot->submap, levels);
    }
  }

  void Cells() {
    std::set<std::string> pending;
    for (const std::string& file : ListScriptFiles("cells", ".mc")) pending.insert(StripExtension(file));
    for (const char* organ : kOrganSomas) pending.insert(organ);
    for (int type : {kAxon, kDendrite}) {
      for (bool simulated : {false, true}) pending.insert(StripExtension(NeuriteScriptName(type, simulated)));
    }
    std::set<std::string> done;
    while (!pending.empty()) {
      std::string name = *pending.begin();
      pending.erase(pending.begin());
      if (!done.insert(name).second) continue;
      for (const std::string& member : Cell(name)) pending.insert(member);
    }
  }

 private:
  // Runs a cell script once per choice of its options; gives the bundle members it names.
  std::vector<std::string> Cell(const std::string& name) {
    const std::string path = "cells/" + name + ".mc";
    const std::string raw = LoadTextAsset(path);
    if (raw.empty()) {
      TakeErrors();
      Fail(path + ": the cell is named but its script is missing");
      return {};
    }
    CheckPreparation(path, raw + "initialize();", BiobitScriptInterface::ProgramText(raw));
    std::vector<std::string> members;
    Biobit* bit = NewBiobit();
    Checked(path, [&] { bit->ApplyScriptByName(name, nullptr); });
    if (bit->GetBundle()) members = bit->GetBundle()->pendingNames;
    if (!bit->name.empty()) {
      auto [it, fresh] = names_.emplace(bit->name, name);
      if (!fresh && it->second != name) Fail(path + ": its cell name '" + bit->name + "' is also " + it->second + "'s");
    }
    CheckGraphic(path, *bit);
    // Every choice of every option, one option at a time.
    const ChoiceList options = bit->Options();
    for (size_t i = 0; i < options.size(); ++i) {
      for (const std::string& choice : Choices(*options[i])) {
        ChoiceList variant = CopyChoices(&options);
        if (auto* v = dynamic_cast<ChoiceVariant*>(variant[i].get())) v->Select(choice);
        if (auto* s = dynamic_cast<ChoiceSlider*>(variant[i].get())) s->SetValue(std::stof(choice));
        Biobit* other = NewBiobit();
        const std::string with = path + " with " + options[i]->label + " " + choice;
        Checked(with, [&] { other->ApplyScriptByName(name, &variant); });
        CheckGraphic(with, *other);
      }
    }
    std::fprintf(report, "cell %s\n", name.c_str());
    return members;
  }

  // A cell whose graphic does not make a sprite is drawn without one.
  void CheckGraphic(const std::string& what, const Biobit& bit) {
    if (!bit.look.graphic.empty() && GetCellGraphic(bit.look.graphic) == nullptr) {
      Fail(what + ": graphic gfx/cells/" + bit.look.graphic + " is missing or has no base layer");
    }
  }

  static std::vector<std::string> Choices(const Choice& option) {
    std::vector<std::string> choices;
    if (const auto* v = dynamic_cast<const ChoiceVariant*>(&option)) {
      for (const std::string& name : v->variants) {
        if (!name.empty()) choices.push_back(name);
      }
    } else if (const auto* s = dynamic_cast<const ChoiceSlider*>(&option)) {
      for (float value : {s->range.x, s->range.y, s->range.z}) choices.push_back(std::to_string(value));
    }
    return choices;
  }

  Biobit* NewBiobit() {
    // A fresh brain now and then: a brain holds at most 552 biobits.
    if (brain_.Biobits().size() > 500) {
      brain_.DestroyAllBiobits();
      brain_.Update();
    }
    auto b = std::make_unique<Biobit>();
    b->Setup();
    b->SetCell(brain_.GetOrCreateCell(brain_.NewCellId()));
    return brain_.AddBiobit(std::move(b));
  }

  std::string root_;
  Brain brain_;
  std::map<std::string, std::string> names_;
};

}  // namespace

int main(int argc, char** argv) {
  if (argc != 2) {
    std::fputs("usage: scriptcheck DATA_FOLDER\n", stderr);
    return 2;
  }
  // The report keeps standard output; the game's print goes to standard error.
  std::fflush(stdout);
  report = fdopen(dup(1), "w");
  dup2(2, 1);
  std::string root = argv[1];
  if (root.back() != '/') root += '/';
  Files::SetDataRoot(root);
  ResetAssetCaches();
  InstallScriptBindings();
  InstallTilesetScripts();
  SetLogMirror([](const std::string& line) {
    if (line.rfind("ERROR", 0) == 0 || line.rfind("===== ERROR", 0) == 0) errors.push_back(line);
  });

  Checker checker(root);
  checker.Channels();
  checker.Lights();
  checker.Synapses();
  checker.Cells();
  checker.Tilesets();
  checker.Limbs();
  checker.Stamps();
  checker.Levels();
  std::fprintf(report, "%d failure(s), %d warning(s)\n", failures, warnings);
  std::fflush(report);
  return failures > 0 ? 1 : 0;
}
