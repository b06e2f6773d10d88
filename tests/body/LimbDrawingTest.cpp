// Reading limb drawings: layer roles, joint types, muscle marks and their
// groups, lights, and the drawings that must be refused or repaired.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <memory>
#include <fstream>
#include <set>
#include <sstream>
#include <utility>

#include "app/Log.h"
#include "body/limbs/LimbDrawing.h"
#include "geometry/svg/SVG.h"
#include "support/TestSupport.h"

namespace {

using Layers = std::vector<std::pair<std::string, std::string>>;  // name, path data

// A 100 x 100 drawing with one path per layer, read with the handle at the
// middle of the left edge (as limb scripts load them).
SVG Drawing(const Layers& layers) {
  std::string text =
      R"(<svg xmlns="http://www.w3.org/2000/svg" xmlns:inkscape="http://www.inkscape.org/namespaces/inkscape" width="100" height="100">)";
  for (const auto& [name, path] : layers) {
    // Names and paths go into the XML unescaped, so test layers must not contain quotes,
    // ampersands or angle brackets.
    text += "<g inkscape:label=\"" + name + "\">";
    // An empty path gives a layer with no shape in it at all, which differs from a layer whose
    // path is too short.
    if (!path.empty()) text += "<path d=\"" + path + "\" fill=\"#ff8000\"/>";
    text += "</g>";
  }
  text += "</svg>";
  SVG svg;
  // The handle is given as fractions of the drawing's size. At 0 and 0.5 x stays as drawn and y
  // drops by 50, so a square drawn at (35, 52) is read at (35, 2).
  svg.Load(text, 0.0f, 0.5f);
  return svg;
}

// A square of side 2s centred on (x, y).
std::string Square(float x, float y, float s) {
  // Square(20, 50, 10) runs through (10, 40), (30, 40), (30, 60) and (10, 60) before closing, so
  // its centre is the point asked for.
  auto n = [](float v) { return std::to_string(v); };
  return "M " + n(x - s) + " " + n(y - s) + " L " + n(x + s) + " " + n(y - s) + " L " + n(x + s) + " " + n(y + s) +
         " L " + n(x - s) + " " + n(y + s) + " Z";
}

// Collects each line sent to the log mirror during its lifetime. The callback holds this object's
// address, so it must not be copied or moved. The destructor clears the mirror instead of
// restoring an earlier one, so two of these must not overlap.
struct LogLines {
  LogLines() {
    SetLogMirror([this](const std::string& line) { lines.push_back(line); });
  }
  ~LogLines() { SetLogMirror(nullptr); }
  // Matches whole lines, so an expected message has to be spelled out in full.
  bool Has(const std::string& line) const { return std::find(lines.begin(), lines.end(), line) != lines.end(); }
  std::vector<std::string> lines;
};

}  // namespace

TEST(LimbDrawing, JointTypesByName) {
  struct Case {
    const char* type;
    LimbJointKind kind;
    float k;
    float damping;
    bool known;
  } cases[] = {
      {"w", LimbJointKind::Weld, 0, 0, true},
      {"weld", LimbJointKind::Weld, 0, 0, true},
      {"r", LimbJointKind::Revolute, 0, 0, true},
      {"rveryweak", LimbJointKind::Revolute, 5000, 112, true},
      {"rweak", LimbJointKind::Revolute, 80000, 144, true},
      {"rmed", LimbJointKind::Revolute, 250000, 256, true},
      {"rstrong", LimbJointKind::Revolute, 350000, 288, true},
      {"rverystrong", LimbJointKind::Revolute, 450000, 480, true},
      {"none", LimbJointKind::None, 0, 0, true},
      {"hinge", LimbJointKind::Weld, 0, 0, false},
      {"RMED", LimbJointKind::Weld, 0, 0, false},
  };
  for (const Case& c : cases) {
    // A name that is not in the list still yields a usable weld, with known set to false so that a
    // caller can tell. Matching is case-sensitive: rmed is a sprung revolute joint, RMED an
    // unknown name.
    LimbJointType type = LimbJointTypeByName(c.type);
    EXPECT_EQ(type.kind, c.kind) << c.type;
    EXPECT_EQ(type.k, c.k) << c.type;
    EXPECT_EQ(type.damping, c.damping) << c.type;
    EXPECT_EQ(type.known, c.known) << c.type;
  }
}

