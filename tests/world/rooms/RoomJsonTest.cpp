// The room file: writing, reading back, and what a reader makes of files it
// was not written for.
#include <gtest/gtest.h>

#include <functional>
#include <map>
#include <tuple>

#include "app/Log.h"
#include "geometry/cells/Voronoi.h"
#include "geometry/cells/VoronoiPolygon.h"
#include "platform/data/Json.h"
#include "platform/data/Numbers.h"
#include "support/TestSupport.h"
#include "world/rooms/RoomGenerator.h"

namespace {

// Turns rooms into JSON and back and checks what survives, then feeds the reader hand-written
// texts that are damaged, oversized or out of range. Most inputs go through RoomText, which wraps
// a polygon list and optional members in an 8 x 8 room, and then through Read. A refused text
// gives a null room and an ERROR line, while lesser damage is dropped or cut and the rest still
// loads. LogLines collects the log for as long as it lives, so it has to be constructed before the
// Read it watches; its mirror points at the object itself, and the destructor removes it.
struct LogLines {
  LogLines() {
    SetLogMirror([this](const std::string& m) { lines.push_back(m); });
  }
  ~LogLines() { SetLogMirror(nullptr); }
  bool Has(const std::string& line) const { return std::find(lines.begin(), lines.end(), line) != lines.end(); }
  std::vector<std::string> lines;
};

using Flags = std::tuple<bool, bool, bool, bool>;  // fill, back, fore, border

// Keying by site makes two rooms comparable whatever the order of their cells. Cells that share a
// whole-unit site fold into one entry, the last one winning, so a test that cares about the number
// of cells must check it separately.
std::map<std::pair<int, int>, Flags> FlagsBySite(const RoomGenerator& room) {
  std::map<std::pair<int, int>, Flags> out;
  for (const VoronoiPolygon* c : room.cells)
    out[{WholeUnits(c->site.x), WholeUnits(c->site.y)}] = {c->fill, c->back, c->fore, c->border};
  return out;
}

// Null when the reader refuses the text, so callers assert on the result before using it.
std::unique_ptr<RoomGenerator> Read(const std::string& text) { return RoomGenerator::FromJsonText(text); }

// A room object from a few cell sites and extra members.
std::string RoomText(const std::string& polygon, const std::string& extra = "") {
  // Both arguments are pasted in as raw JSON. The polygon must bring its own brackets, and extra
  // is one or more complete members without a leading comma.
  return R"([{"wid": 8, "het": 8, "enclosed": true, "polygon": )" + polygon + (extra.empty() ? "" : ", " + extra) +
         "}]";
}

// Four corners of a square and one site inside it. Each object names only the flags that are true;
// the reader has to take the absent ones as false.
const char* kFiveSites =
    R"([{"x": 100, "y": 100, "fill": true}, {"x": 300, "y": 100}, {"x": 300, "y": 300},
        {"x": 100, "y": 300, "back": true}, {"x": 200, "y": 190, "fore": true}])";

}  // namespace

TEST(RoomJson, GeneratedRoomWithAMarkerRoundTrips) {
  SeedGameRandom(77);
  auto room = RoomGenerator::Generate({20, 12});
  room->markers["start"] = RoomMarker().Init("start", {250, 300});
  std::string text = room->ToJsonText();
  // Keys in ascending order.
  std::vector<size_t> at;
  // The quotes and the colon tie each search to a key, so a string value with the same letters
  // does not match.
  for (const char* key : {"creature", "currents", "enclosed", "het", "marker", "polygon", "stamp", "tiles", "wid"})
    at.push_back(text.find(std::string("\"") + key + "\":"));
  // npos is the largest size_t, so a missing last key would still look sorted; the count rules
  // that out first.
  EXPECT_EQ(std::count(at.begin(), at.end(), std::string::npos), 0);
  EXPECT_TRUE(std::is_sorted(at.begin(), at.end()));
  EXPECT_NE(text.find(R"("het":12)"), std::string::npos);
  EXPECT_NE(text.find(R"("marker":["start",250,300])"), std::string::npos);
  EXPECT_NE(text.find(R"("creature":[],"currents":[],"enclosed":true)"), std::string::npos);

  auto back = Read(text);
  ASSERT_TRUE(back);
  EXPECT_EQ(FlagsBySite(*back), FlagsBySite(*room));
  // Compared apart from the flags, since FlagsBySite would hide two cells that share a site.
  EXPECT_EQ(back->cells.size(), room->cells.size());
  EXPECT_TRUE(back->Bounds()->size.EqualsXY(20, 12));
  EXPECT_TRUE(back->enclosed);
  ASSERT_EQ(back->markers.count("start"), 1u);
  EXPECT_TRUE(back->markers.at("start").position.EqualsXY(250, 300));
  // Writing what was read changes nothing but, possibly, the order of the cells.
  auto again = Read(back->ToJsonText());
  ASSERT_TRUE(again);
  EXPECT_EQ(FlagsBySite(*again), FlagsBySite(*back));
}

