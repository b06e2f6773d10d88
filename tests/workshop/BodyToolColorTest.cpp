// The colour tool: its menus, the brush, and the lights gathered into
// photophores; every swatch survives a save and a load.
#include <array>
#include <cmath>
#include <utility>

#include "BodyEditorKit.h"
#include "body/muscles/Photophore.h"
#include "gui/widgets/ZelGuiLabel.h"
#include "gui/widgets/ZelGuiMenubar.h"
#include "gui/widgets/ZelGuiTooltip.h"
#include "render/ZelLight.h"
#include "render/sprites/ZelSprite.h"
#include "workshop/body/BodyToolColor.h"

namespace {

using bodytest::BodyEditorTest;

class ColourToolTest : public BodyEditorTest {
 protected:
  BodyToolColor& Tool() { return *body->ColorTool(); }
  // The Decoration category open and the tool in the mode, its menus shown.
  void Open(int mode) {
    body->SelectCategory(3);
    Update(40);  // the decoration icons slide out past the paint menu
    ClickElement(Tool().menuItems[mode == 0 ? "paint" : "lights"]);
  }
  Photophore* PhotophoreOf(const ZelLight* light) {
    for (ICreaturePhotophore* held : Player().photophores) {
      auto* p = dynamic_cast<Photophore*>(held);
      for (const auto& l : p->lights) {
        if (l.get() == light) return p;
      }
    }
    return nullptr;
  }
  // The colour as the bytes a player sees.
  static std::array<long, 3> Bytes(const ZelColor& c) {
    return {std::lround(c.GetR() * 255), std::lround(c.GetG() * 255), std::lround(c.GetB() * 255)};
  }
  Vector2 Water() { return Vector2(Core()->GetPosition().x, Core()->GetPosition().y - 80); }
};

TEST_F(ColourToolTest, TheMenusShowInDecorationWhileEditingAndOpenAndCloseTheSwatches) {
  Start();
  EXPECT_EQ(Tool().swatchMenu->Items().size(), 11u);
  EXPECT_EQ(Tool().palette[2].ToHex(), 0xAD2C17);
  struct Radius {
    int index;
    float radius;
  };
  for (const Radius& r : {Radius{0, 1.1111f}, Radius{1, 4.4444f}, Radius{2, 10.0f}})
    EXPECT_NEAR(BodyToolColor::BrushRadiusFor(r.index), r.radius, 1e-4);
  // Each item's tooltip says what it does under its title.
  for (const char* tag : {"paint", "lights"}) {
    const ZelGuiTooltip* tip = Tool().paintMenu->FindTooltipFor(Tool().menuItems[tag]);
    ASSERT_NE(tip, nullptr) << tag;
    ASSERT_EQ(tip->lines.size(), 2u) << tag;
    EXPECT_FALSE(tip->lines[1]->text.empty()) << tag;
  }
  Update();
  EXPECT_EQ(Tool().paintMenu->OwnAlpha(), 0.0f);
  Open(0);
  EXPECT_TRUE(Tool().paintMenu->IsVisible());
  EXPECT_TRUE(Tool().open);
  EXPECT_EQ(body->currentTool, body->ColorTool());
  EXPECT_NEAR(Tool().brushRadius, 4.4444f, 1e-4);
  EXPECT_TRUE(Tool().swatchMenu->IsVisible());
  ClickElement(Tool().menuItems["lights"]);
  EXPECT_EQ(Tool().mode, 1);
  EXPECT_TRUE(Tool().open);
  ClickElement(Tool().menuItems["lights"]);
  EXPECT_FALSE(Tool().open);
  Update();
  EXPECT_FALSE(Tool().swatchMenu->IsVisible());
  ClickElement(Tool().menuItems["paint"]);
  ClickElement(Tool().swatchMenu->Items()[5]);
  ClickElement(Tool().sizeMenu->Items()[2]);
  EXPECT_EQ(Tool().colorIndex, 5);
  EXPECT_FLOAT_EQ(Tool().brushRadius, 10.0f);
  // Brain mode with its paint tool, another category, or the live run, hides them.
  body->active = false;
  host->brainPaintToolActive = [] { return true; };
  Update();
  EXPECT_FALSE(Tool().paintMenu->IsVisible());
  EXPECT_FALSE(Tool().swatchMenu->IsVisible());
  body->active = true;
  host->brainPaintToolActive = nullptr;
  Update();
  EXPECT_TRUE(Tool().paintMenu->IsVisible());
  body->SelectCategory(0);
  Update();
  EXPECT_FALSE(Tool().paintMenu->IsVisible());
  EXPECT_FALSE(Tool().open);
  body->SelectCategory(3);
  window->SetLive(true);
  Update();
  EXPECT_FALSE(Tool().paintMenu->IsVisible());
}

// Every swatch stands in the window and takes a click: at 800 x 600 the row
// right of the brush sizes is wider than the room left, at 1024 x 768 the
// swatches keep their spacing.
TEST_F(ColourToolTest, EverySwatchStaysInReachInANarrowWindow) {
  Start();
  for (const auto& [w, h] : {std::pair{800, 600}, std::pair{1024, 768}, std::pair{800, 600}}) {
    SCOPED_TRACE(testing::Message() << w << "x" << h);
    Gfx::SetDeviceSize(w, h);
    window->OnResize(static_cast<float>(w), static_cast<float>(h));
    Open(0);
    Update(30);
    const std::vector<ZelGuiElement*>& swatches = Tool().swatchMenu->Items();
    ASSERT_EQ(swatches.size(), 11u);
    for (size_t i = 0; i < swatches.size(); ++i) {
      SCOPED_TRACE(i);
      const float left = swatches[i]->GetTopLeft().x;
      if (w == 1024 && i > 0) {
        EXPECT_EQ(left, swatches[i - 1]->GetTopLeft().x + 52);
      }
      EXPECT_LE(left + swatches[i]->size.x, static_cast<float>(w));
      ClickElement(swatches[i]);
      EXPECT_EQ(Tool().colorIndex, static_cast<int>(i));
    }
    ClickElement(Tool().menuItems["paint"]);  // closes the swatches for the next size
  }
}

TEST_F(ColourToolTest, TheBrushReachesAlongTheOutlineOncePerBranchAndRecordsOnlyNewColours) {
  Start();
  Limb* upper = AttachDirect("fin", Core(), -90.0f);
  Limb* lower = AttachDirect("fin", Core(), 90.0f);
  Record();
  Open(0);
  Tool().colorIndex = 3;
  Branch* blade = upper->branches.back();
  // Beside the blade's far end: its centre is out of the brush's reach, its outline is not.
  const Vector2 centre = blade->GetPosition();
  const Vector2 tip = *blade->NearestOutlinePoint(Vector2(centre.x, centre.y - 40), std::nullopt, 0.0f);
  const Vector2 away = Vector2::Subtract(tip, centre);
  const Vector2 direction = away.ScaledCopy(1.0f / away.Length());
  ASSERT_GT(away.Length(), Tool().brushRadius + 2);
  const size_t recorded = designs.size();
  PointAt(Vector2::Add(tip, direction.ScaledCopy(6.0f)));
  Update();
  Press();
  Update();
  EXPECT_NE(blade->colour.ToHex(), Tool().palette[3].ToHex());
  PointAt(Vector2::Add(tip, direction.ScaledCopy(2.0f)));
  Update();
  EXPECT_EQ(blade->colour.ToHex(), Tool().palette[3].ToHex());
  for (ZelSprite* sprite : blade->CollectSprites()) EXPECT_EQ(sprite->color.ToHex(), Tool().palette[3].ToHex());
  EXPECT_EQ(designs.size(), recorded + 1);
  Update(3);  // the same colour again: nothing to record
  EXPECT_EQ(designs.size(), recorded + 1);
  Release();
  Update();

  // With symmetry the mirrored fin takes the colour too, in the same update.
  body->ToggleSymmetry();
  Tool().colorIndex = 8;
  PointAt(InsidePoint(upper->branches.front()));
  Update();
  Press();
  Update();
  Release();
  EXPECT_EQ(upper->branches.front()->colour.ToHex(), 0x225BBC);
  EXPECT_EQ(lower->branches.front()->colour.ToHex(), 0x225BBC);
  EXPECT_EQ(designs.size(), recorded + 2);
}

TEST_F(ColourToolTest, LightsGatherIntoOnePhotophoreUntilAClickOnWater) {
  Start();
  Limb* fin = AttachDirect("fin", Core(), 0.0f);
  Branch* blade = fin->branches.back();
  Record();
  Open(1);
  Tool().colorIndex = 6;
  const Vector2 spot = InsidePoint(blade);
  for (float dx : {0.0f, -4.0f}) ClickAt(Vector2(spot.x + dx, spot.y));
  ClickAt(InsidePoint(Core()));
  ASSERT_EQ(blade->lights.size(), 2u);
  ASSERT_EQ(Core()->lights.size(), 1u);
  ASSERT_EQ(Player().photophores.size(), 1u);
  Photophore* first = PhotophoreOf(blade->lights[0].get());
  ASSERT_NE(first, nullptr);
  EXPECT_EQ(first->lights.size(), 3u);
  EXPECT_TRUE(blade->lights[0]->bulb);
  EXPECT_EQ(blade->lights[0]->colour->ToHex(), 0x5BA225);

  // The light keeps its spot on the blade as the blade turns.
  const Vector2 local = CopyVector2(blade->body->GetLocalPoint(ToB2Vec2(spot)));
  blade->body->SetTransform(blade->body->GetPosition(), blade->body->GetAngle() + 0.7f);
  const Vector2 moved = CopyVector2(blade->body->GetWorldPoint(ToB2Vec2(local)));
  const Vector2 lit =
      Vector2::Add(blade->GetPosition(), blade->lights[0]->GetRotatedOffset(blade->GetAngleDegrees(), 1));
  EXPECT_NEAR(lit.x, moved.x, 1e-3);
  EXPECT_NEAR(lit.y, moved.y, 1e-3);
  blade->body->SetTransform(blade->body->GetPosition(), blade->body->GetAngle() - 0.7f);

  // Water ends the photophore; the next light starts another.
  ClickAt(Water());
  ClickAt(Vector2(spot.x - 8, spot.y));
  ASSERT_EQ(Player().photophores.size(), 2u);
  Photophore* second = PhotophoreOf(blade->lights.back().get());
  EXPECT_NE(second, first);
  // A click on a light of the first makes it current again.
  ClickAt(InsidePoint(Core()));
  EXPECT_EQ(Player().photophores.size(), 2u);
  EXPECT_EQ(first->lights.size(), 3u);
  EXPECT_EQ(Tool().CurrentPhotophore(), first);
}

TEST_F(ColourToolTest, WithoutAUsableCoreALightHasNoPhotophore) {
  Start();
  Limb* fin = AttachDirect("fin", Core(), 0.0f);
  Open(1);
  Core()->health = 0;
  ClickAt(InsidePoint(fin->branches.back()));
  EXPECT_EQ(fin->branches.back()->lights.size(), 1u);
  EXPECT_TRUE(Player().photophores.empty());
  EXPECT_EQ(Tool().CurrentPhotophore(), nullptr);
}

TEST_F(ColourToolTest, EverySwatchSurvivesASaveAndALoadOnBranchesAndLights) {
  Start();
  Open(1);
  for (int i = 0; i < BodyToolColor::kSwatches; ++i) {
    Tool().colorIndex = i;
    const float a = 30.0f * static_cast<float>(i) * BranchAngles::kDegToRad;
    ClickAt(Vector2::Add(Core()->GetPosition(), Vector2(6 * std::cos(a), 6 * std::sin(a))));
  }
  ASSERT_EQ(Core()->lights.size(), 11u);
  ClickElement(Tool().menuItems["paint"]);
  for (int i = 0; i < BodyToolColor::kSwatches; ++i) {
    Tool().colorIndex = i;
    PointAt(Core()->GetPosition());
    Press();
    Update();
    Release();
    Update();
    const std::string saved = Document();
    Rebuild(saved);
    EXPECT_EQ(Bytes(Core()->colour), Bytes(Tool().palette[static_cast<size_t>(i)])) << i;
    EXPECT_EQ(Document(), saved) << i;
    ASSERT_EQ(Core()->lights.size(), 11u);
    EXPECT_EQ(Bytes(*Core()->lights[static_cast<size_t>(i)]->colour), Bytes(Tool().palette[static_cast<size_t>(i)]))
        << i;
  }
}

}  // namespace