TEST(LimbDrawing, BranchesJointsAndOrgansComeFromLayerNames) {
  LogLines log;
  LimbDrawing read = ReadLimbDrawing(
      Drawing(
          {{"body", Square(20, 50, 10)}, {"arm_jet", Square(50, 50, 10)}, {"joint_rmed_body_arm", Square(35, 52, 2)}}),
      1.0f);
  // Three layers give two branches, because a joint layer describes a link and adds no branch of
  // its own.
  ASSERT_EQ(read.branches.size(), 2u);
  // Layers in name order: arm_jet before body.
  EXPECT_EQ(read.branches[0].name, "arm");
  EXPECT_EQ(read.branches[0].organ, "jet");
  EXPECT_EQ(read.branches[1].name, "body");
  EXPECT_EQ(read.branches[1].organ, "");
  // Positions are outline centres (the handle moved y by half the height);
  // pieces are relative to them.
  EXPECT_NEAR(read.branches[1].position.x, 20, 1e-4);
  EXPECT_NEAR(read.branches[1].position.y, 0, 1e-4);
  for (const auto& piece : read.branches[1].pieces) {
    // Each corner of a square with half side 10 lies at (±10, ±10) from its centre, so the
    // absolute coordinates add up to 20 whichever corner comes first.
    for (const auto& v : piece.vertices) EXPECT_NEAR(std::fabs(v->x) + std::fabs(v->y), 20, 1e-3);
  }
  ASSERT_NE(read.branches[1].hull, nullptr);
  EXPECT_EQ(read.branches[1].hull->vertices.size(), 4u);
  // Joints are stored under the child's name, so a branch has at most one parent. In
  // joint_rmed_body_arm the parts after the prefix are type, parent and child.
  ASSERT_EQ(read.joints.count("arm"), 1u);
  const LimbDrawingJoint& joint = read.joints.at("arm");
  EXPECT_EQ(joint.type, "rmed");
  EXPECT_EQ(joint.parent, "body");
  // The anchor is the centre of the joint's own square in drawing coordinates, not relative to
  // either branch: (35, 52) becomes (35, 2) through the handle.
  EXPECT_NEAR(joint.anchor.x, 35, 1e-4);
  EXPECT_NEAR(joint.anchor.y, 2, 1e-4);
  EXPECT_EQ(LimbDrawingParents(read), (std::map<std::string, std::string>{{"arm", "body"}}));
  EXPECT_TRUE(log.lines.empty());
}

TEST(LimbDrawing, MarksPairUpByGroupInNameOrder) {
  LimbDrawing read = ReadLimbDrawing(Drawing({{"arm", Square(10, 50, 5)},
                                              {"body", Square(30, 50, 5)},
                                              {"tail", Square(50, 50, 5)},
                                              {"mark_arm_1", Square(12, 50, 1)},
                                              {"mark_body_1", Square(30, 52, 1)},
                                              {"mark_tail_1", Square(48, 50, 1)},
                                              {"mark_arm_0", Square(8, 50, 1)},
                                              {"mark_tail_2", Square(50, 52, 1)}}),
                                     1.0f);
  // mark_arm_0 sorts first; a group of one mark makes no muscle.
  ASSERT_EQ(read.marks.size(), 5u);
  EXPECT_EQ(read.marks[0].branch, "arm");
  // Group 1 has three marks, on arm, body and tail. Neighbours in name order are joined, so three
  // marks make two muscles and the middle mark serves both.
  ASSERT_EQ(read.muscles.size(), 2u);
  auto names = [&](const LimbDrawingMuscle& m) {
    // A muscle holds indices into the marks list, so that list must not be reordered once the
    // muscles are made.
    return std::make_pair(read.marks[m.markA].branch, read.marks[m.markB].branch);
  };
  EXPECT_EQ(names(read.muscles[0]), std::make_pair(std::string("arm"), std::string("body")));
  EXPECT_EQ(names(read.muscles[1]), std::make_pair(std::string("body"), std::string("tail")));
  EXPECT_EQ(read.muscles[0].group, 1);
  // The second end of the first muscle is the mark drawn at y = 52, which the handle turns into 2.
  EXPECT_NEAR(read.marks[read.muscles[0].markB].point->y, 2, 1e-4);
}