TEST(RoomJson, MarkersAreWrittenInOrderLowerCasedAndCut) {
  RoomGenerator room;
  room.SetSize({8, 8});
  room.markers["zeta"] = RoomMarker().Init("zeta", {1, 2});
  // The coordinates are cut towards zero, not rounded down: 12.9 becomes 12 and -3.7 becomes -3.
  room.markers["Start"] = RoomMarker().Init("Start", {12.9f, -3.7f});
  room.markers["a"] = RoomMarker().Init("a", {5, 5});
  room.markers["A"] = RoomMarker().Init("A", {7, 7});
  Json::Value json = room.ToJson();
  // The order comes from the names as stored, where capitals sort before small letters: A, Start,
  // a, zeta. Lower-casing happens on the way out, so "a" appears twice, with "start" between.
  EXPECT_EQ(Json::Serialize(json[0]["marker"]), R"(["a",7,7,"start",12,-3,"a",5,5,"zeta",1,2])");
  auto back = RoomGenerator::FromJson(json);
  ASSERT_TRUE(back);
  // Four triples give three markers, because both spellings of "a" now share one key.
  ASSERT_EQ(back->markers.size(), 3u);
  EXPECT_TRUE(back->markers.at("a").position.EqualsXY(5, 5));  // the later triple
  EXPECT_TRUE(back->markers.at("start").position.EqualsXY(12, -3));
  EXPECT_EQ(back->markers.at("start").name, "start");
}

TEST(RoomJson, PlacementsStampsAndCurrents) {
  RoomGenerator room;
  room.SetSize({8, 8});
  room.stamps = {"kelp", "rocks"};
  // Tile positions are rounded on writing, so 10.5 and 20.4 come out as 11 and 20. The currents
  // below are cut instead: 100.7 becomes 100 and a width of 40.9 becomes 40.
  room.tiles.push_back(RoomTile::Create("coral", "reef", {10.5f, 20.4f}));
  room.creatures.push_back(RoomCreature::Create("fish", {30, 40}, true));
  // A current with a single point is not written as a list. It is added first, yet its null comes
  // last in the output, after the current that has two points.
  auto one = RoomWaterCurrent::New();
  one->points.push_back(std::make_unique<WaterCurrentPoint>());
  one->points.back()->Set({5, 5}, 24);
  auto two = RoomWaterCurrent::New();
  for (auto [x, y, w] : {std::tuple{100.7f, 200.f, 24.f}, std::tuple{300.f, 200.f, 40.9f}}) {
    two->points.push_back(std::make_unique<WaterCurrentPoint>());
    two->points.back()->Set({x, y}, w);
  }
  room.currents.push_back(std::move(one));
  room.currents.push_back(std::move(two));
  Json::Value json = room.ToJson();
  const Json::Value& object = json[0];
  EXPECT_EQ(Json::Serialize(object["currents"]), "[[100,200,24,300,200,40],null]");
  EXPECT_EQ(Json::Serialize(object["tiles"]), R"([{"set":"reef","tile":"coral","x":11,"y":20}])");
  EXPECT_EQ(Json::Serialize(object["creature"]), R"([{"egg":true,"name":"fish","x":30,"y":40}])");
  EXPECT_EQ(Json::Serialize(object["stamp"]), R"(["kelp","rocks"])");

  auto back = RoomGenerator::FromJson(json);
  ASSERT_TRUE(back);
  EXPECT_EQ(back->stamps, room.stamps);
  ASSERT_EQ(back->tiles.size(), 1u);
  EXPECT_EQ(back->tiles[0]->tileName, "coral");
  EXPECT_EQ(back->tiles[0]->tilesetName, "reef");
  EXPECT_TRUE(back->tiles[0]->position.EqualsXY(11, 20));
  ASSERT_EQ(back->creatures.size(), 1u);
  EXPECT_TRUE(back->creatures[0]->egg);
  EXPECT_EQ(back->creatures[0]->name, "fish");
  ASSERT_EQ(back->currents.size(), 1u);  // the trailing null reads as nothing
  ASSERT_EQ(back->currents[0]->points.size(), 2u);
  EXPECT_TRUE(back->currents[0]->points[1]->position.EqualsXY(300, 200));
  EXPECT_FLOAT_EQ(back->currents[0]->points[1]->width, 40);
  // Reading only describes the current; nothing has been built from it yet.
  EXPECT_EQ(back->currents[0]->builtId, 0);
}

