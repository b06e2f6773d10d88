// Any bytes as the autosaved creature, restored when a level starts: the
// game window loads a level with "creature_at_start" over the shipped data,
// its workshop's undo stack reading the step file from a user folder. Bytes
// that are not a creature document give one ERROR line and the starting
// creature; nothing may crash, leak or leave the level without a creature.
#include <unistd.h>

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <memory>
#include <string>

#include "WorldFuzzSetup.h"
#include "app/Dendrell.h"
#include "app/Log.h"
#include "app/services/NullServices.h"
#include "body/Creature.h"
#include "body/dish/DishEngine.h"
#include "platform/data/Json.h"
#include "platform/Random.h"
#include "script/memory/GcObject.h"
#include "world/GameWindow.h"
#include "world/GameWorkshop.h"
#include "world/headless/HeadlessSaveLoad.h"
#include "world/levels/Level.h"
#include "app/UndoStack.h"
#include "app/SharedObjects.h"
#include "../tests/support/QuietWorkshop.h"

namespace {

// The part of the workshop the level start reads: its undo stack.
class StackWorkshop final : public QuietWorkshopBase {
 public:
  StackWorkshop() { UseCreatureAutosave(stack, Shared().options); }
  Files::CappedText ReadStepFile(size_t maxBytes) override { return stack.ReadStepFile(maxBytes); }
  void AddStep(const nlohmann::ordered_json& creature) override { stack.AddStep(creature); }
  void Undo() override { stack.Undo(); }
  void DropUndoneSteps() override { stack.DropUndoneSteps(); }
  UndoStack stack;
};

const std::string& UserFolder() {
  static const std::string folder = [] {
    std::string pattern = (std::filesystem::temp_directory_path() / "fuzz_step_file_XXXXXX").string();
    std::string made = mkdtemp(pattern.data());
    std::filesystem::create_directories(made + "/logs");
    Files::SetUserRoot(made + "/");
    return made + "/";
  }();
  return folder;
}

// A creature document, or something the restore must refuse.
bool IsDocumentText(const std::string& text) {
  const Json::ParseResult parsed = Json::Parse(text);
  return parsed.Ok() && parsed.value.is_array();
}

// One level start over the bytes: the ERROR lines it printed, and whether
// it ended loaded with a player creature.
struct Start {
  int errors = 0;
  bool withCreature = false;
};

Start PlayLevelStart(const std::string& bytes) {
  static NullServices nulls{Shared()};
  if (!Files::SaveAtomic(CreatureAutosavePath(), bytes)) std::abort();
  UncacheAsset(CreatureAutosavePath());
  GameRandom::SetSeed(1);
  Start start;
  SetLogMirror([&start](const std::string& line) { start.errors += line.rfind("ERROR", 0) == 0 ? 1 : 0; });
  auto window = std::make_unique<GameWindow>(Shared());
  Shared().gameWindow = window.get();
  window->Start(nulls.services);
  window->level = std::make_unique<Level>(Shared());
  window->level->InitFromScript("fuzz/level.mc");
  while (!window->dish) window->UpdateLoading();
  window->PlayedLevel()->flags["creature_at_start"] = true;
  for (int calls = 0; !window->loaded && calls < 100; ++calls) window->UpdateLoading();
  start.withCreature = window->loaded && window->Player() != nullptr;
  window.reset();
  Shared().gameWindow = nullptr;
  SetLogMirror(nullptr);
  return start;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  UseShippedWorld();
  UserFolder();
  InstallHeadlessSaveLoad();
  SetGameWorkshopMaker([](GameWindow&) { return std::make_unique<StackWorkshop>(); });
  StoreTextAsset("levels/fuzz/level.mc",
                 "var level = registerlevel();\nsetinfo = func() { level.name = \"fuzz\"; };\n"
                 "initialize = func() {};\nupdate = func() {};\nevent = func() {};\n");
  // What a level start prints without an autosave (the level has no room).
  static const int usualErrors = PlayLevelStart("").errors;
  const std::string bytes(reinterpret_cast<const char*>(data), size);
  const Start start = PlayLevelStart(bytes);
  if (!start.withCreature) std::abort();
  const std::string text = Files::DecodeText(bytes);
  if (!text.empty() && !IsDocumentText(text) && start.errors != usualErrors + 1) std::abort();
  SetGameWorkshopMaker(nullptr);
  UncacheAsset("levels/");
  VMHeap::Collect();
  return 0;
}