TEST(LimbDrawing, LightsBelongToTheBranchNamedLight) {
  LimbDrawing read = ReadLimbDrawing(Drawing({{"light", Square(10, 50, 5)},
                                              {"light_smallblue", Square(12, 50, 1)},
                                              {"light_bigblue_x", Square(8, 50, 1)}}),
                                     2.0f);
  ASSERT_EQ(read.branches.size(), 1u);
  EXPECT_EQ(read.branches[0].name, "light");
  ASSERT_EQ(read.lights.size(), 2u);
  // The light layers also come in name order, so bigblue precedes smallblue although it was listed
  // last. The trailing x in its layer name is not part of the script name.
  EXPECT_EQ(read.lights[0].script, "bigblue");
  EXPECT_EQ(read.lights[1].script, "smallblue");
  EXPECT_EQ(read.lights[1].branch, "light");
  // Drawn at x = 12 and read at scale 2, hence 24.
  EXPECT_NEAR(read.lights[1].point->x, 24, 1e-4);  // at the drawing's scale
}

TEST(LimbDrawing, BrokenLayersAreReportedAndSkipped) {
  struct Case {
    Layers layers;
    const char* line;
    size_t branches;
    size_t joints;
  } cases[] = {
      {{{"arm", Square(10, 50, 5)}, {"joint_w__arm", Square(10, 50, 1)}},
       "ERROR: layer joint_w__arm has invalid branch/parent!",
       1,
       0},
      {{{"arm", Square(10, 50, 5)}, {"joint_r_arm", Square(10, 50, 1)}},
       "ERROR: 'joint_r_arm' is an invalid layer!",
       1,
       0},
      {{{"arm", Square(10, 50, 5)}, {"light_", Square(10, 50, 1)}}, "ERROR: 'light_' is an invalid layer!", 1, 0},
      {{{"arm", Square(10, 50, 5)}, {"empty", "M 5 5"}}, "ERROR: 'empty' is an invalid layer!", 1, 0},
      {{{"arm", Square(10, 50, 5)}, {"flat", "M 0 0 L 10 0 L 20 0 Z"}}, "ERROR: 'flat' is an invalid layer!", 1, 0},
  };
  // Every case has a sound arm layer beside the broken one, so a count of one branch shows that
  // the fault cost only its own layer. The broken layers are a joint with an empty parent, a joint
  // with a part too few, a light with no script name, a single point and an outline with no area.
  for (const Case& c : cases) {
    // A new collector for each case keeps an earlier case's message from satisfying this one.
    LogLines log;
    LimbDrawing read = ReadLimbDrawing(Drawing(c.layers), 1.0f);
    EXPECT_TRUE(log.Has(c.line)) << c.line;
    EXPECT_EQ(read.branches.size(), c.branches) << c.line;
    EXPECT_EQ(read.joints.size(), c.joints) << c.line;
  }
}

TEST(LimbDrawing, AJointClosingALoopIsDropped) {
  LogLines log;
  LimbDrawing read = ReadLimbDrawing(Drawing({{"a", Square(10, 50, 5)},
                                              {"b", Square(30, 50, 5)},
                                              {"c", Square(50, 50, 5)},
                                              {"joint_w_a_b", Square(20, 50, 1)},
                                              {"joint_w_b_c", Square(40, 50, 1)},
                                              {"joint_w_c_a", Square(30, 40, 1)}}),
                                     1.0f);
  // Children in name order: a (parent c), b (parent a), then c's joint to b
  // would close the loop.
  EXPECT_EQ(LimbDrawingParents(read), (std::map<std::string, std::string>{{"a", "c"}, {"b", "a"}}));
  EXPECT_TRUE(log.Has("ERROR: joint layer joint_w_b_c would close a loop of branches; skipped"));
}

TEST(LimbDrawing, ALargeOutlineIsCutIntoFixturePieces) {
  // A regular 12-gon.
  std::string path = "M";
  // Twelve points 30 degrees apart on a circle of radius 20. One L after the first point is
  // enough, since SVG treats further coordinate pairs as more line segments.
  for (int i = 0; i < 12; ++i) {
    const float a = static_cast<float>(i) * 3.14159265f / 6.0f;
    path += " " + std::to_string(50 + 20 * std::cos(a)) + " " + std::to_string(50 + 20 * std::sin(a));
    if (i == 0) path += " L";
  }
  path += " Z";
  LimbDrawing read = ReadLimbDrawing(Drawing({{"disc", path}}), 0.5f);
  ASSERT_EQ(read.branches.size(), 1u);
  ASSERT_GE(read.branches[0].pieces.size(), 2u);
  size_t corners = 0;
  for (const auto& piece : read.branches[0].pieces) {
    EXPECT_GE(piece.vertices.size(), 3u);
    // Eight is Box2D's default limit on the vertices of a polygon shape, so a piece with more
    // could not become a fixture.
    EXPECT_LE(piece.vertices.size(), 8u);
    corners += piece.vertices.size();
  }
  // Each corner of the outline must turn up in some piece. Corners on a cut belong to more than
  // one piece, so the sum may exceed 12.
  EXPECT_GE(corners, 12u);
  // The hull is not cut up. All corners of a regular polygon are convex, so it keeps all 12, more
  // than a single piece may have.
  EXPECT_EQ(read.branches[0].hull->vertices.size(), 12u);
}

