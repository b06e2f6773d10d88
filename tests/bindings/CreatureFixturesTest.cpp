// The hostile creature documents of tests/fixtures/creatures: each loads or
// is refused with an ERROR line; what loads runs live, saves, loads again
// and is destroyed, and every asset the documents make the game ask for lies
// inside the data folder.
#include <filesystem>

#include "../../tools/creaturecheck/HeadlessDish.h"
#include "BindingsTestKit.h"
#include "bindings/CreatureDocument.h"
#include "body/Creature.h"

namespace {

class CreatureFixtures : public BindingsTest {};

// The path of an asset load announced in a log line, or empty.
std::string AssetPath(const std::string& line) {
  for (const char* lead : {"loading txt : '", "processing svg : '", "loading gfx : '"}) {
    const size_t at = line.find(lead);
    if (at == std::string::npos) continue;
    const size_t begin = at + std::string(lead).size();
    const size_t end = line.rfind('\'');
    if (end > begin) return line.substr(begin, end - begin);
  }
  return "";
}

TEST_F(CreatureFixtures, EachLoadsOrIsRefusedAndAsksOnlyForData) {
  const std::string folder = SourceDir() + "/tests/fixtures/creatures/";
  const std::string dataRoot = Files::AbsolutePath(Files::DataRoot());
  int files = 0;
  for (const auto& entry : std::filesystem::directory_iterator(folder)) {
    if (entry.path().extension() != ".json") continue;
    ++files;
    const std::string name = entry.path().filename().string();
    const std::string text = Files::LoadText(entry.path().string()).value_or("");
    logs.clear();
    {
      HeadlessDish headless;
      std::unique_ptr<Creature> creature = CreatureDocument::FromJsonText(text, headless.dish);
      if (name.rfind("refused_", 0) == 0) {
        EXPECT_EQ(creature, nullptr) << name;
        EXPECT_GE(ErrorLines(), 1) << name;
        continue;
      }
      ASSERT_NE(creature, nullptr) << name;
      Creature* live = creature.get();
      headless.dish.AddCreature(std::move(creature));
      headless.Run(60);
      ASSERT_EQ(headless.dish.FindCreatureById(live->id), live) << name;
      const std::string saved = CreatureDocument::ToJsonText(*live);
      std::unique_ptr<Creature> again = CreatureDocument::FromJsonText(saved, headless.dish);
      ASSERT_NE(again, nullptr) << name;
      EXPECT_EQ(again->branches.size(), live->branches.size()) << name;
      again->Destroy();
      headless.dish.Clear();
    }
    for (const std::string& line : logs) {
      const std::string path = AssetPath(line);
      if (path.empty()) continue;
      EXPECT_EQ(Files::AbsolutePath(Files::Resolve(path)).rfind(dataRoot, 0), 0u) << name << ": " << path;
    }
  }
  EXPECT_GE(files, 15);
}

}  // namespace
