/*
 * Checks the two-way link between a relay and its soma: the relay points at its cell and the soma
 * points back at one relay. Links are made by id, directly, or by having a new soma made and
 * placed, and the tests then remove either side and look at what the other still holds. Destroy
 * only marks a soma; brain.Update() frees it, and that is when the relays bound to it let go.
 */
#include "RelayTestKit.h"
#include "support/BiobitTestAccess.h"

TEST_F(RelayTest, LinkingAMissingNeuronIsReportedAndKeepsTheCell) {
  Relay relay;
  relay.SetBrain(&brain);
  Biobit* soma = MakeSoma("soma_default", brain);
  ASSERT_TRUE(relay.LinkToNeuronId(soma->Id()));
  const int missing = soma->Id() == 99998 ? 10000 : soma->Id() + 1;
  for (int id : {0, -3, missing}) {
    logs.clear();
    EXPECT_FALSE(relay.LinkToNeuronId(id)) << id;
    EXPECT_EQ(logs, std::vector<std::string>{"FAILED to find neuron with id " + std::to_string(id)});
    // A failed link leaves the earlier soma bound rather than clearing it.
    EXPECT_EQ(relay.cell, soma);
  }
  Relay brainless;
  EXPECT_FALSE(brainless.LinkToNeuronId(soma->Id()));
  EXPECT_EQ(brainless.cell, nullptr);
}

TEST_F(RelayTest, DuplicateIdsBindTheFirstLiveBiobit) {
  Biobit* first = MakeSoma("a", brain);
  Biobit* second = MakeSoma("b", brain);
  // Forces both somas to answer to one id, so that the order of the search decides.
  BiobitTestAccess::SetId(*second, first->Id());
  Relay relay;
  relay.SetBrain(&brain);
  ASSERT_TRUE(relay.LinkToNeuronId(first->Id()));
  EXPECT_EQ(relay.cell, first);
  // A biobit already marked deleted is no neuron to link to.
  relay.SetCell(nullptr);
  first->Destroy();
  // The first soma is marked but not yet freed, as no brain update has run, so the search has to
  // pass over it to reach the second.
  ASSERT_TRUE(relay.LinkToNeuronId(second->Id()));
  EXPECT_EQ(relay.cell, second);
}

TEST_F(RelayTest, SetCellLinksBackRefusesDeletionAndAppliesItsGraphic) {
  for (const std::string graphic : {"", "cell_glow.svg"}) {
    Biobit* soma = MakeSoma("x", brain);
    ASSERT_TRUE(soma->permissions.canDelete);
    Relay relay;
    relay.cellGraphic = graphic;
    relay.SetCell(soma);
    EXPECT_EQ(soma->GetRelay(), &relay);
    EXPECT_FALSE(soma->permissions.canDelete);
    // An empty graphic keeps the one the fixture gave the soma; a named one replaces it and counts
    // as custom.
    EXPECT_EQ(soma->look.graphic, graphic.empty() ? "cell_basic.svg" : graphic);
    EXPECT_EQ(soma->HasCustomGraphic(), !graphic.empty());
    // Rebinding lets go of the old soma.
    Biobit* other = MakeSoma("y", brain);
    relay.SetCell(other);
    EXPECT_EQ(soma->GetRelay(), nullptr);
    EXPECT_EQ(other->GetRelay(), &relay);
  }
}

TEST_F(RelayTest, CreateCellPlacesANewSomaNearTheAngleOnTheCurrentGanglion) {
  Relay relay;
  relay.CreateCell(0.0f);  // no brain: nothing, not even a message
  EXPECT_TRUE(madeFrom.empty());
  EXPECT_TRUE(logs.empty());

  relay.SetBrain(&brain);
  relay.CreateCell(90.0f);
  ASSERT_NE(relay.cell, nullptr);
  EXPECT_EQ(madeFrom, std::vector<std::string>{"soma_default"});
  EXPECT_EQ(relay.cell->GetRelay(), &relay);
  HexTile* placed = relay.cell->Tile();
  ASSERT_NE(placed, nullptr);
  // The soma steps off so that the same search can find its tile free again, and is put back
  // afterwards. The search at 0 degrees gives another tile, which shows that the angle matters.
  relay.cell->RemoveFromTile();
  EXPECT_EQ(placed, Current().FindFreeTileNear(90.0f, relay.cell));
  EXPECT_NE(placed, Current().FindFreeTileNear(0.0f, relay.cell));
  relay.cell->PlaceOnTile(placed, true);

  Biobit* made = relay.cell;
  relay.CreateCell(180.0f);  // it has a cell: unchanged
  EXPECT_EQ(relay.cell, made);
  EXPECT_EQ(madeFrom.size(), 1u);
}