TEST(LimbDrawing, ShippedDrawingsHaveJointsMusclesAndOneRoot) {
  struct Case {
    const char* path;
    const char* organBranch;
    const char* organ;
    size_t lights;
  } cases[] = {
      {"basic/fin.svg", "", "", 0},
      {"organs/jet.svg", "nozzle", "jet", 0},
      {"senses/eye.svg", "eye", "sight", 0},
      {"decoration/frill.svg", "frill", "aesthetic", 1},
  };
  for (const Case& c : cases) {
    std::ifstream file(SourceDir() + "/data/limbs/" + c.path);
    std::stringstream text;
    text << file.rdbuf();
    SVG svg;
    svg.Load(text.str(), 0.0f, 0.5f);
    LogLines log;
    LimbDrawing read = ReadLimbDrawing(svg, 0.5f);
    const auto parents = LimbDrawingParents(read);
    EXPECT_TRUE(log.lines.empty()) << c.path;
    EXPECT_GE(read.branches.size(), 2u) << c.path;
    // Every branch except a root has one entry in parents, so the branches outnumber the entries
    // by exactly the number of roots. Three branches with two entries, for example, leave one
    // root.
    EXPECT_EQ(parents.size() + 1, read.branchByName.size()) << c.path;  // one root
    bool revolute = false;
    for (const auto& [child, joint] : read.joints) {
      revolute = revolute || LimbJointTypeByName(joint.type).kind == LimbJointKind::Revolute;
    }
    EXPECT_TRUE(revolute) << c.path;
    // Muscles in a group share marks, so branch names repeat; the set counts each once and shows
    // that the group really spans two branches.
    std::set<std::string> groupOne;
    for (const auto& muscle : read.muscles) {
      if (muscle.group != 1) continue;
      groupOne.insert(read.marks[muscle.markA].branch);
      groupOne.insert(read.marks[muscle.markB].branch);
    }
    EXPECT_GE(groupOne.size(), 2u) << c.path;
    for (const std::string& branch : groupOne) EXPECT_EQ(read.branchByName.count(branch), 1u) << branch;
    // An empty organ name marks a drawing that has no organ to check; the test reads the string's
    // first character.
    if (*c.organ) {
      // Must stop the test on failure, because the at() call that follows throws for a missing
      // name.
      ASSERT_EQ(read.branchByName.count(c.organBranch), 1u) << c.path;
      EXPECT_EQ(read.branches[read.branchByName.at(c.organBranch)].organ, c.organ) << c.path;
    }
    EXPECT_EQ(read.lights.size(), c.lights) << c.path;
    for (const auto& branch : read.branches) {
      for (const auto& piece : branch.pieces) EXPECT_LE(piece.vertices.size(), 8u) << c.path;
    }
  }
}

