/*
 * Puts biobits on a hex grid and checks where they may stand, how bundles move and which routes
 * the searches find. CanShareTile judges one biobit on one tile, while CanPlaceBiobit also looks
 * at the tiles a bundle's other members would take. PlaceOnTile moves the biobit even when it
 * doesn't fit and leaves the refusal in the log. The fixture provides the brain, the tile lookup T
 * and helpers that create biobits, so the order of calls within a test decides which tiles are
 * occupied. Tiles are compared by pointer.
 */
#include <gtest/gtest.h>

#include <functional>

#include "BrainTestKit.h"

// Which biobit may join which on one tile.
TEST_F(BrainTest, SharingRules) {
  struct Case {
    const char* what;
    // Called in the loop below, not while the table is built, so each case sets up its tile just
    // before its own check.
    std::function<std::pair<HexTile*, Biobit*>()> make;
    bool replaceGhost;
    bool expected;
  };
  int next = 0;
  // Each case works on its own row of tiles.
  auto tileFor = [&]() {
    // The first call gives (-5, 0, 5), the next (-4, 0, 4): a tile's three coordinates sum to
    // zero, so with y at 0, z is -x.
    int x = -5 + next++;
    return T(x, 0, -x);
  };
  auto loose = [&](int type, Cell* cell, int script) {
    // Not placed: the biobit under test.
    auto b = std::make_unique<Biobit>();
    b->Setup();
    b->SetNeuriteType(type);
    b->SetScriptHash(script);
    b->SetCell(cell);
    b->TakeNewId(brain);
    // Ownership goes to the brain; the cases work with the raw pointer it hands back.
    return brain.AddBiobit(std::move(b));
  };
  auto newCell = [&]() { return brain.GetOrCreateCell(brain.NewCellId()); };

  const Case cases[] = {
      {"anything on an empty tile", [&] { return std::make_pair(tileFor(), loose(kSoma, newCell(), 1)); }, false, true},
      {"axon with axon",
       [&] {
         HexTile* t = tileFor();
         Make(kAxon, newCell(), t);
         return std::make_pair(t, loose(kAxon, newCell(), kAxonScript));
       },
       false, true},
      {"unbundled neurites share whatever their scripts",
       [&] {
         HexTile* t = tileFor();
         Make(kAxon, newCell(), t);
         // Script 99 differs from the resident's, which matters only once both are bundled, as the
         // two bundle cases below show.
         return std::make_pair(t, loose(kAxon, newCell(), 99));
       },
       false, true},
      {"bases of two bundles with one script",
       [&] {
         HexTile* t = tileFor();
         Make(kAxon, newCell(), t)->MakeBundle();
         Biobit* m = loose(kAxon, newCell(), kAxonScript);
         m->MakeBundle();
         return std::make_pair(t, m);
       },
       false, true},
      {"bases of two bundles with different scripts",
       [&] {
         HexTile* t = tileFor();
         Make(kAxon, newCell(), t)->MakeBundle();
         Biobit* m = loose(kAxon, newCell(), 99);
         m->MakeBundle();
         return std::make_pair(t, m);
       },
       false, false},
      {"axon with dendrite",
       [&] {
         HexTile* t = tileFor();
         Make(kDendrite, newCell(), t);
         // The newcomer carries the dendrite's script, so the neurite type is the only thing that
         // differs.
         return std::make_pair(t, loose(kAxon, newCell(), kDendriteScript));
       },
       false, true},
      {"soma with axon",
       [&] {
         HexTile* t = tileFor();
         Make(kAxon, newCell(), t);
         return std::make_pair(t, loose(kSoma, newCell(), kAxonScript));
       },
       false, false},
      {"axon with soma",
       [&] {
         HexTile* t = tileFor();
         Make(kSoma, newCell(), t);
         // replaceGhost is true here, yet the answer stays false because the resident soma's cell
         // is not a ghost.
         return std::make_pair(t, loose(kAxon, newCell(), kSomaScript));
       },
       true, false},
      {"soma with soma",
       [&] {
         HexTile* t = tileFor();
         Make(kSoma, newCell(), t);
         return std::make_pair(t, loose(kSoma, newCell(), kSomaScript));
       },
       true, false},
      {"soma onto a ghost with replaceGhost",
       [&] {
         HexTile* t = tileFor();
         Biobit* g = Make(kSoma, newCell(), t);
         // Being a ghost is a property of the cell, so it is set there and not on the biobit.
         g->GetCell()->ghost = true;
         return std::make_pair(t, loose(kSoma, newCell(), kSomaScript));
       },
       true, true},
      {"soma onto a ghost without replaceGhost",
       [&] {
         HexTile* t = tileFor();
         Biobit* g = Make(kSoma, newCell(), t);
         g->GetCell()->ghost = true;
         return std::make_pair(t, loose(kSoma, newCell(), kSomaScript));
       },
       false, false},
      {"ghost onto a ghost",
       [&] {
         HexTile* t = tileFor();
         Biobit* g = Make(kSoma, newCell(), t);
         g->GetCell()->ghost = true;
         Cell* c = newCell();
         // With the newcomer a ghost as well, replaceGhost no longer helps: a ghost does not
         // replace another.
         c->ghost = true;
         return std::make_pair(t, loose(kSoma, c, kSomaScript));
       },
       true, false},
      {"soma bundled with the soma there",
       [&] {
         HexTile* t = tileFor();
         Biobit* base = Make(kSoma, newCell(), t);
         base->MakeBundle();
         Biobit* m = loose(kSoma, base->GetCell(), kSomaScript);
         // The offset has to be passed because m has no tile to derive one from. Membership in the
         // same bundle is what lets two somas share.
         base->GetBundle()->AddBiobit(m, Vector3{0, 1, -1});
         return std::make_pair(t, m);
       },
       false, true},
      {"bundled axon with a loose axon",
       [&] {
         HexTile* t = tileFor();
         Make(kAxon, newCell(), t);
         Biobit* m = loose(kAxon, newCell(), kAxonScript);
         // Only the newcomer is bundled. Equal scripts are not enough when the other axon is
         // loose.
         m->MakeBundle();
         return std::make_pair(t, m);
       },
       false, false},
      {"no tile", [&] { return std::make_pair(static_cast<HexTile*>(nullptr), loose(kAxon, newCell(), 2)); }, false,
       false},
  };
  for (const auto& c : cases) {
    auto [tile, biobit] = c.make();
    EXPECT_EQ(Ganglion::CanShareTile(tile, biobit, c.replaceGhost), c.expected) << c.what;
  }
  // A null biobit is answered with false, like the null tile in the last case.
  EXPECT_FALSE(Ganglion::CanShareTile(T(0, 0, 0), nullptr, false));
}

