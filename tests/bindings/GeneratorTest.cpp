// Cell generators: the incremental folder load, lookups by name, the cells
// they make with their bundle members, and refused names; limb categories.
#include "BindingsTestKit.h"
#include "bindings/BiobitGenerator.h"
#include "body/CellMaker.h"
#include "body/limbs/LimbCategories.h"
#include "brain/BrainDraw.h"
#include "brain/Bundle.h"
#include "brain/HexTile.h"

namespace {

using Generators = BindingsTest;

// Builds a one-line script whose initialize sets the name and a description made from it, "about
// Zeta" for Zeta. The extra statements run last inside initialize and have to bring their own
// semicolons. The name is pasted between single quotes, so it must not contain one.
std::string PlainCell(const std::string& name, const std::string& extra = "") {
  return "var cell = registercell(); initialize = func() { cell.name = '" + name + "'; cell.desc = 'about " + name +
         "'; " + extra + " };\n";
}

}  // namespace

TEST_F(Generators, AFolderLoadsAScriptPerCallAndListsSortedLowerCaseNames) {
  File("t_gens/scripts.txt", "t_gen_c.mc\n#t_gen_x.mc\nt_gen_a.mc\nt_gen_b.mc\n");
  File("cells/t_gen_c.mc", PlainCell("Zeta"));
  File("cells/t_gen_a.mc", PlainCell("alpha"));
  File("cells/t_gen_b.mc", PlainCell("Mid"));
  GeneratorManager2 registry;
  int calls = 0;
  // The bound of 20 ends the loop if Finished() never turns true; the exact number of calls is
  // checked afterwards.
  while (!registry.Finished() && calls < 20) {
    registry.LoadFolder("t_gens");
    ++calls;
  }
  EXPECT_EQ(calls, 6);
  EXPECT_EQ(registry.loadedNames, std::vector<std::string>({"Zeta", "alpha", "Mid"}));
  // loadedNames keeps the order of scripts.txt and the case the scripts gave. This list is
  // lower-cased before it is sorted: sorting the raw names by their bytes would put "Mid" and
  // "Zeta" ahead of "alpha".
  EXPECT_EQ(registry.ListGenerators(), std::vector<std::string>({"alpha", "mid", "zeta"}));
  BiobitGenerator* zeta = registry.Find("ZETA");
  ASSERT_NE(zeta, nullptr);
  EXPECT_EQ(registry.Find("zeta"), zeta);
  EXPECT_EQ(zeta->GetDescription(), "about Zeta");
  // Found by its file name too, without reading the file again.
  File("cells/t_gen_c.mc", PlainCell("Changed"));
  EXPECT_EQ(registry.Find("T_Gen_C"), zeta);

  registry.Clear();
  EXPECT_FALSE(registry.Finished());
  EXPECT_TRUE(registry.ListGenerators().empty());
  registry.LoadAll();
  EXPECT_TRUE(registry.Finished());
  // Three names and not six: those of the load before Clear() are not counted again.
  EXPECT_EQ(registry.loadedNames.size(), 3u);
}

TEST_F(Generators, RefusedAndMissingNamesGiveNoGenerator) {
  File("t_gens2/scripts.txt", "t_gen_gone.mc\n");
  GeneratorManager2 registry;
  registry.folder = "t_gens2";
  registry.LoadAll();
  EXPECT_TRUE(Logged("ERROR: could not make script for cell file 't_gen_gone.mc'"));
  EXPECT_TRUE(registry.ListGenerators().empty());  // its template-less generator has no name
  for (const char* name : {"../x", "a/b/c", "soma/default", "", "t_gen_unlisted", "bad name"}) {
    // Cleared for each name, so the line expected below must come from this lookup and not from an
    // earlier one.
    logs.clear();
    EXPECT_EQ(FindCellGenerator(name), nullptr) << name;
    EXPECT_TRUE(Logged("ERROR: could not make script for cell file '" + std::string(name) + "'")) << name;
  }
  // A missing script is looked for once.
  logs.clear();
  // Relies on the loop above having asked for "t_gen_unlisted" already. The failure is remembered
  // without regard to case, so this lookup gives null again but logs nothing.
  EXPECT_EQ(FindCellGenerator("T_Gen_Unlisted"), nullptr);
  EXPECT_TRUE(logs.empty());
}