TEST(RoomJson, CellsKeepTheirOwnFlags) {
  auto room = Read(RoomText(kFiveSites));
  ASSERT_TRUE(room);
  auto flags = FlagsBySite(*room);
  ASSERT_EQ(flags.size(), 5u);
  // Read flags replace what the border rule gave.
  EXPECT_EQ(flags[std::make_pair(300, 100)], Flags(false, false, false, false));
  // The file gives no "bord" for this site, so border reads false as well, although the site lies
  // on the outer edge of the set.
  EXPECT_EQ(flags[std::make_pair(100, 100)], Flags(true, false, false, false));
  EXPECT_EQ(flags[std::make_pair(100, 300)], Flags(false, true, false, false));
  EXPECT_EQ(flags[std::make_pair(200, 190)], Flags(false, false, true, false));
  EXPECT_TRUE(room->tiles.empty() && room->creatures.empty() && room->currents.empty());

  // These two sites share a position hash; each cell still gets its own object.
  ASSERT_EQ(Vector2(83, 264).HashCode(), Vector2(83, 456).HashCode());
  // The two colliding sites carry different flags, so a lookup that went by hash alone would give
  // at least one of them the wrong ones.
  auto pair = Read(RoomText(R"([{"x": 83, "y": 264, "fill": true}, {"x": 83, "y": 456, "back": true},
                                {"x": 300, "y": 300}, {"x": 20, "y": 360}])"));
  ASSERT_TRUE(pair);
  flags = FlagsBySite(*pair);
  EXPECT_EQ(flags[std::make_pair(83, 264)], Flags(true, false, false, false));
  EXPECT_EQ(flags[std::make_pair(83, 456)], Flags(false, true, false, false));

  // Two objects at one site: the later one's flags.
  auto twice = Read(RoomText(R"([{"x": 100, "y": 100, "fill": true}, {"x": 300, "y": 100},
                                 {"x": 200, "y": 300}, {"x": 100, "y": 100, "back": true}])"));
  ASSERT_TRUE(twice);
  // Four objects but three distinct sites: the repeated one adds no second cell.
  EXPECT_EQ(twice->cells.size(), 3u);
  // The later object replaces the earlier flags outright. Were they merged, fill would still be
  // true beside back.
  EXPECT_EQ(FlagsBySite(*twice)[std::make_pair(100, 100)], Flags(false, true, false, false));
}

TEST(RoomJson, ASiteFloatsCannotHoldMatchesNoCellObject) {
  LogLines log;
  // 16777217 has no float: its cell sits at 16777216, where no object is.
  auto room = Read(RoomText(R"([{"x": 0, "y": 0}, {"x": 16777217, "y": 0}, {"x": 0, "y": 100}])"));
  ASSERT_TRUE(room);
  // The cell without an object is kept; only its lookup fails, and the log names the float
  // position rather than the number in the file.
  ASSERT_EQ(room->cells.size(), 3u);
  EXPECT_TRUE(log.Has("ERROR: could not find poly data for tile at 16777216, 0"))
      << ::testing::PrintToString(log.lines);
}