TEST(LimbDrawing, ASharedDrawingIsReadOnceAndEachReaderGetsItsOwnCopy) {
  const Layers layers{{"body", Square(20, 50, 10)}, {"mark_body_1", Square(22, 50, 1)}, {"bad", "M 5 5"}};
  auto drawing = std::make_shared<const SVG>(Drawing(layers));
  const LimbDrawing fresh = ReadLimbDrawing(*drawing, 1.0f);
  // Takes one coordinate from each kind of point a reader could alter: a mark, the hull, and every
  // piece. Copies that shared any of these would differ after the changes below.
  auto pointsOf = [](const LimbDrawing& read) {
    std::vector<float> points{read.marks.at(0).point->x, read.branches.at(0).hull->vertices.at(0)->x};
    for (const auto& piece : read.branches.at(0).pieces) points.push_back(piece.vertices.at(0)->x);
    return points;
  };
  // Logging starts after the fresh reading above, so that reading's complaint about the bad layer
  // is not counted. The two expected lines come from the two shared readings at scale 1.
  LogLines log;
  LimbDrawing first = ReadSharedLimbDrawing(drawing, 1.0f);
  EXPECT_EQ(pointsOf(first), pointsOf(fresh));
  // What one reader changes (a build moves marks), the next does not see.
  first.marks[0].point->x += 100;
  first.branches[0].hull->vertices[0]->x += 100;
  for (auto& piece : first.branches[0].pieces) piece.vertices[0]->x += 100;
  EXPECT_EQ(pointsOf(ReadSharedLimbDrawing(drawing, 1.0f)), pointsOf(fresh));
  // Each reading says what is wrong with the drawing.
  EXPECT_EQ(std::count(log.lines.begin(), log.lines.end(), "ERROR: 'bad' is an invalid layer!"), 2);
  // Another scale, or a drawing loaded anew with other content, is read again.
  EXPECT_EQ(pointsOf(ReadSharedLimbDrawing(drawing, 2.0f)), pointsOf(ReadLimbDrawing(*drawing, 2.0f)));
  // The new content has its mark at 62 instead of 22, so a result kept from the old drawing would
  // show at once.
  drawing = std::make_shared<const SVG>(Drawing({{"body", Square(60, 50, 10)}, {"mark_body_1", Square(62, 50, 1)}}));
  EXPECT_EQ(pointsOf(ReadSharedLimbDrawing(drawing, 1.0f)), pointsOf(ReadLimbDrawing(*drawing, 1.0f)));
}

TEST(LimbDrawing, ACutLayerIsCopiedWithWhatItsPiecesShare) {
  // An L: two pieces, one hull and one centre.
  auto drawing = std::make_shared<const SVG>(Drawing({{"base", "M 10 10 L 50 10 L 50 20 L 20 20 L 20 60 L 10 60 Z"}}));
  // The uncached cut is the reference, both for the coordinates and for which objects the pieces
  // have in common.
  const std::vector<Polygon> fresh = Polygon::FromSvgPaths(*drawing, "base", 0.5f, true);
  // An L is concave and fixture pieces are convex, so it cannot stay in one piece.
  ASSERT_GE(fresh.size(), 2u);
  ASSERT_EQ(fresh[0].hull, fresh[1].hull);
  std::vector<Polygon> first = CutSharedDrawingLayer(drawing, "base", 0.5f);
  std::vector<Polygon> second = CutSharedDrawingLayer(drawing, "base", 0.5f);
  ASSERT_EQ(first.size(), fresh.size());
  ASSERT_EQ(second.size(), fresh.size());
  for (size_t i = 0; i < fresh.size(); ++i) {
    ASSERT_EQ(first[i].vertices.size(), fresh[i].vertices.size());
    for (size_t k = 0; k < fresh[i].vertices.size(); ++k) {
      EXPECT_EQ(first[i].vertices[k]->x, fresh[i].vertices[k]->x);
      EXPECT_EQ(first[i].vertices[k]->y, fresh[i].vertices[k]->y);
      // Equal coordinates in separate objects: moving a vertex of one copy must not move it in the
      // other.
      EXPECT_NE(first[i].vertices[k], second[i].vertices[k]);
    }
    EXPECT_NE(first[i].hull, second[i].hull);
  }
  // The same objects in the same places: every vector and polygon reached, in order.
  auto reached = [](const std::vector<Polygon>& pieces) {
    std::vector<const void*> all;
    auto add = [&](const Polygon& p) {
      for (const auto& v : p.vertices) all.push_back(v.get());
      all.push_back(p.centre.get());
    };
    for (const Polygon& piece : pieces) {
      add(piece);
      all.push_back(piece.hull.get());
      if (piece.hull) add(*piece.hull);
    }
    return all;
  };
  const std::vector<const void*> was = reached(fresh);
  const std::vector<const void*> is = reached(first);
  ASSERT_EQ(is.size(), was.size());
  for (size_t i = 0; i < was.size(); ++i) {
    // The addresses themselves differ between the lists, so what is compared is the pattern of
    // repeats. If the reference holds the same hull at two positions, the copy must hold one hull
    // at those two as well, and objects that were separate must stay separate.
    for (size_t k = 0; k < i; ++k) EXPECT_EQ(is[i] == is[k], was[i] == was[k]) << i << " " << k;
  }
}