TEST_F(RelayTest, NeitherSideOutlivesItsLinkToTheOther) {
  auto relay = std::make_unique<Relay>();
  relay->SetBrain(&brain);
  relay->CreateCell(0.0f);
  Biobit* soma = relay->cell;
  ASSERT_NE(soma, nullptr);
  // The brain frees a destroyed soma at its next update: the relay lets go.
  soma->Destroy();
  // Until the brain's update the relay still holds the marked soma, so a cell pointer alone does
  // not mean a live one.
  EXPECT_EQ(relay->cell, soma);
  brain.Update();
  EXPECT_EQ(relay->cell, nullptr);
  EXPECT_FALSE(relay->SomaVoltage().has_value());

  // A relay that goes first clears the soma's back-link.
  relay->CreateCell(0.0f);
  soma = relay->cell;
  relay.reset();
  // The soma outlives the relay here; freeing it afterwards must not reach back to the relay that
  // is gone.
  EXPECT_EQ(soma->GetRelay(), nullptr);
  soma->Destroy();
  brain.Update();
}

TEST_F(RelayTest, RelaysSharingASomaAllHearWhenItGoes) {
  // Two records of one document may name the same soma.
  Biobit* soma = MakeSoma("x", brain);
  std::vector<std::unique_ptr<Relay>> relays;
  for (int i = 0; i < 4; ++i) {
    relays.push_back(std::make_unique<Relay>());
    relays.back()->SetBrain(&brain);
    ASSERT_TRUE(relays.back()->LinkToNeuronId(soma->Id()));
  }
  // The last relay to link holds the back-link.
  EXPECT_EQ(soma->GetRelay(), relays[3].get());
  // Resetting leaves an empty pointer in the vector, so the indices below still name the same
  // relays.
  relays[1].reset();  // one in the middle goes
  relays[3].reset();  // the back-link goes: it passes on
  EXPECT_EQ(soma->GetRelay(), relays[2].get());
  relays[0]->SetCell(MakeSoma("y", brain));  // one rebinds elsewhere
  EXPECT_EQ(soma->GetRelay(), relays[2].get());
  relays.push_back(std::make_unique<Relay>());
  relays.back()->SetCell(soma);

  soma->Destroy();
  brain.Update();
  // This relay moved to another soma and keeps it. Places 1 and 3 are empty and must not be read.
  EXPECT_NE(relays[0]->cell, nullptr);
  EXPECT_EQ(relays[2]->cell, nullptr);
  EXPECT_EQ(relays[4]->cell, nullptr);
}

TEST_F(RelayTest, ASomaWithNoRoomTriesTheOtherGangliaThenIsNotMade) {
  // Puts a filler soma on each empty tile, so that a ganglion has no room left.
  auto fill = [&](Ganglion& ganglion) {
    for (const auto& tile : ganglion.Tiles()) {
      if (tile->IsEmpty()) MakeSoma("filler", brain)->PlaceOnTile(tile.get(), false);
    }
  };
  fill(Current());
  Ganglion* second = brain.AddGanglion();
  std::vector<std::unique_ptr<Relay>> relays;
  auto create = [&] {
    relays.push_back(std::make_unique<Relay>());
    relays.back()->SetBrain(&brain);
    relays.back()->CreateCell(30.0f);
    return relays.back().get();
  };
  logs.clear();
  Relay* elsewhere = create();
  ASSERT_NE(elsewhere->cell, nullptr);
  EXPECT_EQ(elsewhere->cell->GetGanglion(), second);

  fill(*second);
  // Counted after both ganglia are full, so it covers the fillers and the one soma that found
  // room.
  const size_t live = brain.Biobits().size();
  for (int i = 0; i < 3; ++i) EXPECT_EQ(create()->cell, nullptr);
  // The somas that were made but not placed leave the brain only with this update.
  brain.Update();
  EXPECT_EQ(brain.Biobits().size(), live) << "the somas that found no room are gone";
  for (const auto& b : brain.Biobits()) EXPECT_NE(b->Tile(), nullptr);
  // Three failures leave a single line: the message is not repeated for each soma.
  EXPECT_EQ(logs,
            std::vector<std::string>{"no room in the brain for the neuron of a new body part; it works without one"});
}