// What the reader makes of files no writer made.
TEST(RoomJson, MalformedInput) {
  // One object more than the cap, because the loop runs up to and including kMaxSites. They are
  // all empty and so would share the site (0, 0), which shows that the limit counts entries and
  // not distinct sites.
  std::string manySites = "[";
  for (int i = 0; i <= RoomGenerator::kMaxSites; ++i) manySites += std::string(i ? "," : "") + "{}";
  manySites += "]";
  struct Row {
    const char* what;
    std::string text;
    const char* error;  // the ERROR line of a refused text, or null
    // Called only when error is null, so every accepted row must supply it; calling an empty
    // std::function throws.
    std::function<void(const RoomGenerator&)> check;
  };
  // Rows with an error line must give a null room, the others a room that passes their check. Only
  // the first element of the outer array is considered: a proper room object in second place does
  // not rescue the text.
  const Row rows[] = {
      {"blank", "", "ERROR: tried to load room from blank json", nullptr},
      {"not json", "[{", "ERROR: tried to load room from null json", nullptr},
      {"an object", "{}", "ERROR: tried to load room from null json", nullptr},
      {"empty array", "[]", "ERROR: tried to load room from null json", nullptr},
      {"not an object first", R"([5, {"wid": 3}])", "ERROR: tried to load room from null json", nullptr},
      {"too wide", R"([{"wid": 257, "het": 10}])", "ERROR: room of 257 x 10 cells is larger than 256 cells a side",
       nullptr},
      {"too many sites", RoomText(manySites), "ERROR: room has more than 4096 cells", nullptr},
      {"empty object", "[{}]", nullptr,
       [](const RoomGenerator& r) {
         // No member is required. An empty object loads as an open room of size zero with nothing
         // in it.
         EXPECT_TRUE(r.Bounds()->size.EqualsXY(0, 0));
         EXPECT_FALSE(r.enclosed);
         EXPECT_TRUE(r.cells.empty() && r.markers.empty() && r.stamps.empty() && r.tiles.empty());
       }},
      {"odd sizes", R"([{"wid": -5, "het": 12.7, "enclosed": 1}])", nullptr,
       [](const RoomGenerator& r) {
         // A negative size becomes 0 and a fraction is cut, so -5 x 12.7 reads as 0 x 12. The
         // number 1 does not count as true.
         EXPECT_TRUE(r.Bounds()->size.EqualsXY(0, 12));
         EXPECT_FALSE(r.enclosed);
       }},
      {"junk sites", RoomText(R"([null, 3, "x", {"x": 100.9, "y": 100}, {"x": 300, "y": 100}, {"x": 200, "y": 300}])"),
       nullptr,
       [](const RoomGenerator& r) {
         // Entries that are not objects are passed over, leaving three sites. A site's 100.9 is
         // cut to 100 on reading.
         EXPECT_EQ(r.points.size(), 3u);
         EXPECT_EQ(FlagsBySite(r).count({100, 100}), 1u);
       }},
      {"two sites", RoomText(R"([{"x": 1, "y": 1}, {"x": 2, "y": 2}])"), nullptr,
       [](const RoomGenerator& r) { EXPECT_TRUE(r.cells.empty()); }},
      {"sites on a line", RoomText(R"([{"x": 0}, {"x": 50}, {"x": 100}])"), nullptr,
       [](const RoomGenerator& r) { EXPECT_TRUE(r.cells.empty()); }},
      {"short marker and big numbers", RoomText("[]", R"("marker": ["a", 1e20, -1e20, 7, 3, "b", 1])"), nullptr,
       [](const RoomGenerator& r) {
         // The list is taken in threes. The first triple is clamped to the int range. The second
         // is 7, 3, "b": a number is no name, so the name is empty, x is 3, and "b" as a
         // coordinate gives 0. The lone 1 at the end makes no marker.
         ASSERT_EQ(r.markers.size(), 2u);
         EXPECT_TRUE(r.markers.at("a").position.EqualsXY(2147483647.0f, -2147483648.0f));
         EXPECT_TRUE(r.markers.at("").position.EqualsXY(3, 0));
       }},
      {"junk lists",
       RoomText("[]", R"("stamp": ["s", 3, null], "tiles": [null, {"tile": "t"}, 4], "creature": [[], {"egg": true}],
                      "currents": [[1, 2, 3, 4, 5], null, 7, {}, []])"),
       nullptr,
       [](const RoomGenerator& r) {
         EXPECT_EQ(r.stamps, std::vector<std::string>{"s"});
         ASSERT_EQ(r.tiles.size(), 1u);
         EXPECT_EQ(r.tiles[0]->tileName, "t");
         ASSERT_EQ(r.creatures.size(), 1u);
         EXPECT_TRUE(r.creatures[0]->egg);
         // Only the two real lists count: the one with five numbers, and the empty one, which
         // stays as a current without points. The null, the 7 and the object are dropped.
         ASSERT_EQ(r.currents.size(), 2u);
         EXPECT_EQ(r.currents[0]->points.size(), 1u);  // the incomplete second point is dropped
         EXPECT_TRUE(r.currents[1]->points.empty());
       }},
      {"wrong types", R"([{"polygon": {}, "marker": "m", "stamp": 1, "tiles": {}, "currents": "c"}])", nullptr,
       [](const RoomGenerator& r) {
         EXPECT_TRUE(r.cells.empty() && r.markers.empty() && r.stamps.empty() && r.tiles.empty() && r.currents.empty());
       }},
  };
  // A list of another kind is said: it would load as nothing without a word.
  const std::vector<std::string> wrongTypes = {R"(ERROR: room's "polygon" is object, not a list; it is left out)",
                                               R"(ERROR: room's "marker" is string, not a list; it is left out)",
                                               R"(ERROR: room's "stamp" is number, not a list; it is left out)",
                                               R"(ERROR: room's "tiles" is object, not a list; it is left out)",
                                               R"(ERROR: room's "currents" is string, not a list; it is left out)"};
  for (const Row& row : rows) {
    SCOPED_TRACE(row.what);
    // A fresh log for each row, in place before the read, so no row sees the lines of another.
    LogLines log;
    auto room = Read(row.text);
    if (row.error) {
      EXPECT_FALSE(room);
      EXPECT_TRUE(log.Has(row.error)) << ::testing::PrintToString(log.lines);
    } else {
      ASSERT_TRUE(room);
      row.check(*room);
    }
    // Wrapped in std::string because comparing two char pointers would compare addresses, not
    // text.
    const bool wrong = std::string(row.what) == "wrong types";
    for (const std::string& line : wrongTypes) EXPECT_EQ(log.Has(line), wrong) << line;
    if (!wrong) {
      // A wider net than the five exact lines above: it also catches a complaint about a list they
      // do not name, such as "creature".
      EXPECT_EQ(::testing::PrintToString(log.lines).find("not a list"), std::string::npos);
    }
  }
}