TEST_F(Generators, CellsWithoutParentAreSomasAndWithOneAxonTiles) {
  File("cells/t_gen_plain.mc", PlainCell("Plain", "cell.capacitance = 2;"));
  BiobitGenerator* generator = FindCellGenerator("t_gen_plain");
  ASSERT_NE(generator, nullptr);
  HexTile* tile = brain.Ganglia()[0]->Tiles()[3].get();
  // The soma must raise this count by one. The axon made later must leave it there, because it
  // joins the cell of its parent and starts none of its own.
  const int cellsBefore = static_cast<int>(brain.Cells().size());
  Biobit* soma = generator->MakeCell(brain, tile, nullptr);
  ASSERT_NE(soma, nullptr);
  EXPECT_EQ(soma->NeuriteType(), kSoma);
  EXPECT_EQ(soma->look.graphic, "cell_basic.svg");
  EXPECT_EQ(soma->GrowTimer()->duration, 200);
  EXPECT_EQ(soma->Tile(), tile);
  EXPECT_EQ(soma->membrane.capacitance, 2.0f);
  EXPECT_EQ(static_cast<int>(brain.Cells().size()), cellsBefore + 1);

  // The same generator makes an axon once a parent is passed. No tile is given, and the axon keeps
  // none.
  Biobit* axon = generator->MakeCell(brain, nullptr, soma);
  ASSERT_NE(axon, nullptr);
  EXPECT_EQ(axon->NeuriteType(), kAxon);
  EXPECT_EQ(axon->GetCell(), soma->GetCell());
  EXPECT_EQ(axon->Depth(), soma->Depth() + 1);
  EXPECT_EQ(axon->GrowTimer()->duration, 80);
  EXPECT_FALSE(axon->permissions.canMove);
  EXPECT_EQ(axon->Tile(), nullptr);
  EXPECT_NE(axon->Id(), soma->Id());
  EXPECT_EQ(static_cast<int>(brain.Cells().size()), cellsBefore + 1);
  EXPECT_EQ(brain.Biobits().back().get(), axon);
  EXPECT_EQ(ErrorLines(), 0);
}

// The template's graphic is built when the generator is made: a drawing
// that turns bad afterwards does not reach the cells drawn later.
TEST_F(Generators, MakingAGeneratorCachesItsCellGraphic) {
  File("cells/t_gen_pic.mc", PlainCell("Pictured", "cell.graphic = 't_gen_pic.svg';"));
  File("gfx/cells/t_gen_pic.svg", LoadTextAsset("gfx/cells/cell_basic.svg"));
  // This lookup must come before the drawing is replaced, since it is what fills the cache. The
  // call to GetCellGraphic below then has to answer from the cache, without an error line about
  // the new drawing.
  ASSERT_NE(FindCellGenerator("t_gen_pic"), nullptr);
  File("gfx/cells/t_gen_pic.svg", "<svg width=\"40\" height=\"40\"></svg>");
  EXPECT_NE(GetCellGraphic("t_gen_pic.svg"), nullptr);
  EXPECT_EQ(ErrorLines(), 0);
}

TEST_F(Generators, ShippedBasesMakeTheirBundles) {
  struct Case {
    const char* name;
    size_t members;
  } cases[] = {{"soma_harpoon_base", 4}, {"soma_orientation_base", 7}};
  int next = 20;
  for (const Case& c : cases) {
    HexTile* tile = brain.Ganglia()[0]->Tiles()[static_cast<size_t>(next)].get();
    // Gives each base a tile of its own: 20 for the first, 60 for the second.
    next += 40;
    Biobit* base = GetCellMaker()->MakeCell(c.name, brain, tile, nullptr);
    ASSERT_NE(base, nullptr) << c.name;
    ASSERT_NE(base->GetBundle(), nullptr) << c.name;
    EXPECT_EQ(base->GetBundle()->members.size(), c.members) << c.name;
    EXPECT_EQ(base->GetBundle()->GetBase(), base) << c.name;
    // No member name is left waiting, so the bundle is complete as soon as MakeCell returns.
    EXPECT_TRUE(base->GetBundle()->pendingNames.empty()) << c.name;
  }
  EXPECT_EQ(ErrorLines(), 0);
}

TEST_F(Generators, ABundleNamingItselfStops) {
  File("cells/t_gen_loop.mc",
       PlainCell("Loop", "cell.add_to_bundle('t_gen_loop', 0); cell.add_to_bundle('t_gen_loop', 1);"));
  // Taken before the base is made, so the difference below includes the base itself: it is the 1
  // in the sum, which allows 31 new biobits.
  const size_t before = brain.Biobits().size();
  Biobit* base = GetCellMaker()->MakeCell("t_gen_loop", brain, nullptr, nullptr);
  ASSERT_NE(base, nullptr);
  // Two members per level, four levels deep: 2 + 4 + 8 + 16 members at most.
  EXPECT_LE(brain.Biobits().size() - before, 1u + 2 + 4 + 8 + 16);
  EXPECT_GT(ErrorLines(), 0);
}

TEST(LimbCategories, NamesAndKnownIcons) {
  const std::pair<int, const char*> names[] = {{0, "Basic"},      {1, "Organs"}, {2, "Senses"},
                                               {3, "Decoration"}, {4, "n/a"},    {-1, "n/a"}};
  for (const auto& [index, name] : names) EXPECT_EQ(GetLimbCategoryName(index), name) << index;
  EXPECT_EQ(KnownLimbIcons().front(), "ball_icon");
  // The icon list is shared by the whole test program and other tests may have added to it, so the
  // check compares sizes and expects no fixed number. The second call with the same name must add
  // nothing.
  const size_t before = KnownLimbIcons().size();
  AddKnownLimbIcon("t_cat/new_icon");
  AddKnownLimbIcon("t_cat/new_icon");
  EXPECT_EQ(KnownLimbIcons().size(), before + 1);
}
