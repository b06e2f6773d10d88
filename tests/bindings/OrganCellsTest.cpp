// Organ somas made by the shipped cell scripts through the installed cell
// maker: each kind's soma, and the bundles of the harpoon and the orientation
// organ with the names and graphics the organs give them.
#include "BindingsTestKit.h"
#include "body/limbs/Branch.h"
#include "body/dish/DishEngine.h"
#include "body/organs/Organ.h"
#include "brain/Bundle.h"
#include "support/TestServices.h"

namespace {

// Makes organs of the named kinds on one dish and brain and checks the cell each ends up with.
// CreateOrganByName builds an organ, the fixture's vector keeps it, and the tests then read its
// soma, its bundle and the lines logged on the way. The first two tests must leave no error lines,
// while the last swaps the soma script by hand to bring the errors out.
class OrganCells : public BindingsTest {
 protected:
  void SetUp() override {
    BindingsTest::SetUp();
    dish.Init();
  }
  // Only lines equal to the whole given text count, and repeats add up.
  int Logged(const std::string& line) const { return static_cast<int>(std::count(logs.begin(), logs.end(), line)); }

  DishEngine dish{TestServices::Objects()};
  // Declared after the dish and so destroyed before it, while the dish these organs were given
  // still exists.
  std::vector<std::unique_ptr<Organ>> organs;
};

TEST_F(OrganCells, EachCelledKindGetsTheSomaOfItsScriptOnTheCurrentGanglion) {
  struct Case {
    const char* organ;
    const char* soma;
    size_t members;  // of its bundle, the base included; 0: none
  };
  // A soma need not bear its organ's name: sight gets eye, and balloon and larynx_1 both get
  // motor. With the base included, orientation's 7 means a base and six more cells.
  const Case cases[] = {{"touch", "touch", 0},   {"sight", "eye", 0},     {"orientation", "orientation", 7},
                        {"balloon", "motor", 0}, {"sucker", "sucker", 0}, {"harpoon", "harpoon", 4},
                        {"jet", "jet", 0},       {"larynx_1", "motor", 0}};
  for (const Case& c : cases) {
    organs.push_back(CreateOrganByName(&dish, nullptr, c.organ, &brain, 0));
    Organ& organ = *organs.back();
    ASSERT_NE(organ.cell, nullptr) << c.organ;
    EXPECT_EQ(organ.cell->name, c.soma) << c.organ;
    EXPECT_EQ(organ.cell->GetRelay(), static_cast<BiobitRelay*>(&organ)) << c.organ;
    EXPECT_FALSE(organ.cell->permissions.canDelete) << c.organ;
    EXPECT_NE(organ.cell->Tile(), nullptr) << c.organ;
    EXPECT_EQ(organ.cell->GetBundle() ? organ.cell->GetBundle()->members.size() : 0u, c.members) << c.organ;
  }
  EXPECT_EQ(ErrorLines(), 0);
}

TEST_F(OrganCells, BundleOrgansNameAndDrawTheirCells) {
  organs.push_back(CreateOrganByName(&dish, nullptr, "harpoon", &brain, 0));
  const auto& harpoon = organs.back()->cell->GetBundle()->members;
  const char* const names[] = {"Release", "Latched", "Fire"};
  const char* const graphics[] = {"cell_organ_harpoon_release.svg", "cell_organ_harpoon_latched.svg",
                                  "cell_organ_harpoon_fire.svg"};
  // Member 0 is the base, so member i is checked against entry i - 1: the cell at 1 must be
  // Release.
  for (size_t i = 1; i < 4; ++i) {
    EXPECT_EQ(harpoon[i]->name, names[i - 1]);
    EXPECT_EQ(harpoon[i]->look.graphic, graphics[i - 1]);
    EXPECT_TRUE(harpoon[i]->HasCustomGraphic());
  }
  bool senses[4] = {};
  for (size_t i = 0; i < 4; ++i)
    for (const auto& channel : harpoon[i]->Channels()) senses[i] = senses[i] || channel->IsSensory();
  EXPECT_FALSE(senses[1]);
  EXPECT_TRUE(senses[2]) << "the organ opens the Latched cell's sensory channels";
  EXPECT_FALSE(senses[3]);

  organs.push_back(CreateOrganByName(&dish, nullptr, "orientation", &brain, 0));
  const auto& orientation = organs.back()->cell->GetBundle()->members;
  EXPECT_FALSE(orientation[0]->HasCustomGraphic());
  for (size_t i = 1; i < orientation.size(); ++i) {
    EXPECT_EQ(orientation[i]->name, "direction");
    EXPECT_EQ(orientation[i]->look.graphic, "cell_sensory_hex.svg");
    EXPECT_TRUE(orientation[i]->HasCustomGraphic());
  }
  EXPECT_EQ(ErrorLines(), 0);
}

// Two organs of each kind are tried: one whose soma comes from a script that gives it no bundle,
// and one whose script doesn't exist, which leaves the cell null. Both must complain, hence two
// lines per kind.
TEST_F(OrganCells, ABundleOrganOnACellWithoutItsBundleComplains) {
  for (const char* kind : {"harpoon", "orientation"}) {
    organs.push_back(CreateOrganByName(&dish, nullptr, kind, &brain, -1));
    organs.back()->somaScript = "soma_motor.mc";
    organs.back()->CreateCell(0.0f);
    EXPECT_NE(organs.back()->cell, nullptr) << kind;
    organs.push_back(CreateOrganByName(&dish, nullptr, kind, &brain, -1));
    organs.back()->somaScript = "no_such_cell.mc";
    organs.back()->CreateCell(0.0f);
    EXPECT_EQ(organs.back()->cell, nullptr) << kind;
  }
  EXPECT_EQ(Logged("ERROR: harpoon cell isn't base of a bundle!"), 2);
  EXPECT_EQ(Logged("ERROR: orientation cell isn't base of a bundle!"), 2);
}

}  // namespace