// A file's lists are cut to their caps, each cut said once; a room at the
// caps reads whole.
TEST(RoomJson, ListsAreCutAtTheirCaps) {
  // `count` elements of the list, each from its index; a current of
  // `points` points.
  auto list = [](int count, const std::function<std::string(int)>& element) {
    std::string out = "[";
    for (int i = 0; i < count; ++i) out += (i ? "," : "") + element(i);
    return out + "]";
  };
  // Point p of current c sits at (p, c), so a position alone tells which current and which point
  // survived.
  auto currents = [&](int count, int points) {
    return list(count, [&](int c) {
      return list(points, [&](int p) { return std::to_string(p) + "," + std::to_string(c) + ",24"; });
    });
  };
  auto tiles = [&](int count) {
    return list(count, [](int i) { return R"({"set":"reef","tile":"t)" + std::to_string(i) + R"("})"; });
  };
  auto creatures = [&](int count) {
    return list(count, [](int i) { return R"({"name":"c)" + std::to_string(i) + R"("})"; });
  };
  auto stamps = [&](int count) { return list(count, [](int i) { return "\"s" + std::to_string(i) + "\""; }); };
  // Flat triples, as the writer makes them: name, x, y.
  auto markers = [&](int count) {
    // Each element is three values, so a list of n markers holds 3 * n entries. The remainder
    // keeps x between 0 and 399, within the room's 400 px.
    return list(count, [](int i) { return "\"m" + std::to_string(i) + "\"," + std::to_string(i % 400) + ",50"; });
  };
  const int kPoints = RoomWaterCurrent::kMaxPoints, kCurrents = RoomGenerator::kMaxCurrents;
  const int kTiles = RoomGenerator::kMaxTiles, kCreatures = RoomGenerator::kMaxCreatures;
  const int kStamps = RoomGenerator::kMaxStamps, kMarkers = RoomGenerator::kMaxMarkers;
  struct Row {
    const char* what;
    std::string members;
    // Written as plain numbers while the inputs are built from the constants, so changing a cap
    // fails here until the expectation is changed too.
    std::vector<size_t> kept;       // stamps, tiles, creatures, currents, points of the last current, markers
    const char* error;              // the ERROR line of a cut, or null
    const char* skipped = nullptr;  // the line of entries the list cannot hold, or null
  };
  // Where a row has junk in front, substr(1) takes the opening bracket off the generated list so
  // that the junk can supply its own. Junk does not use up the cap: null, 5 and 65 currents still
  // report 65 and keep 64. Nor is null counted as a bad entry, so that row reports 1 and the tile
  // row reports none.
  const Row rows[] = {
      {"at every cap",
       "\"stamp\": " + stamps(kStamps) + ", \"tiles\": " + tiles(kTiles) + ", \"creature\": " + creatures(kCreatures) +
           ", \"currents\": " + currents(kCurrents, kPoints) + ", \"marker\": " + markers(kMarkers),
       {16, 4096, 256, 64, 256, 4096},
       nullptr},
      {"one point too many",
       "\"currents\": " + currents(1, kPoints + 1),
       {0, 0, 0, 1, 256, 0},
       "ERROR: water current of 257 points is cut to its first 256"},
      {"one current too many",
       "\"currents\": [null, 5, " + currents(kCurrents + 1, 2).substr(1),
       {0, 0, 0, 64, 2, 0},
       "ERROR: room of 65 currents keeps its first 64",
       R"(ERROR: room's "currents" has 1 entry that is not a point list; it is left out)"},
      {"one tile too many",
       "\"tiles\": [null, " + tiles(kTiles + 1).substr(1),
       {0, 4096, 0, 0, 0, 0},
       "ERROR: room of 4097 tiles keeps its first 4096"},
      {"one creature too many",
       "\"creature\": [[], " + creatures(kCreatures + 1).substr(1),
       {0, 0, 256, 0, 0, 0},
       "ERROR: room of 257 creatures keeps its first 256",
       R"(ERROR: room's "creature" has 1 entry that is not a creature object; it is left out)"},
      {"one stamp too many",
       "\"stamp\": [1, " + stamps(kStamps + 1).substr(1),
       {16, 0, 0, 0, 0, 0},
       "ERROR: room of 17 stamps keeps its first 16",
       R"(ERROR: room's "stamp" has 1 entry that is not a name; it is left out)"},
      {"one marker too many",
       "\"marker\": " + markers(kMarkers + 1),
       {0, 0, 0, 0, 0, 4096},
       "ERROR: room of 4097 markers keeps its first 4096"},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.what);
    LogLines log;
    auto room = Read(RoomText("[]", row.members));
    ASSERT_TRUE(room);
    const std::vector<size_t> kept = {room->stamps.size(),
                                      room->tiles.size(),
                                      room->creatures.size(),
                                      room->currents.size(),
                                      room->currents.empty() ? 0 : room->currents.back()->points.size(),
                                      room->markers.size()};
    EXPECT_EQ(kept, row.kept);
    // The first ones are kept, in order.
    if (!room->stamps.empty()) {
      // The elements are numbered from 0, so the last one kept must be number count - 1: 16 stamps
      // end with "s15". Had the tail been kept instead, it would be "s16".
      EXPECT_EQ(room->stamps.back(), "s" + std::to_string(row.kept[0] - 1));
    }
    if (!room->tiles.empty()) {
      EXPECT_EQ(room->tiles.back()->tileName, "t" + std::to_string(row.kept[1] - 1));
    }
    if (!room->creatures.empty()) {
      EXPECT_EQ(room->creatures.back()->name, "c" + std::to_string(row.kept[2] - 1));
    }
    if (!room->markers.empty()) {
      // Markers are keyed by name, so their last entry is not the last one read: "m999" sorts
      // after "m4095". The test therefore asks for the last name inside the cap and the first one
      // beyond it.
      EXPECT_EQ(room->markers.count("m" + std::to_string(row.kept[5] - 1)), 1u);
      EXPECT_EQ(room->markers.count("m" + std::to_string(row.kept[5])), 0u);
    }
    if (!room->currents.empty()) {
      // With 64 currents of 2 points kept, the last point is (1, 63); at every cap it is (255,
      // 63).
      EXPECT_TRUE(room->currents.back()->points.back()->position.EqualsXY(static_cast<float>(row.kept[4] - 1),
                                                                          static_cast<float>(row.kept[3] - 1)));
    }
    int errors = 0;
    // rfind with position 0 can match only at the start of the line, which makes it a prefix test.
    for (const std::string& line : log.lines) errors += line.rfind("ERROR", 0) == 0 ? 1 : 0;
    // The exact total means that a cut reported twice, or an unexpected complaint, fails even when
    // the expected lines are present.
    EXPECT_EQ(errors, (row.error ? 1 : 0) + (row.skipped ? 1 : 0)) << ::testing::PrintToString(log.lines);
    for (const char* line : {row.error, row.skipped}) {
      if (line) {
        EXPECT_TRUE(log.Has(line)) << ::testing::PrintToString(log.lines);
      }
    }
  }
}

