/*
 * Loads a one-record document per candidate drawing name and checks that three results agree: the
 * biobit has a custom graphic, its graphic equals the name as written, and a refusal logs exactly
 * one ERROR line.
 */
#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include "BrainTestKit.h"
#include "brain/BiobitRecord.h"

using nlohmann::ordered_json;

// A graphic name from a document becomes a path under the cell graphics:
// only a plain ".svg" file name is kept.
TEST_F(BrainTest, OnlyPlainDrawingNamesBecomeGraphics) {
  struct Case {
    const char* gfx;
    bool kept;
  };
  const Case cases[] = {{"soma_motor.svg", true}, {"../soma.svg", false}, {"a\\b.svg", false}, {"/etc/x.svg", false},
                        {"soma.png", false},      {".svg", false},        {"a/b.svg", false},  {"soma.svg.svg", false}};
  for (const Case& c : cases) {
    logs.clear();
    ordered_json record = {{"gang", 0}, {"cid", 1}, {"id", 10000}, {"script", kSomaScript}, {"gfx", c.gfx}};
    Brain loaded;
    loaded.Init();
    std::vector<Biobit*> list = LoadBiobitsFromJson(ordered_json::array({record}), loaded);
    // A refused name costs only the graphic: the biobit itself must still be loaded.
    ASSERT_EQ(list.size(), 1u) << c.gfx;
    EXPECT_EQ(list[0]->HasCustomGraphic(), c.kept) << c.gfx;
    EXPECT_EQ(list[0]->look.graphic == c.gfx, c.kept) << c.gfx;
    int errors = 0;
    for (const auto& line : logs) errors += line.rfind("ERROR", 0) == 0;
    EXPECT_EQ(errors, c.kept ? 0 : 1) << c.gfx;
  }
}