TEST_F(BrainTest, BundlePlacementChecksEveryMember) {
  Biobit* base = Soma(T(0, 0, 0));
  Biobit* member = Make(kSoma, base->GetCell(), T(1, 0, -1));
  base->MakeBundle();
  // Without an explicit offset it comes from the tiles: (1, 0, -1) minus (0, 0, 0). A base at (0,
  // 2, -2) therefore needs (1, 2, -3) for this member.
  base->GetBundle()->AddBiobit(member);
  EXPECT_TRUE(G()->CanPlaceBiobit(T(0, 2, -2), base, false));
  Soma(T(1, 2, -3));  // a foreign soma where the member would go
  EXPECT_FALSE(G()->CanPlaceBiobit(T(0, 2, -2), base, false));
  EXPECT_FALSE(G()->CanPlaceBiobit(T(6, -6, 0), base, false));   // the member would fall off the grid
  EXPECT_TRUE(G()->CanPlaceBiobit(T(1, 2, -3), member, false));  // non-base members are not checked here

  // The bundle moves with its base.
  base->PlaceOnTile(T(-2, 0, 2), false);
  EXPECT_EQ(base->Tile(), T(-2, 0, 2));
  // The base's new tile plus the offset: (-2, 0, 2) + (1, 0, -1) = (-1, 0, 1).
  EXPECT_EQ(member->Tile(), T(-1, 0, 1));
  EXPECT_TRUE(T(1, 0, -1)->IsEmpty());
  EXPECT_TRUE(logs.empty());
}