TEST(RoomJson, PlacementsFarOutsideTheRoomAreDropped) {
  // The room is 8 x 8 cells (400 px); the reach outside it is 12800 px.
  struct Row {
    int x, y;
    bool kept;
  };
  // The limits are inclusive: -12800 on the low side and 400 + 12800 = 13200 on the high side. One
  // axis out of range is enough to drop a placement. The lowest int is written as a subtraction
  // because 2147483648 by itself does not fit an int.
  const Row rows[] = {
      {200, 200, true},     {-12800, -12800, true}, {13200, 13200, true},
      {-12801, 200, false}, {200, 13201, false},    {2147483647, -2147483647 - 1, false},
  };
  std::string tiles = "[", creatures = "[";
  size_t kept = 0;
  for (const Row& row : rows) {
    const std::string at = R"("x": )" + std::to_string(row.x) + R"(, "y": )" + std::to_string(row.y);
    // A length of 1 means that only the opening bracket is there, so the first element gets no
    // comma. The closing brackets are added in the call to Read.
    tiles += std::string(tiles.size() > 1 ? "," : "") + R"({"set": "reef", "tile": "food", )" + at + "}";
    creatures += std::string(creatures.size() > 1 ? "," : "") + R"({"name": "drifter", )" + at + "}";
    kept += row.kept ? 1 : 0;
  }
  LogLines log;
  auto room = Read(RoomText("[]", R"("tiles": )" + tiles + R"(], "creature": )" + creatures + "]"));
  ASSERT_TRUE(room);
  ASSERT_EQ(room->tiles.size(), kept);
  ASSERT_EQ(room->creatures.size(), kept);
  size_t i = 0;
  for (const Row& row : rows) {
    if (!row.kept) continue;
    EXPECT_TRUE(room->tiles[i]->position.EqualsXY(static_cast<float>(row.x), static_cast<float>(row.y)));
    // The index moves on only here, after both lists have been checked, so it counts kept rows and
    // also proves that the survivors keep their order.
    EXPECT_TRUE(room->creatures[i++]->position.EqualsXY(static_cast<float>(row.x), static_cast<float>(row.y)));
  }
  // Three of the six rows are dropped. Each list reports its own total in a single line.
  const std::string dropped = std::to_string(std::size(rows) - kept);
  EXPECT_TRUE(log.Has("ERROR: room drops " + dropped + " tiles placed far outside it"))
      << ::testing::PrintToString(log.lines);
  EXPECT_TRUE(log.Has("ERROR: room drops " + dropped + " creatures placed far outside it"));
}
