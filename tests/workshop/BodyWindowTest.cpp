// The body window headless: its staged load and limb icons, the category
// bar and its sub-menus, the cursor and its mirror, what lies under the
// mouse, and the live run.
#include <cmath>
#include <utility>

#include "BodyEditorKit.h"
#include "app/AppTestSupport.h"
#include "app/TextUtils.h"
#include "body/limbs/LimbCategories.h"
#include "body/muscles/Muscle.h"
#include "geometry/VectorDistances.h"
#include "gui/widgets/ZelGuiButton.h"
#include "gui/widgets/ZelGuiGraphic.h"
#include "gui/widgets/ZelGuiLabel.h"
#include "gui/widgets/ZelGuiMenubar.h"
#include "gui/widgets/ZelGuiTooltip.h"
#include "render/ZelLight.h"
#include "workshop/body/BodyTool.h"
#include "workshop/body/BodyToolMuscle.h"
#include "workshop/menus/MenuItems.h"

namespace {

using bodytest::BodyEditorTest;

// Records where and how often the window asks it to draw at the cursor.
class SpyTool final : public BodyTool {
 public:
  explicit SpyTool(BodyWindow& window) : BodyTool(window) {}
  void Deactivate() override {}
  void Setup() override {}
  void Update(ZelCanvas&) override {}
  void Draw(ZelCanvas&) override {}
  // Keeps each call in order instead of drawing, so a test can tell the plain draw from the
  // mirrored one by its position in the list.
  void DrawActive(ZelCanvas&, int x, int y, bool mirrored) override { calls.push_back({x, y, mirrored}); }
  struct Call {
    int x, y;
    bool mirrored;
  };
  // Grows across renders and is not emptied between them, so later renders are found at later
  // indices.
  std::vector<Call> calls;
};

// Adds made-up limb scripts to the shipped ones and reads back the sub-menus, on top of the shared
// editor fixture.
class BodyWindowTest : public BodyEditorTest {
 protected:
  // A limb script of the Basic folder made from the fin drawing.
  void ExtraLimb(const std::string& file, const std::string& metadata) {
    // The metadata text is pasted into the script's metadata function, so it must be whole
    // statements, each with its semicolon. Call this before Start(), which loads the limbs.
    roots.WriteData("limbs/basic/" + file + ".mc",
                    "var limb = registerlimb();\nmetadata = func() {" + metadata +
                        "};\nmakebranches = func() { limb.add_svg('fin.svg', 0.5); };\n");
    // Its icon, under the name the limb takes by default.
    roots.WriteData("limbs/basic/" + file + "_icon.png", guitest::PngBytes(16, 16));
    // The list is rewritten from the shipped scripts.txt on every call, so the extra entries have
    // to pile up here; otherwise a second extra limb would drop the first.
    extraList += "basic/" + file + ".mc\n";
    roots.WriteData("limbs/scripts.txt", ReadFile(SourceDir() + "/data/limbs/scripts.txt") + extraList);
  }
  std::vector<std::string> Tags(int category) {
    std::vector<std::string> tags;
    for (ZelGuiElement* item : body->CategoryMenus()[static_cast<size_t>(category)]->Items()) tags.push_back(item->tag);
    return tags;
  }
  std::string extraList;
};

TEST_F(BodyWindowTest, LoadsOneIconPerLimbInReverseOrderAndSkipsOutOfRangeCategories) {
  ExtraLimb("aaa", "limb.name = 'Aaa'; limb.category = basic;");
  ExtraLimb("zzz", "limb.name = 'Zzz'; limb.category = basic;");
  // The categories run from 0 to 3, so -1 and 4 are the nearest values outside at either end. Both
  // limbs still become generators, but neither reaches a menu.
  ExtraLimb("minus", "limb.name = 'Minus'; limb.category = -1;");
  ExtraLimb("four", "limb.name = 'Four'; limb.category = 4;");
  ExtraLimb("blank", "limb.name = 'Blank'; limb.category = basic; limb.icon = 'no_such_icon';");
  const int calls = Start();
  const size_t generators = LimbGenerators().ListGenerators().size();
  // The four menus below hold 8 + 8 + 4 + 1 = 21 icons; the two limbs without a usable category
  // make 23.
  ASSERT_EQ(generators, 23u);
  // The load is staged with one call for each generator, skipped ones included, on top of 16
  // others: 16 + 23 = 39 here. A new shipped limb changes both this count and the lists below.
  EXPECT_EQ(calls, 16 + static_cast<int>(generators));
  EXPECT_EQ(Tags(0), (std::vector<std::string>{"zzz", "tail", "segment", "ribbon", "paddle", "fin", "blank", "aaa"}));
  EXPECT_EQ(Tags(1),
            (std::vector<std::string>{"tooth", "sucker", "mouth", "larynx", "jet", "harpoon", "grazer", "balloon"}));
  EXPECT_EQ(Tags(2), (std::vector<std::string>{"whisker", "feeler", "eye", "balance"}));
  EXPECT_EQ(Tags(3), std::vector<std::string>{"frill"});
  EXPECT_EQ(Logged("in the body editor; it gets no icon"), 2);
  for (int i = 0; i < 4; ++i) EXPECT_EQ(body->CategoryItems().at(i)->tag, LowerCase(GetLimbCategoryName(i)));
  EXPECT_EQ(body->MusclesItem()->tag, "muscles");
  // Each category's tooltip names it and its limbs.
  const char* const tips[4] = {"Basic category: Zzz, Tail, Segment, Ribbon, Paddle, Fin, Blank, Aaa",
                               "Organs category: Tooth, Sucker, Mouth, Larynx, Jet, Harpoon, Grazer, Balloon",
                               "Senses category: Whisker, Feeler, Eye, Balance", "Decoration category: Frill"};
  for (int i = 0; i < 4; ++i) {
    const ZelGuiTooltip* tip = body->CategoryBar()->FindTooltipFor(body->CategoryItems().at(i));
    ASSERT_NE(tip, nullptr);
    EXPECT_EQ(tip->GetTitleText(), GetLimbCategoryName(i));
    EXPECT_EQ(tip->GetLastLine()->text, tips[i]);
  }

  // Basic is open at first; a limb whose icon is missing still has an item that clicks.
  Update();
  EXPECT_EQ(body->selectedCategory, 0);
  EXPECT_EQ(body->CategoryBar()->GetSelected(), body->CategoryItems().at(0));
  EXPECT_EQ(body->GetCategoryName(), "basic");
  Update(30);  // the sub-menu slides out
  // Index 6 is "blank" in the reversed Basic list, the limb whose icon file does not exist.
  ClickElement(body->CategoryMenus()[0]->Items()[6]);
  EXPECT_EQ(body->currentTool, body->LimbTool());
  EXPECT_EQ(body->LimbTool()->pendingName, "blank");
  EXPECT_TRUE(body->LimbTool()->newPart);
  ClickElement(body->CategoryItems().at(2));
  EXPECT_EQ(body->GetCategoryName(), "senses");
}

TEST_F(BodyWindowTest, CategoryBarChoosesTheToolAndNamesTheCategory) {
  Start();
  Update();
  ClickElement(body->MusclesItem());
  EXPECT_EQ(body->currentTool, body->MuscleTool());
  EXPECT_EQ(body->selectedCategory, -1);
  EXPECT_EQ(body->GetCategoryName(), "muscles");
  // Choosing Muscles closes all the sub-menus; a closed one is parked two of its own widths left
  // of the origin, out of the window.
  for (ZelGuiMenubar* menu : body->CategoryMenus()) EXPECT_EQ(menu->position.x, -2.0f * menu->size.x);
  body->Render(Zel());  // loads the hint's font
  // Drops the records of the first render, so the hint must be found among the texts of the second
  // alone.
  rec.backend.Forget();
  body->Render(Zel());
  const std::vector<std::string> texts = TextsDrawn();
  EXPECT_NE(std::find(texts.begin(), texts.end(), "Swipe along red diamonds to make muscles."), texts.end());

  // Basic again: the limb tool; a click on the open category then changes nothing.
  ClickElement(body->CategoryItems().at(0));
  EXPECT_EQ(body->currentTool, body->LimbTool());
  body->SelectLimbIcon("fin");
  const Limb* part = body->LimbTool()->newPart.get();
  ASSERT_NE(part, nullptr);
  // Selecting the category that is already open must not set the tool up afresh: the same pointer
  // shows that the part in hand was kept, not replaced by a new fin.
  body->SelectCategory(0);
  EXPECT_EQ(body->LimbTool()->newPart.get(), part);

  // Brain mode with no body tool: no category.
  body->active = false;
  body->ClearCategorySelection();
  Update();
  EXPECT_EQ(body->GetCategoryName(), "n/a");
}

// Every icon of the open sub-menu stands in the window, left of the brain
// button's corner, and takes a click: at 800 x 600, the smallest window the
// settings open, Organs has more icons than its row has room for; at
// 1024 x 768 the icons keep their spacing.
TEST_F(BodyWindowTest, EveryOrganIconStaysInReachInANarrowWindow) {
  Start();
  // The narrow size comes again after the wide one to show that the icons close up once more after
  // having had their full spacing.
  for (const auto& [w, h] : {std::pair{800, 600}, std::pair{1024, 768}, std::pair{800, 600}}) {
    SCOPED_TRACE(testing::Message() << w << "x" << h);
    Gfx::SetDeviceSize(w, h);
    window->OnResize(static_cast<float>(w), static_cast<float>(h));
    ClickElement(body->CategoryItems().at(1));
    Update(30);  // the sub-menu slides out
    ZelGuiMenubar& organs = *body->CategoryMenus()[1];
    ASSERT_EQ(organs.Items().size(), 8u);
    const float start = body->CategoryBar()->GetTopLeft().x + body->CategoryBar()->size.x;
    for (size_t i = 0; i < organs.Items().size(); ++i) {
      ZelGuiElement* item = organs.Items()[i];
      SCOPED_TRACE(item->tag);
      const float left = item->GetTopLeft().x;
      if (w == 1024) {
        // The first icon stands 4 pixels into the sub-menu and each next one 64 further: icon 3 is
        // at start + 4 + 192 = start + 196.
        EXPECT_EQ(left, start + 4 + 64 * static_cast<float>(i));
      }
      EXPECT_GE(left, start);
      EXPECT_LE(left + item->size.x, static_cast<float>(w - kBrainButtonSize));
      ClickElement(item);
      EXPECT_EQ(body->LimbTool()->pendingName, item->tag);
    }
    if (w == 1024) {
      EXPECT_EQ(organs.size.x, 4 + 64 * 8);
    }
  }
  // Where two closed-up icons overlap, a click is the top one's alone.
  ZelGuiMenubar& organs = *body->CategoryMenus()[1];
  ZelGuiElement* top = organs.Items()[5];
  const Vector2 corner = top->GetTopLeft();
  // The loop ended at 800 x 600, where the icons are closed up. Without a real overlap between
  // icons 4 and 5 the click below would prove nothing.
  ASSERT_LT(corner.x, organs.Items()[4]->GetTopLeft().x + organs.Items()[4]->size.x);
  // Counting the picks in the log shows what the pending name alone would hide: had both icons
  // taken the click, the count would rise by two even if the top one came last.
  const int picks = Logged("body tool: limb '");
  MoveMouse(corner.x + 1, corner.y + 30);
  Update();
  Click();
  EXPECT_EQ(body->LimbTool()->pendingName, top->tag);
  EXPECT_EQ(Logged("body tool: limb '"), picks + 1);
}

TEST_F(BodyWindowTest, WithoutLimbEditingTheBarsVanishAtOnceAndTakeNoClicks) {
  Start();
  Update();
  // Taken while the bar is still shown, so the later click lands where the Muscles item was. If
  // the hidden bar still took clicks, the muscle tool would become current.
  const Vector2 muscles = body->MusclesItem()->GetTopLeft();
  TheLevel().flags["edit_limbs"] = false;
  Update();
  EXPECT_FALSE(body->CategoryBar()->IsShown());
  EXPECT_EQ(body->CategoryBar()->OwnAlpha(), 0.0f);
  for (ZelGuiMenubar* menu : body->CategoryMenus()) EXPECT_EQ(menu->OwnAlpha(), 0.0f);
  MoveMouse(muscles.x + 30, muscles.y + 30);
  Update();
  Click();
  EXPECT_EQ(body->currentTool, body->LimbTool());
  EXPECT_EQ(body->selectedCategory, 0);
}

TEST_F(BodyWindowTest, AnUnknownLimbIconIsReportedAndLeavesTheLimbToolEmpty) {
  Start();
  body->SetTool(body->MuscleTool());
  // The name is looked up in lower case, as the logged 'nope' shows. Even a failed lookup switches
  // from the muscle tool to the limb tool, with no part in hand.
  body->SelectLimbIcon("Nope");
  EXPECT_EQ(Logged("ERROR: could not select limb icon 'nope'"), 1);
  EXPECT_EQ(body->currentTool, body->LimbTool());
  EXPECT_FALSE(body->LimbTool()->newPart);
  EXPECT_EQ(body->LimbTool()->pendingName, "");
}

TEST_F(BodyWindowTest, SymmetryMirrorsTheCursorAcrossTheCreatureAndDrawsTheToolTwice) {
  Start();
  const Vector2 c = Player().GetPosition();
  PointAt(Vector2(c.x + 5, c.y - 12));
  Update();
  const Vec2f m = Zel().MouseOnLayer("main");
  const Vector2 mirrored = body->MirrorCursor(Zel(), "main");
  EXPECT_FLOAT_EQ(mirrored.x, m.x);
  // The mirror axis is the horizontal line through the creature's centre: a cursor at c.y - 12 is
  // mirrored to c.y + 12, and x stays as it is.
  EXPECT_NEAR(mirrored.y, 2 * c.y - m.y, 1e-3);
  const Vec2f hud = Zel().MouseOnLayer("hud");
  // On the hud layer the axis is the creature's place on the screen, so its centre is converted
  // before the same reflection is applied.
  const Vec2f centre = Zel().LayerToScreen({c.x, c.y}, *Zel().FindLayer("main"));
  EXPECT_NEAR(body->MirrorCursor(Zel(), "hud").y, 2 * centre.y - hud.y, 1e-3);

  SpyTool spy(*body);
  body->currentTool = &spy;
  body->Render(Zel());
  ASSERT_EQ(spy.calls.size(), 1u);
  body->ToggleSymmetry();
  body->Render(Zel());
  // One call came from the first render and two from the symmetric one, the plain draw before the
  // mirrored: 1 + 2 = 3.
  ASSERT_EQ(spy.calls.size(), 3u);
  EXPECT_FALSE(spy.calls[1].mirrored);
  EXPECT_TRUE(spy.calls[2].mirrored);
  EXPECT_EQ(spy.calls[2].x, spy.calls[1].x);
  EXPECT_EQ(spy.calls[2].y, static_cast<int>(2 * centre.y - hud.y));
  // The spy lives on this test's stack while the window belongs to the fixture and outlives it, so
  // the pointer must be cleared before the spy goes.
  body->currentTool = nullptr;
}

TEST_F(BodyWindowTest, LightsAndMuscleUnitsAreUnderTheMouseBelowTheirReach) {
  Start();
  PlaceLimb("fin", Vector2(Player().GetPosition().x + 30, Player().GetPosition().y));
  body->DeactivateTools();
  ASSERT_FALSE(Player().muscles.empty());
  auto light = std::shared_ptr<ZelLight>(NewLightFromScript("medblue"));
  light->offset = Vector2(3, 0);
  Core()->lights.push_back(light);
  // A light's offset is relative to its branch, so it is turned by the branch's angle and added to
  // the branch's position to get the point to aim the mouse at.
  const Vector2 lightAt = Vector2::Add(Core()->GetPosition(), light->GetRotatedOffset(Core()->GetAngleDegrees(), 1));
  const b2Joint* unit = Player().muscles[0]->UnitJoint(0);
  const Vector2 a = CopyVector2(unit->GetAnchorA()), b = CopyVector2(unit->GetAnchorB());
  const Vector2 middle((a.x + b.x) / 2, (a.y + b.y) / 2);
  // Swapping the components of b - a and negating one gives a vector at right angles to the unit;
  // scaled to length 1, it lets the cases step straight away from the unit's middle.
  Vector2 normal(b.y - a.y, a.x - b.x);
  normal.MultiplyScalar(1.0f / normal.Length());
  // Reach is measured with the fast length estimate, which varies with direction. Dividing by the
  // estimate for the unit normal gives the true distance at which the estimate equals
  // kMuscleReach, so the 0.05 margins hold at whatever angle the unit lies.
  const float unitReach = BodyWindow::kMuscleReach / FastLength(normal);

  struct Case {
    const char* what;
    Vector2 mouse;
    size_t lights, muscles;
  };
  // The light cases bracket the limit in two directions: between 2.45 and 2.6 along x, and on the
  // diagonal between 1.7 and 1.8 per axis, which is about 2.40 and 2.55 in true length.
  const Case cases[] = {
      {"light, just inside", Vector2(lightAt.x + 2.45f, lightAt.y), 1, 0},
      {"light, just outside on the fast estimate", Vector2(lightAt.x + 2.6f, lightAt.y), 0, 0},
      {"light, diagonal inside", Vector2(lightAt.x + 1.7f, lightAt.y + 1.7f), 1, 0},
      {"light, diagonal outside", Vector2(lightAt.x + 1.8f, lightAt.y + 1.8f), 0, 0},
      {"unit, just inside", Vector2::Add(middle, normal.ScaledCopy(unitReach - 0.05f)), 0, 1},
      {"unit, just outside", Vector2::Add(middle, normal.ScaledCopy(unitReach + 0.05f)), 0, 0},
  };
  for (const Case& c : cases) {
    PointAt(c.mouse);
    // The hovered lists follow the mouse only in an update, so each case needs one before it is
    // checked.
    Update();
    EXPECT_EQ(body->hoveredLights.size(), c.lights) << c.what;
    EXPECT_EQ(body->hoveredMuscles.size(), c.muscles) << c.what;
  }
}

TEST_F(BodyWindowTest, WhileLiveNothingIsDrawnAndTheToolsLetGoEveryUpdate) {
  Start();
  body->SelectLimbIcon("fin");
  Update();
  ASSERT_TRUE(body->LimbTool()->newPart);
  window->SetLive(true);
  ASSERT_NE(window->Player(), nullptr);
  // Set after the window went live, so only the update that follows can clear it; letting go once
  // at the switch would not be enough.
  body->MuscleTool()->startBranch = Core();
  Update();
  EXPECT_FALSE(body->LimbTool()->newPart);
  EXPECT_EQ(body->LimbTool()->pendingName, "");
  EXPECT_EQ(body->MuscleTool()->startBranch, nullptr);
  // Forgets what was drawn up to here, so that one record left by the live render is enough to
  // fail the check.
  rec.backend.Forget();
  body->Render(Zel());
  EXPECT_TRUE(rec.backend.Records().empty());
}

}  // namespace