TEST_F(BrainTest, RefusedPlacementIsLoggedAndDoneAnyway) {
  Biobit* a = Soma(T(0, 0, 0));
  Biobit* b = Soma(T(1, 0, -1));
  b->name = "Jaw";
  b->PlaceOnTile(T(0, 0, 0), false);
  EXPECT_EQ(logs,
            (std::vector<std::string>{" ERROR: tried to place biobit at 0.0, 0.0, 0.0 but it couldn't fit! xxxx",
                                      "   (we're placing it there anyway) ", "        biobit : Soma name: 'Jaw'"}));
  // The newcomer is appended behind the resident, and the comparison depends on that order.
  EXPECT_EQ(T(0, 0, 0)->biobits, (std::vector<Biobit*>{a, b}));
  EXPECT_TRUE(T(1, 0, -1)->IsEmpty());
}

TEST_F(BrainTest, BundleMembersAndRefusals) {
  Biobit* base = Soma(T(0, 0, 0));
  Bundle* bundle = base->MakeBundle();
  // The base is itself the first member, at offset zero, so later members start at index 1.
  ASSERT_EQ(bundle->members.size(), 1u);
  EXPECT_EQ(bundle->offsets[0], (Vector3{0, 0, 0}));
  EXPECT_TRUE(base->permissions.canMove);
  EXPECT_TRUE(base->IsBundleBase());

  Biobit* m = Make(kSoma, base->GetCell(), T(0, 1, -1));
  bundle->AddBiobit(m);
  EXPECT_EQ(bundle->IndexOf(m), 1);
  EXPECT_EQ(m->IndexInBundle(), 1);
  // Joining takes away the member's own right to move or be deleted, while the base keeps canMove:
  // the bundle is moved through its base.
  EXPECT_FALSE(m->permissions.canMove);
  EXPECT_FALSE(m->permissions.canDelete);
  EXPECT_EQ(bundle->offsets[1], (Vector3{0, 1, -1}));

  bundle->AddBiobit(m);
  EXPECT_EQ(logs.back(), "ERROR: tried to add a biobit to bundle when it already belonged to one!");
  auto unplaced = std::make_unique<Biobit>();
  bundle->AddBiobit(unplaced.get());
  EXPECT_EQ(logs.back(), "ERROR: tried to add a biobit to bundle without a tile or a given offset!");
  // This one has a tile, but the offset passed below takes precedence over it and collides with
  // m's.
  Biobit* clash = Make(kSoma, base->GetCell(), T(3, 0, -3));
  bundle->AddBiobit(clash, Vector3{0, 1, -1});
  EXPECT_EQ(logs.back(), "ERROR: tried to add a biobit to a bundle with an already-occupied offset! 0.0, 1.0, -1.0");
  EXPECT_EQ(bundle->members.size(), 2u);
  // A refused biobit is left untouched: no bundle pointer, and its permissions stay as they were.
  EXPECT_EQ(clash->GetBundle(), nullptr);
  EXPECT_TRUE(clash->permissions.canMove);
  EXPECT_EQ(bundle->IndexOf(clash), -1);

  // Destroying the base takes the members with it; a freed member leaves the bundle.
  base->Destroy();
  EXPECT_TRUE(m->IsDeleted());
  // Destroyed biobits can still be read until brain.Update(), so the bundle is fetched before it.
  // The shared pointer keeps the bundle alive for the last check.
  std::shared_ptr<Bundle> keep = base->GetBundle();
  brain.Update();
  EXPECT_TRUE(keep->members.empty());
}

TEST_F(BrainTest, FreeTileNearAnAngle) {
  Biobit probe;
  probe.Setup();
  // The start tile (0, -5, 5) is not tried first: its neighbours are, in direction order.
  EXPECT_EQ(G()->FindFreeTileNear(0.0f, &probe), T(0, -4, 4));
  Soma(T(0, -4, 4));
  // From (0, -5, 5), direction 0 adds (0, 1, -1) and is now taken; direction 1 adds (1, 0, -1),
  // giving (1, -5, 4).
  EXPECT_EQ(G()->FindFreeTileNear(0.0f, &probe), T(1, -5, 4));
  // Fill everything: no tile is left.
  for (const auto& t : G()->Tiles()) {
    // Occupied tiles are skipped, since a second soma there would be a refused placement.
    if (t->IsEmpty()) Soma(t.get());
  }
  EXPECT_EQ(G()->FindFreeTileNear(0.0f, &probe), nullptr);
}

TEST_F(BrainTest, PathSearch) {
  // A straight run over empty tiles, listed from the target back.
  Biobit* soma = Soma(T(0, 0, 0));
  int cid = soma->GetCell()->id;
  // The start tile is not part of the result, so a distance of three gives three tiles.
  EXPECT_EQ(G()->FindPath(T(0, 0, 0), T(0, 3, -3), cid),
            (std::vector<HexTile*>{T(0, 3, -3), T(0, 2, -2), T(0, 1, -1)}));
  // Foreign and equal tiles.
  Brain other;
  other.Init();
  // The coordinates exist in both brains, but the tile belongs to another ganglion, so there is no
  // route.
  EXPECT_TRUE(G()->FindPath(T(0, 0, 0), other.Ganglia()[0]->GetTileAt(1, 0, -1), cid).empty());
  EXPECT_TRUE(G()->FindPath(T(0, 0, 0), T(0, 0, 0), cid).empty());

  // An occupied tile costs 2: the search goes round it, and of the two equal
  // detours takes the one queued first (direction 1 before direction 5).
  Biobit* stranger = Soma(T(-6, 3, 3));
  // This puts the stranger's neurite on the tile midway between the start and target used next.
  Grow(stranger, T(-3, 1, 2));
  EXPECT_EQ(G()->FindPath(T(-3, 0, 3), T(-3, 2, 1), 0), (std::vector<HexTile*>{T(-3, 2, 1), T(-2, 1, 1), T(-2, 0, 2)}));

  // An existing connection of the cell is not walked again.
  Biobit* axon = Grow(soma, T(0, 1, -1));
  std::vector<HexTile*> path = G()->FindPath(T(0, 0, 0), T(0, 3, -3), cid);
  ASSERT_FALSE(path.empty());
  for (HexTile* t : path) EXPECT_NE(t, T(0, 1, -1));
  // One more than the straight run: with (0, 1, -1) ruled out, a shortest way is (1, 0, -1), (1,
  // 1, -2), (1, 2, -3), (0, 3, -3).
  EXPECT_EQ(path.size(), 4u);
  (void)axon;

  // Somas block every tile but the target; a port behind a soma cannot be reached.
  Soma(T(0, 6, -6));
  EXPECT_TRUE(G()->FindPath(T(0, 0, 0), T(0, 7, -7), cid).empty());
}

TEST_F(BrainTest, PathSearchNeverLetsASomaSynapseOnItsNeighbour) {
  Biobit* soma = Soma(T(0, 0, 0));
  Biobit* target = Soma(T(0, 1, -1));
  std::vector<HexTile*> path = G()->FindPath(T(0, 0, 0), T(0, 1, -1), soma->GetCell()->id);
  // The target is adjacent, but stepping straight from the soma's tile is refused, so the route
  // enters it from (1, 0, -1).
  EXPECT_EQ(path, (std::vector<HexTile*>{T(0, 1, -1), T(1, 0, -1)}));  // round by a neighbouring tile

  // A tile whose biobit already synapses onto the target does not get there again.
  Biobit* axon = Grow(soma, T(1, 0, -1));
  // Starting from an axon, the single direct step is allowed; the synapse added next is what
  // closes it.
  EXPECT_EQ(G()->FindPath(T(1, 0, -1), T(0, 1, -1), soma->GetCell()->id), (std::vector<HexTile*>{T(0, 1, -1)}));
  axon->AddSynapse(target, "excitatory");
  // The same query now goes through (1, 1, -2), a neighbour of both tiles.
  EXPECT_EQ(G()->FindPath(T(1, 0, -1), T(0, 1, -1), soma->GetCell()->id),
            (std::vector<HexTile*>{T(0, 1, -1), T(1, 1, -2)}));
}
